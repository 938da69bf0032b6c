#pragma once
// A small HFS+ volume writer for tests (no Debian tool writes a plain HFS+
// volume): a volume header, a catalog B-tree of one header node and as many
// chained leaf nodes as the records need, an extents overflow B-tree for
// files split into more than eight runs, and the files' data blocks. Files
// can be split into non-adjacent runs; the layout records where every
// catalog node lies so that tests can damage it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/formats/iso/ImageTestSupport.h"

namespace tessary::test {

struct HfsEntry {
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
    bool folder = false;
    std::u16string name;
    std::string data;          // files
    std::uint32_t modified = 0;  // seconds since 1904 (UTC)
    int runs = 1;              // the data in this many non-adjacent runs
    std::uint8_t ownerFlags = 0;
    std::uint32_t fileType = 0, creator = 0, special = 0;
};

struct HfsVolumeSpec {
    std::uint16_t signature = 0x482B;  // 'H+'; 0x4858 for HFSX
    std::uint32_t blockSize = 4096;
    std::uint16_t nodeSize = 4096;
    std::size_t recordsPerLeaf = 1000;  // at most this many records in one leaf node
    std::vector<HfsEntry> entries;      // the volume's root folder is id 2 with parent 1
};

struct HfsVolume {
    std::string bytes;
    std::uint64_t catalogStart = 0;  // byte position of the catalog's node 0
    std::uint32_t leafCount = 0;     // leaf nodes 1..leafCount
};

// Seconds since 1904 for a time since 1970.
constexpr std::uint32_t HfsTime(std::int64_t unixTime) { return static_cast<std::uint32_t>(unixTime + 2082844800); }

inline HfsVolume MakeHfsPlusVolume(const HfsVolumeSpec& spec) {
    const std::uint32_t bs = spec.blockSize;
    const std::uint32_t ns = spec.nodeSize;
    HfsVolume volume;
    std::string& img = volume.bytes;
    std::uint32_t nextBlock = (2048 + bs - 1) / bs;  // boot blocks and the volume header
    auto allocate = [&](std::uint32_t blocks) {
        const std::uint32_t first = nextBlock;
        nextBlock += blocks;
        img.resize(std::uint64_t(nextBlock) * bs, '\0');
        return first;
    };
    img.resize(std::uint64_t(nextBlock) * bs, '\0');

    // File data: each file in `runs` runs with a free block between them.
    struct Placed {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
        std::uint32_t blocks = 0;
    };
    std::vector<Placed> placed(spec.entries.size());
    std::vector<std::string> overflowRecords;
    for (std::size_t i = 0; i < spec.entries.size(); ++i) {
        const HfsEntry& e = spec.entries[i];
        if (e.folder || e.data.empty()) continue;
        const std::uint32_t blocks = static_cast<std::uint32_t>((e.data.size() + bs - 1) / bs);
        const int runs = std::max(1, std::min<int>(e.runs, static_cast<int>(blocks)));
        std::uint32_t done = 0;
        for (int r = 0; r < runs; ++r) {
            const std::uint32_t count = r + 1 == runs ? blocks - done : blocks / runs;
            const std::uint32_t first = allocate(count);
            const std::size_t from = std::size_t(done) * bs;
            const std::size_t length = std::min<std::size_t>(e.data.size() - from, std::size_t(count) * bs);
            img.replace(std::size_t(first) * bs, length, e.data, from, length);
            placed[i].runs.push_back({first, count});
            done += count;
            allocate(1);  // a gap, so that runs are never adjacent
        }
        placed[i].blocks = blocks;
        for (std::size_t r = 8; r < placed[i].runs.size(); r += 8) {
            std::string record(12 + 64, '\0');
            PutBe16(record, 0, 10);
            record[2] = 0;  // data fork
            PutBe32(record, 4, e.id);
            std::uint32_t startBlock = 0;
            for (std::size_t k = 0; k < r; ++k) startBlock += placed[i].runs[k].second;
            PutBe32(record, 8, startBlock);
            for (std::size_t k = r; k < std::min(r + 8, placed[i].runs.size()); ++k) {
                PutBe32(record, 12 + 8 * (k - r), placed[i].runs[k].first);
                PutBe32(record, 16 + 8 * (k - r), placed[i].runs[k].second);
            }
            overflowRecords.push_back(record);
        }
    }

    auto putFork = [&](std::string& out, std::size_t at, std::uint64_t size, std::uint32_t blocks,
                       const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs) {
        PutBe64(out, at, size);
        PutBe32(out, at + 12, blocks);
        for (std::size_t k = 0; k < runs.size() && k < 8; ++k) {
            PutBe32(out, at + 16 + 8 * k, runs[k].first);
            PutBe32(out, at + 20 + 8 * k, runs[k].second);
        }
    };

    // A B-tree: header node 0, then leaf nodes chained 1..n.
    auto writeTree = [&](const std::vector<std::string>& records, std::size_t perLeaf, std::uint16_t maxKey,
                         std::uint64_t* start, std::uint32_t* leaves) {
        std::vector<std::vector<std::string>> nodes;
        std::size_t used = ns;  // forces a first node
        for (const std::string& record : records) {
            const std::size_t need = record.size() + 2;
            if (nodes.empty() || nodes.back().size() >= perLeaf || used + need > ns - 2) {
                nodes.emplace_back();
                used = 14;
            }
            nodes.back().push_back(record);
            used += need;
        }
        const std::uint32_t totalNodes = static_cast<std::uint32_t>(nodes.size() + 1);
        const std::uint32_t blocks = static_cast<std::uint32_t>((std::uint64_t(totalNodes) * ns + bs - 1) / bs);
        const std::uint32_t first = allocate(blocks);
        const std::size_t base = std::size_t(first) * bs;
        // Header node.
        std::string head(ns, '\0');
        head[8] = 1;  // header node
        PutBe16(head, 10, 3);
        PutBe16(head, 14, records.empty() ? 0 : 1);                    // depth
        PutBe32(head, 16, records.empty() ? 0 : 1);                    // root
        PutBe32(head, 20, static_cast<std::uint32_t>(records.size()));  // leaf records
        PutBe32(head, 24, records.empty() ? 0 : 1);                    // first leaf
        PutBe32(head, 28, static_cast<std::uint32_t>(nodes.size()));   // last leaf
        PutBe16(head, 32, ns);
        PutBe16(head, 34, maxKey);
        PutBe32(head, 36, totalNodes);
        PutBe16(head, ns - 2, 14);
        PutBe16(head, ns - 4, 120);
        PutBe16(head, ns - 6, 248);
        PutBe16(head, ns - 8, static_cast<std::uint16_t>(ns - 8));
        img.replace(base, ns, head);
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            std::string node(ns, '\0');
            PutBe32(node, 0, n + 1 < nodes.size() ? static_cast<std::uint32_t>(n + 2) : 0);
            PutBe32(node, 4, n > 0 ? static_cast<std::uint32_t>(n) : 0);
            node[8] = static_cast<char>(0xFF);  // leaf
            node[9] = 1;
            PutBe16(node, 10, static_cast<std::uint16_t>(nodes[n].size()));
            std::size_t at = 14;
            for (std::size_t r = 0; r < nodes[n].size(); ++r) {
                PutBe16(node, ns - 2 * (r + 1), static_cast<std::uint16_t>(at));
                node.replace(at, nodes[n][r].size(), nodes[n][r]);
                at += nodes[n][r].size();
            }
            PutBe16(node, ns - 2 * (nodes[n].size() + 1), static_cast<std::uint16_t>(at));
            img.replace(base + (n + 1) * ns, ns, node);
        }
        if (start) *start = base;
        if (leaves) *leaves = static_cast<std::uint32_t>(nodes.size());
        return std::make_pair(first, blocks);
    };

