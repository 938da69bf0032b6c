#pragma once
// Iteration over the entries of one folder, with wildcard matching.
//
// Open() positions the iterator on the first accepted entry; Next() moves on.
// Folder walks (deleting, copying, changing modes) use LDirectoryIteratorAll,
// skip "." and ".." themselves, open sub-folders with OpenSubfolder() and look
// at entries with EntryStatus(): neither ever follows a symbolic link, so a
// link inside a tree is handled as the link itself, never as its target.

#include <dirent.h>
#include <sys/stat.h>

#include "foundation/text/LString.h"

class LDirectoryIterator {
public:
    LDirectoryIterator() = default;
    virtual ~LDirectoryIterator();
    LDirectoryIterator(const LDirectoryIterator&) = delete;
    LDirectoryIterator& operator=(const LDirectoryIterator&) = delete;

    // Whether an entry name is accepted: "." and "..", and names whose first
    // eight bytes are "__MACOSX", never are; otherwise the pattern must match
    // the whole name, without regard to ASCII case ('?' one byte, '*' any run
    // of bytes, also an empty one).
    virtual bool Matches(const char* name);

    // Opens a folder (symbolic links to folders are followed) and moves to
    // the first accepted entry; answers whether there is one. False, with
    // nothing open, when the folder is missing, not a folder, or its path or
    // the pattern does not fit 4,095 bytes.
    bool Open(const char* folder, const char* pattern);
    // A path naming a regular file opens its folder with the file name as the
    // pattern; any other path opens the path itself with the pattern "*".
    bool OpenPath(const char* path);
    // Opens a folder that is not itself a symbolic link, with the pattern "*".
    bool OpenFolderNoFollow(const char* folder);
    // Opens the entry `name` of the parent's folder when it is a folder and
    // not a symbolic link, with the pattern "*". Works below any depth: the
    // folder text (see Folder()) may then be cut, which FolderFits() tells.
    bool OpenSubfolder(const LDirectoryIterator& parent, const char* name);

    // Moves to the next accepted entry; false at the end (the stream closes).
    bool Next();
    // Reads the next raw entry; at the end closes the stream and answers false.
    bool ReadEntry();
    void Close();

    bool IsOpen() const { return stream_ != nullptr; }
    // The current entry is "." or "..".
    bool IsDotEntry() const;
    // The current entry's name ("" when there is none).
    const char* Name() const;
    const char* Folder() const { return folder_.text; }
    bool FolderFits() const { return folderFits_; }
    const char* Pattern() const { return pattern_.text; }
    // The folder joined with the current entry's name; false when it does
    // not fit.
    bool EntryPath(LShortString& dest) const;
    // The status of the current entry itself (a link is not followed).
    bool EntryStatus(struct stat* status) const;
    // The descriptor of the open folder, for the *at() calls; -1 when closed.
    int FolderDescriptor() const;

protected:
    bool Start(DIR* stream, const char* folder, bool folderFits, const char* pattern);

    DIR* stream_ = nullptr;
    struct dirent* entry_ = nullptr;
    LShortString folder_;
    LShortString pattern_;
    bool folderFits_ = true;
};

// Accepts every entry, "." and ".." included.
class LDirectoryIteratorAll : public LDirectoryIterator {
public:
    bool Matches(const char*) override { return true; }
};

// The wildcard rule of LDirectoryIterator::Matches without the name checks:
// '?' one byte, '*' any run, ASCII case ignored, the whole name consumed.
bool LWildcardMatch(const char* pattern, const char* name);
