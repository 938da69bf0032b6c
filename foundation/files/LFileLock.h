#pragma once
// Advisory file locks (flock) with a bounded retry, and lock files.

#include "foundation/text/LString.h"

// Takes the flock() lock `operation` (LOCK_SH or LOCK_EX; LOCK_NB is added)
// on the descriptor, retrying while another holder has it. The first wait is
// limitMs / 32 + 1 ms and doubles after each failed try; as soon as the
// doubled wait reaches the limit the operation gives up (with a limit of
// 5000 ms: five tries within about 4.9 seconds). Answers 0 when locked, -1 on
// any other error or when the limit is reached.
int FlockWithRetry(int fd, int operation, int limitMs);

// A lock file beside a named file: ".<file name>.tessary-lock" in the same
// folder, a name that only this program uses. Acquire makes the file with
// O_EXCL (0600, a link at the name is never followed) and holds an exclusive
// flock() lock on it. A file already there under that name, whoever made
// it, is left alone: it is not opened, truncated or deleted, and the lock is
// not had. Release deletes the file only when this object made it and the
// name still names it.
class LLockFile {
public:
    LLockFile() = default;
    ~LLockFile();
    LLockFile(const LLockFile&) = delete;
    LLockFile& operator=(const LLockFile&) = delete;

    // The lock file's path for a named file; false when there is none (an
    // empty name, or a path too long).
    static bool PathFor(const char* name, LShortString& lockPath);

    // Releases a lock still held, then makes the lock file for the name. True
    // when this object made it and now holds it; false when the name is taken
    // or the file cannot be made.
    bool Acquire(const char* name);
    // Deletes the lock file this object made and closes it.
    void Release();
    bool IsHeld() const { return fd >= 0; }
    // The lock file's path ("" when none is held).
    const char* Path() const { return path.text; }

    int fd = -1;         // the lock file this object made, -1 when none
    LShortString path;   // its path
};

// True when another holder has an exclusive or shared flock() lock on the
// file (an exclusive non-blocking lock is refused).
bool LIsFileLocked(const char* path);
