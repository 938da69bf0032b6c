#pragma once
// A position in a folder tree of any depth, held with one descriptor.
//
// Paths of deep trees outgrow what the system accepts (PATH_MAX), and a
// descriptor per level runs out of descriptors. The cursor enters a folder by
// name below the one open (never through a link) and leaves it again through
// "..", which must be the very folder it came from (device and inode): a tree
// moved away meanwhile stops the walk instead of leading it elsewhere.

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

class LDeepFolderCursor {
public:
    // Starts in the folder open at fd, which the cursor takes over.
    explicit LDeepFolderCursor(int fd);
    ~LDeepFolderCursor();
    LDeepFolderCursor(const LDeepFolderCursor&) = delete;
    LDeepFolderCursor& operator=(const LDeepFolderCursor&) = delete;

    bool IsOpen() const { return fd_ >= 0 && !ids_.empty(); }
    // The folder the cursor is in.
    int Descriptor() const { return fd_; }
    // How many folders below the start it is, and the name of the last one.
    std::size_t Depth() const { return names_.size(); }
    const std::string& Name() const { return names_.back(); }
    // The '/'-separated path from the start to the folder ("" at the start).
    std::string RelativePath() const;

    // Enters the sub-folder of that name; false (nothing changed) when it is
    // no folder (a link is none) or cannot be opened.
    bool Enter(const std::string& name);
    // Goes back to the parent; false (and the cursor closed) when ".." is not
    // the folder the walk came from.
    bool Leave();

private:
    struct Id {
        dev_t dev;
        ino_t ino;
    };
    int fd_;
    std::vector<std::string> names_;
    std::vector<Id> ids_;
};
