/*
 * Presents an image's node tree as archive items and as properties text. Both work on the finished
 * tree without changing it. The item list is built by walking the folders with a stack that
 * carries each folder's path, while the properties text first looks its node up by path and then
 * formats either a folder summary or the details of a file.
 */
#include "formats/iso/LImageItems.h"

#include <string>
#include <vector>

#include "formats/iso/LImageNode.h"
#include "foundation/time/LDateTime.h"

namespace {

constexpr const char* kImageFolderFormat =
    "Folder:  %s\r\n\nSub Files:  %lu\r\nSub Folders:  %lu\r\n\nFolder Size:  %lu Bytes\r\nSize On Disk:  %lu Bytes\r\n";
constexpr const char* kImageFileFormat =
    "File Name:  %s\r\nRelative Path:  %s\r\n- - - - - - - - - - - - - - - - - - - - - - - - - - -\r\nFile Size:  "
    "%lu Bytes\r\nSize On Disk:  %lu Bytes\r\nModified Time:  %s\r\n- - - - - - - - - - - - - - - - - - - - - - - - "
    "- - -\r\nSector Position:  %d\r\nUser Data 1:  0x%X\r\nUser Data 2:  0x%X\r\n";
constexpr const char* kNotFoundText = "The file was not found or no properties are available.\r\n";

// The caller owns the item. Null means one of the texts could not be stored, and the half-filled
// item has already been deleted.
LArchiveItem* MakeItem(const LImageNode& node, const std::string& folder) {
    auto* item = new LArchiveItem();
    LArchiveItemView& views = item->Views();
    if (!item->name.Set(node.name) || !item->folder.Set(folder) || !views.displayName.Set(node.name) ||
        !views.displayPath.Set(node.fullName)) {
        delete item;
        return nullptr;
    }
    item->isFolder = node.isFolder;
    views.displayFlag = node.isFolder;
    item->time = node.time;
    item->size = node.size;
    // The packed size is simply the data size; the space taken in the image goes into viewWide[1].
    item->packedSize = node.size;
    views.viewWide[0] = node.size;
    views.viewWide[1] = node.allocatedSize;
    views.viewWords[0] = node.userData;
    views.viewWords[1] = node.userData;
    views.viewWords[2] = node.startSector;
    views.viewWords[3] = node.folderCount;
    return item;
}

// Skips empty components, so "docs/" and "docs" find the same node. An empty path answers the
// root, which the caller has to rule out.
const LImageNode* FindNode(const LImageNode& root, std::string_view path) {
    const LImageNode* node = &root;
    while (node != nullptr && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) node = node->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

// Adds to the caller's counters, which must start at zero. The folder itself is not counted, and
// sizes are taken from files alone because a folder's size already sums its contents and would
// count them twice.
void CountBelow(const LImageNode& folder, unsigned long& files, unsigned long& folders, unsigned long& bytes,
                unsigned long& onDisk) {
    std::vector<const LImageNode*> stack{&folder};
    while (!stack.empty()) {
        const LImageNode* node = stack.back();
        stack.pop_back();
        for (const auto& [name, child] : node->Children()) {
            if (child->isFolder) {
                ++folders;
                stack.push_back(child.get());
            } else {
                ++files;
                bytes += child->size;
                onDisk += child->allocatedSize;
            }
        }
    }
}

}  // namespace

bool AppendImageNodeItems(const LImageNode& root, LArchiveItem*& list) {
    LArchiveItemCollector collector;
    bool complete = true;
    // A folder still to be listed, with its path below the root, which becomes the folder text of
    // its children.
    struct Pending {
        const LImageNode* folder;
        std::string path;
    };
    std::vector<Pending> stack{{&root, std::string()}};
    while (!stack.empty()) {
        const Pending next = std::move(stack.back());
        stack.pop_back();
        for (const auto& [name, child] : next.folder->Children()) {
            LArchiveItem* item = MakeItem(*child, next.path);
            if (item == nullptr) {
                complete = false;
                // Skipping the push below is what leaves out everything under a folder that could
                // not be listed.
                continue;
            }
            collector.Add(item);
            // Top-level folder "a" is pushed with path "a", and its subfolder "b" with "a/b"; no
            // leading slash appears.
            if (child->isFolder) stack.push_back({child.get(), next.path.empty() ? child->name : next.path + "/" + child->name});
        }
    }
    // Items that were made are handed over even when others were left out.
    collector.Finish(list);
    return complete;
}

void LFormatImageItemProperties(LString& text, const LImageNode* root, const char* itemPath) {
    const std::string_view path(itemPath != nullptr ? itemPath : "");
    const LImageNode* node = root != nullptr && !path.empty() ? FindNode(*root, path) : nullptr;
    if (node == nullptr || node == root) {
        text = kNotFoundText;
        return;
    }
    // The trailing slash asks for the folder summary, so a file's path ending in one counts as not
    // found.
    if (path.back() == '/') {
        if (!node->isFolder) {
            text = kNotFoundText;
            return;
        }
        unsigned long files = 0, folders = 0, bytes = 0, onDisk = 0;
        CountBelow(*node, files, folders, bytes, onDisk);
        // Shown without its slash: "docs/sub/" becomes "docs/sub".
        const std::string name(path.substr(0, path.size() - 1));
        text.Format(kImageFolderFormat, name, files, folders, bytes, onDisk);
        return;
    }
    const std::size_t slash = path.rfind('/');
    // Keeps the slash: "docs/a.txt" gives "docs/", and a top-level file gives an empty text.
    const std::string folder = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    char when[64] = "";
    LDateTime(node->time).FormatDateTime(when, sizeof when);
    text.Format(kImageFileFormat, node->name, folder, node->size, node->allocatedSize, when, node->startSector,
                node->userData, node->userData);
}
