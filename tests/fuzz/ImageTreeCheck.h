#pragma once
// The promise every disc image reader makes about the tree it built: each
// file's extents give exactly its size and lie inside the image, unless the
// file carries a data problem; nesting stays within the readers' bound.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "formats/iso/LImageNode.h"

namespace tessary::fuzz {

inline void CheckImageTree(const LImageNode& node, std::uint64_t imageSize, int depth = 0) {
    if (depth > LImageTreeLimits::kMaxDepth + 2) {
        std::fprintf(stderr, "image tree deeper than %d\n", LImageTreeLimits::kMaxDepth);
        std::abort();
    }
    if (!node.isFolder && node.dataProblem.empty() && !node.isLink) {
        std::uint64_t total = 0;
        for (const LImageExtent& extent : node.extents) {
            if (!extent.zeros && (extent.position > imageSize || extent.length > imageSize - extent.position)) {
                std::fprintf(stderr, "\"%s\": an extent lies outside the image\n", node.fullName.c_str());
                std::abort();
            }
            total += extent.length;
        }
        if (total != node.size) {
            std::fprintf(stderr, "\"%s\": extents give %llu bytes of %llu\n", node.fullName.c_str(),
                         static_cast<unsigned long long>(total), static_cast<unsigned long long>(node.size));
            std::abort();
        }
    }
    for (const auto& [name, child] : node.Children()) {
        if (child->Parent() != &node) std::abort();
        CheckImageTree(*child, imageSize, depth + 1);
    }
}

}  // namespace tessary::fuzz
