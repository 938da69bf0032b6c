/*
 * Builds and maintains the node tree of a volume. Adding or removing a child updates the sizes of
 * the whole chain of ancestors, so folder totals stay current without a later pass over the tree.
 */
#include "formats/iso/LImageNode.h"

#include <ctime>

namespace {

constexpr unsigned kFirstCopyNumber = 2;
constexpr unsigned kCopyNumberLimit = 2000;

// "readme.txt" and 3 give "readme3.txt"; the extension starts at the last '.'.
std::string NumberedName(const std::string& name, unsigned number) {
    // Only the last dot counts: "a.tar.gz" and 2 give "a.tar2.gz", and ".profile" gives
    // "2.profile".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + std::to_string(number);
    return name.substr(0, dot) + std::to_string(number) + name.substr(dot);
}

}  // namespace

LImageNode::LImageNode(std::string_view givenName, bool folder) {
    fullName.assign(givenName);
    const std::size_t slash = givenName.rfind('/');
    name.assign(slash == std::string_view::npos ? givenName : givenName.substr(slash + 1));
    isFolder = folder;
}

LImageNode* LImageNode::AddChild(std::unique_ptr<LImageNode> child) {
    if (!child || !isFolder) return nullptr;
    if (children_.find(child->name) != children_.end()) {
        // The next number is remembered per name, so a long row of duplicates does not retry every
        // number from 2.
        unsigned& next = nextNumber_.try_emplace(child->name, kFirstCopyNumber).first->second;
        std::string renamed;
        for (; next < kCopyNumberLimit; ++next) {
            renamed = NumberedName(child->name, next);
            if (children_.find(renamed) == children_.end()) break;
        }
        // Refused before any total or count has changed.
        if (next >= kCopyNumberLimit) return nullptr;
        ++next;
        child->name = std::move(renamed);
    }
    child->parent_ = this;
    child->volumePath = volumePath;
    if (child->isFolder) ++folderCount;
    // The child's sizes already include whatever was attached below it earlier.
    for (LImageNode* node = this; node != nullptr; node = node->parent_) {
        node->size += child->size;
        node->allocatedSize += child->allocatedSize;
    }
    // Taken before the move, which leaves child empty.
    LImageNode* attached = child.get();
    children_.emplace(attached->name, std::move(child));
    return attached;
}

void LImageNode::RemoveChild(const LImageNode* child) {
    if (child == nullptr) return;
    auto found = children_.find(child->name);
    // A different node under the same name must not be removed.
    if (found == children_.end() || found->second.get() != child) return;
    if (child->isFolder) --folderCount;
    for (LImageNode* node = this; node != nullptr; node = node->parent_) {
        node->size -= child->size;
        node->allocatedSize -= child->allocatedSize;
    }
    // Must come last, since it destroys the child whose sizes are read above.
    children_.erase(found);
}

LImageNode* LImageNode::FindChild(std::string_view childName) const {
    auto found = children_.find(childName);
    return found == children_.end() ? nullptr : found->second.get();
}

std::string LImageNode::PathBelowRoot() const {
    std::string path;
    for (const LImageNode* node = this; node != nullptr && node->parent_ != nullptr; node = node->parent_) {
        path.insert(0, path.empty() ? node->name : node->name + "/");
    }
    return path;
}

LImageVolume::LImageVolume(const char* path) : imagePath(path ? path : "") {
    root = std::make_unique<LImageNode>("Label", true);
    root->time = static_cast<std::int64_t>(std::time(nullptr));
    // Every attached node copies this pointer from its parent, so imagePath must stay unchanged
    // while the tree is in use.
    root->volumePath = imagePath.c_str();
}
