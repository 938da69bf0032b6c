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

// A lock file beside a named file: the name with its extension replaced by
// ".lck", held open with an exclusive flock() lock. The file is created
// private (0600) and is deleted again only by the holder.
class LLockFile {
public:
    LLockFile() = default;
    ~LLockFile();
    LLockFile(const LLockFile&) = delete;
    LLockFile& operator=(const LLockFile&) = delete;

    // Releases a lock still held, then takes the lock for the name without
    // waiting. True when this object now holds it; false when another holder
    // has it or the lock file cannot be made.
    bool Acquire(const char* name);
    // Deletes and closes the lock file when this object holds it.
    void Release();
    bool IsHeld() const { return fd >= 0; }
    const char* Path() const { return path.text; }

    int fd = -1;         // the held lock file, -1 when none
    LShortString path;   // the lock file's path
};

// True when another holder has an exclusive or shared flock() lock on the
// file (an exclusive non-blocking lock is refused).
bool LIsFileLocked(const char* path);
