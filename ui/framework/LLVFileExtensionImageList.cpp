/*
 * Keeps a growing vector of icons with lower-cased keys, searches it from the front, and passes
 * the leading icons to the list view after each addition.
 */
#include "ui/framework/LLVFileExtensionImageList.h"

#include <cstdio>
#include <cstring>

#include "platform/cocoa/controls/LListViewFunctions.h"

std::uint32_t LLVFileExtensionImageList::GetImageIndex(const LGuiCocoaImage* image, const char* key) {
    if (!image || image->IsEmpty()) return kNoImage;
    char lower[264] = {};
    // A null key counts as empty, and a longer key is cut to 263 bytes, so keys that differ only
    // after that share one icon.
    std::snprintf(lower, sizeof lower, "%s", key ? key : "");
    for (char* c = lower; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (std::strcmp(nodes_[i].key, lower) == 0) return static_cast<std::uint32_t>(i);
    }
    Node node{*image, {}};
    std::memcpy(node.key, lower, sizeof lower);
    nodes_.push_back(node);
    PushIcons();
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t LLVFileExtensionImageList::AddImageNode(const LGuiCocoaImage* image) {
    Node node{image ? *image : LGuiCocoaImage(), {}};
    nodes_.push_back(node);
    PushIcons();
    // This is a count, not an index: the first node answers 1 but sits at index 0.
    return Count();
}

void LLVFileExtensionImageList::PushIcons() {
    // The pointers lead into nodes_, whose elements may move on push_back, so the array is built
    // afresh on each call.
    std::vector<const LGuiCocoaImage*> icons;
    for (const Node& node : nodes_) {
        if (static_cast<int>(icons.size()) == kMostIcons) break;
        icons.push_back(&node.image);
    }
    HandIcons(icons);
}

void LLVFileExtensionImageList::HandIcons(const std::vector<const LGuiCocoaImage*>& icons) {
    LControlSetListIcons(window_, listViewId_, icons.data(), static_cast<int>(icons.size()));
}
