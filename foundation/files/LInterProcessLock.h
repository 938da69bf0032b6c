#pragma once
// LInterProcessLock: serialises work between processes (component downloads)
// under a name.
//
// The lock is an exclusive flock on the file "<name>.lock" in the program's
// runtime folder (characters other than letters, digits, '.', '_' and '-'
// become '_'). The system gives the lock back when its holder ends, however it
// ends, and the file itself is never removed, so no process can pull the lock
// from under another. `semid` holds the lock file's descriptor (-1 none).
//
// Create opens the file; Acquire blocks until this object holds the lock;
// Release (also run by the destructor) gives it back and closes the file, so
// an object is acquired once. When Create failed, Acquire returns at once
// without the lock and the caller goes on unserialised.

class LInterProcessLock {
public:
    int key = 0;     // KeyForName(name)
    int semid = -1;  // the lock file's descriptor

    LInterProcessLock() = default;
    ~LInterProcessLock() { Release(); }
    LInterProcessLock(const LInterProcessLock&) = delete;
    LInterProcessLock& operator=(const LInterProcessLock&) = delete;

    bool Create(const char* name);
    void Acquire();
    // Takes the lock when nobody holds it, without waiting; true when this
    // object holds it now (also when Create failed: there is nothing to wait
    // for). Callers that must stay cancellable try again between waits.
    bool TryAcquire();
    void Release();

    // 11223, then key = key * 32 + c for each byte, modulo 2^32, read as a
    // signed 32-bit value.
    static int KeyForName(const char* name);
};
