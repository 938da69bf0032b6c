#pragma once
// The tree the disc image readers build: one node per folder and file of a
// volume, owned by its parent, children ordered by byte-wise comparison of
// their names.
//
// A node knows where its data lies: a list of extents (byte ranges of the
// image, or runs of zeros that the volume records without storing them)
// that together give exactly `size` bytes, in order. When the reader found
// the data but cannot map it (an allocation scheme it does not read, extents
// that stop short of the size, ranges past the end of the image), the node
// says why in dataProblem instead, and an extraction fails that one file
// with the text rather than write wrong bytes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct LImageExtent {
    std::uint64_t position = 0;  // byte position in the image (unused for zeros)
    std::uint64_t length = 0;    // bytes
    bool zeros = false;          // reads as zeros; nothing is stored in the image
};

// The fields every entry of the tree carries.
class LImageEntry {
public:
    std::string name;      // the last component of the given name (after the last '/')
    bool isFolder = false;
    std::string fullName;  // the name as given at creation
    std::uint64_t size = 0;           // data bytes; for a folder the sum over everything below it
    std::uint64_t allocatedSize = 0;  // bytes the data occupies in the image; summed likewise
    std::uint32_t userData = 0;       // always 0
    std::uint32_t startSector = 0;    // 2048-byte sector of the first data byte
    std::uint32_t folderCount = 0;    // child folders
    std::int64_t time = 0;            // modification time, seconds since 1970
    std::uint32_t id = 0;             // HFS+ catalog node id
    std::uint32_t parentId = 0;       // HFS+ parent id
    const char* volumePath = nullptr; // the image's path, held by the volume
};

class LImageNode : public LImageEntry {
public:
    using ChildMap = std::map<std::string, std::unique_ptr<LImageNode>, std::less<>>;

    LImageNode(std::string_view givenName, bool folder);
    LImageNode(const LImageNode&) = delete;
    LImageNode& operator=(const LImageNode&) = delete;

    // Attaches the child and answers it, or null (the child destroyed) when
    // this node is no folder or no free name was found. A child whose name
    // is taken is renamed: "readme.txt" becomes "readme2.txt", then
    // "readme3.txt", ... up to 1999. The child's sizes are added to this
    // node and every ancestor; a folder child counts in folderCount.
    LImageNode* AddChild(std::unique_ptr<LImageNode> child);
    // Detaches and destroys the child with everything below it, subtracting
    // its sizes from this node and every ancestor.
    void RemoveChild(const LImageNode* child);
    // The child of exactly this name, or null.
    LImageNode* FindChild(std::string_view childName) const;

    const ChildMap& Children() const { return children_; }
    LImageNode* Parent() const { return parent_; }
    // The names from below the root down to this node, joined by '/'.
    std::string PathBelowRoot() const;

    // Where the file's data lies (see the top of this file).
    std::vector<LImageExtent> extents;
    // Non-empty when the data cannot be read: the reason, as a phrase
    // ("its data is stored in a way this program does not read").
    std::string dataProblem;
    // For a symbolic link: the path it points to. An extraction makes a
    // link holding this target.
    std::string linkTarget;
    bool isLink = false;

private:
    LImageNode* parent_ = nullptr;
    ChildMap children_;
    // Per taken name, the next number to try when renaming a duplicate.
    std::unordered_map<std::string, unsigned> nextNumber_;
};

// A volume read from an image: the image's path and the root node
// ("Label"), which holds the volume's top-level entries.
class LImageVolume {
public:
    explicit LImageVolume(const char* imagePath);
    std::string imagePath;
    std::unique_ptr<LImageNode> root;
};

// Bounds that every volume reader applies to what an image claims.
struct LImageTreeLimits {
    static constexpr int kMaxDepth = 256;                 // folder nesting
    static constexpr std::uint64_t kMaxNodes = 20000000;  // entries in one volume
    static constexpr std::uint64_t kMaxFolderBytes = 256ull << 20;  // one folder's records
};
