#pragma once
// LLVFileExtensionImageList: the icons a file list has been given, one per
// lower-case file extension, so each row only needs the index of its icon.
// Nodes are only appended, so indexes never change; whenever the set grows
// the whole icon array (at most 260 icons) goes to the list view again.

#include <cstdint>
#include <vector>

#include "graphics/LGuiImage.h"

class LWindow;

class LLVFileExtensionImageList {
public:
    static constexpr std::uint32_t kNoImage = 0xFFFFFFFF;
    static constexpr int kMostIcons = 260;

    LLVFileExtensionImageList(LWindow* window, std::int32_t listViewId) : window_(window), listViewId_(listViewId) {}
    virtual ~LLVFileExtensionImageList() = default;

    // The index of the extension's icon (compared after lower-casing byte by
    // byte); a new extension is added with the image. kNoImage without an image.
    std::uint32_t GetImageIndex(const LGuiCocoaImage* image, const char* key);
    // Appends the image without a key; answers the number of nodes.
    std::uint32_t AddImageNode(const LGuiCocoaImage* image);
    // Hands the first 260 icons to the list view.
    void PushIcons();
    std::uint32_t Count() const { return static_cast<std::uint32_t>(nodes_.size()); }

protected:
    // Gives the icons to the list view (nothing when the window has none).
    virtual void HandIcons(const std::vector<const LGuiCocoaImage*>& icons);

private:
    struct Node {
        LGuiCocoaImage image;
        char key[264];
    };
    LWindow* window_;
    std::int32_t listViewId_;
    std::vector<Node> nodes_;
};
