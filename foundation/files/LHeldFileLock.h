#pragma once
// LHeldFileLock: an flock() lock on a lock file, held for the object's
// lifetime. The lock file is never removed, so every process that opens it
// locks the same file; the system gives the lock back when its holder ends,
// however it ends. Files that several processes rewrite (the settings store,
// the shared settings file, INI files) serialise their read-change-write
// steps with it.

class LHeldFileLock {
public:
    // Opens (with `create`: creates, private) the lock file and takes the
    // lock `operation` (LOCK_SH or LOCK_EX). A negative retryLimitMs waits as
    // long as another holder keeps it; otherwise the wait is bounded as by
    // FlockWithRetry. Held() tells whether the lock was taken.
    LHeldFileLock(const char* path, int operation, bool create, int retryLimitMs = -1);
    ~LHeldFileLock();
    LHeldFileLock(const LHeldFileLock&) = delete;
    LHeldFileLock& operator=(const LHeldFileLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
