/*
 * Walks down and up a folder tree one level at a time, keeping a single descriptor between calls.
 * names_ records the path from the start and ids_ the identity of each folder on it, start
 * included, so ids_ is one entry longer than names_ while the cursor is open.
 */
#include "foundation/files/LDeepFolderCursor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LDeepFolderCursor::LDeepFolderCursor(int fd) : fd_(fd) {
    struct stat st;
    if (fd_ >= 0 && fstat(fd_, &st) == 0) ids_.push_back({st.st_dev, st.st_ino});
}

LDeepFolderCursor::~LDeepFolderCursor() {
    if (fd_ >= 0) close(fd_);
}

std::string LDeepFolderCursor::RelativePath() const {
    std::string path;
    for (const std::string& name : names_) {
        if (!path.empty()) path += '/';
        path += name;
    }
    return path;
}

bool LDeepFolderCursor::Enter(const std::string& name) {
    if (!IsOpen()) return false;
    const int child = openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) return false;
    struct stat st;
    if (fstat(child, &st) != 0) {
        close(child);
        return false;
    }
    // The old folder is closed only once the child is open and identified, so a failure leaves the
    // cursor where it was.
    close(fd_);
    fd_ = child;
    names_.push_back(name);
    ids_.push_back({st.st_dev, st.st_ino});
    return true;
}

bool LDeepFolderCursor::Leave() {
    if (!IsOpen() || names_.empty()) return false;
    const int parent = openat(fd_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    // After entering a and then b, ids_ holds start, a and b, and index 3 - 2 = 1 picks a.
    const Id expected = ids_[ids_.size() - 2];
    const bool same =
        parent >= 0 && fstat(parent, &st) == 0 && st.st_dev == expected.dev && st.st_ino == expected.ino;
    close(fd_);
    fd_ = -1;
    if (!same) {
        if (parent >= 0) close(parent);
        return false;
    }
    fd_ = parent;
    names_.pop_back();
    ids_.pop_back();
    return true;
}
