/*
 * Lists one folder's entries through a directory stream, filtered by a wildcard pattern. The
 * opening methods differ in how they reach the folder and whether a link may be followed, but a
 * successful open ends in Start, which stores the texts and moves to the first accepted entry. A
 * stream without such an entry is closed again, so a true answer means there is a current entry.
 */
#include "foundation/files/LDirectoryIterator.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/files/LPath.h"
#include "foundation/text/LTextSearch.h"

bool LWildcardMatch(const char* pattern, const char* name) {
    const char* p = pattern;
    const char* n = name;
    // Where the last '*' was seen and the name position it was tried at, to
    // try it one byte further when a later part fails.
    const char* star = nullptr;
    const char* starName = nullptr;
    while (*n) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (!*p) return true;
            star = p;
            starName = n;
        } else if (*p && (*p == '?' || LAsciiToLower(*p) == LAsciiToLower(*n))) {
            ++p;
            ++n;
        } else if (star) {
            // The last star takes in one more byte and the rest of the pattern starts over. For
            // a*c on abcc, c fails at b, then matches the first c but leaves a byte over, and
            // finally matches the last c.
            p = star;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

LDirectoryIterator::~LDirectoryIterator() { Close(); }

bool LDirectoryIterator::Matches(const char* name) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    if (std::strncmp(name, "__MACOSX", 8) == 0) return false;
    return LWildcardMatch(pattern_.text, name);
}

bool LDirectoryIterator::Start(DIR* stream, const char* folder, bool folderFits, const char* pattern) {
    stream_ = stream;
    entry_ = nullptr;
    // Set comes first in the condition so that it runs even when folderFits is already false.
    folderFits_ = folder_.Set(folder) && folderFits;
    pattern_.Set(pattern);
    return Next();
}

bool LDirectoryIterator::Open(const char* folder, const char* pattern) {
    Close();
    if (!folder || !*folder || !pattern) return false;
    LShortString check;
    if (!check.Set(folder) || !check.Set(pattern)) return false;
    struct stat st;
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    DIR* stream = opendir(folder);
    if (!stream) return false;
    return Start(stream, folder, true, pattern);
}

bool LDirectoryIterator::OpenPath(const char* path) {
    if (!path) return false;
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
        LShortString folder, name;
        if (!PathGetFolder(folder, path) || !PathGetFileName(name, path)) {
            Close();
            return false;
        }
        return Open(folder.text, name.text);
    }
    return Open(path, "*");
}

bool LDirectoryIterator::OpenFolderNoFollow(const char* folder) {
    Close();
    LShortString check;
    if (!folder || !*folder || !check.Set(folder)) return false;
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* stream = fdopendir(fd);
    if (!stream) {
        // fdopendir takes over the descriptor only when it succeeds; after that closedir releases
        // it.
        close(fd);
        return false;
    }
    return Start(stream, folder, true, "*");
}

bool LDirectoryIterator::OpenSubfolder(const LDirectoryIterator& parent, const char* name) {
    Close();
    // The iterator was closed just above, so passing it as its own parent answers false here.
    if (!parent.stream_ || !name || !*name) return false;
    // Opening relative to the parent's descriptor needs only the one name, so the length of the
    // full path does not matter.
    int fd = openat(dirfd(parent.stream_), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* stream = fdopendir(fd);
    if (!stream) {
        close(fd);
        return false;
    }
    LShortString folder;
    bool fits = PathJoin(folder, parent.folder_.text, name) && parent.folderFits_;
    return Start(stream, folder.text, fits, "*");
}

bool LDirectoryIterator::ReadEntry() {
    if (!stream_) return false;
    errno = 0;
    entry_ = readdir(stream_);
    if (!entry_) {
        Close();
        return false;
    }
    return true;
}

bool LDirectoryIterator::Next() {
    while (ReadEntry())
        if (Matches(entry_->d_name)) return true;
    return false;
}

void LDirectoryIterator::Close() {
    if (stream_) closedir(stream_);
    stream_ = nullptr;
    // The entry lies in storage tied to the stream and must not be used once the stream is closed.
    entry_ = nullptr;
}

bool LDirectoryIterator::IsDotEntry() const {
    const char* name = Name();
    // A name such as ..a has a third byte and is no dot entry; the empty name of a missing entry
    // is none either.
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

const char* LDirectoryIterator::Name() const { return entry_ ? entry_->d_name : ""; }

bool LDirectoryIterator::EntryPath(LShortString& dest) const {
    if (!entry_) return false;
    return PathJoin(dest, folder_.text, entry_->d_name) && folderFits_;
}

bool LDirectoryIterator::EntryStatus(struct stat* status) const {
    if (!stream_ || !entry_) return false;
    return fstatat(dirfd(stream_), entry_->d_name, status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The stream owns this descriptor, so a caller must not close it.
int LDirectoryIterator::FolderDescriptor() const { return stream_ ? dirfd(stream_) : -1; }