    // Catalog records, sorted by parent id and name.
    std::vector<std::size_t> order(spec.entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const HfsEntry& x = spec.entries[a];
        const HfsEntry& y = spec.entries[b];
        return x.parentId != y.parentId ? x.parentId < y.parentId : x.name < y.name;
    });
    std::vector<std::string> catalog;
    for (std::size_t i : order) {
        const HfsEntry& e = spec.entries[i];
        const std::size_t key = 6 + 2 * e.name.size();
        std::string record(2 + key + (e.folder ? 88 : 248), '\0');
        PutBe16(record, 0, static_cast<std::uint16_t>(key));
        PutBe32(record, 2, e.parentId);
        PutBe16(record, 6, static_cast<std::uint16_t>(e.name.size()));
        for (std::size_t k = 0; k < e.name.size(); ++k) PutBe16(record, 8 + 2 * k, e.name[k]);
        const std::size_t d = 2 + key;
        PutBe16(record, d, e.folder ? 1 : 2);
        PutBe32(record, d + 8, e.id);
        PutBe32(record, d + 12, e.modified);
        PutBe32(record, d + 16, e.modified);
        if (!e.folder) {
            record[d + 41] = static_cast<char>(e.ownerFlags);
            PutBe32(record, d + 44, e.special);
            PutBe32(record, d + 48, e.fileType);
            PutBe32(record, d + 52, e.creator);
            putFork(record, d + 88, e.data.size(), placed[i].blocks, placed[i].runs);
        }
        catalog.push_back(record);
    }
    const auto extentsFile = writeTree(overflowRecords, 1000, 10, nullptr, nullptr);
    const auto catalogFile = writeTree(catalog, spec.recordsPerLeaf, 516, &volume.catalogStart, &volume.leafCount);

    std::string header(512, '\0');
    PutBe16(header, 0, spec.signature);
    PutBe16(header, 2, spec.signature == 0x482B ? 4 : 5);
    PutBe32(header, 40, bs);
    PutBe32(header, 44, nextBlock);
    PutBe32(header, 64, 1000);
    putFork(header, 192, std::uint64_t(extentsFile.second) * bs, extentsFile.second, {extentsFile});
    putFork(header, 272, std::uint64_t(catalogFile.second) * bs, catalogFile.second, {catalogFile});
    img.replace(1024, 512, header);
    return volume;
}

}  // namespace tessary::test
