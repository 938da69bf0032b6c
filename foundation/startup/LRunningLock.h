#pragma once
// The per-user running lock: the file "_tessary_rl_<user name>" in the
// program's caches folder, which exists while the program runs and marks,
// when found at start with nobody holding it, a run that did not end
// normally.
//
// The user name is LOGNAME, or USER when LOGNAME is unset or empty (at most
// 243 bytes, so that the file's name fits 255; a '/' in it becomes '_'). The file carries an exclusive flock
// (LOwnedLockFile) for as long as its holder runs: a later start of the
// program, a worker process or a crash-handler run never holds it, so only
// the process that holds it ever deletes it, and a holder that died gives it
// back to the next start.
//
// One process-wide record, made on first use; at a normal end of the process
// the holder closes the file and deletes it.

#include "foundation/text/LString.h"
#include "foundation/threads/LOwnedLockFile.h"

class LRunningLock {
public:
    // Where the lock file lies; false (and an empty path) when the caches
    // folder cannot be had or the path does not fit.
    static bool LockPath(LShortString& path);

    // Takes the lock. *leftBehind tells whether the file was there already
    // while nobody held it: the previous run did not end normally.
    LLockFileState Acquire(bool* leftBehind = nullptr);
    // Closes the file and deletes it, when this process holds it; otherwise
    // nothing happens.
    void Release() { lock_.Release(true); }

    bool IsHeld() const { return lock_.IsHeld(); }
    // The open lock file, -1 when not held.
    int Descriptor() const { return lock_.Descriptor(); }

    ~LRunningLock() { Release(); }

private:
    LOwnedLockFile lock_;
};

// The process-wide running lock.
LRunningLock& LGetRunningLock();
