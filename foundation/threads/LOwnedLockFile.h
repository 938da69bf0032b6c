#pragma once
// LOwnedLockFile: a file whose exclusive flock marks that one process holds
// something (the running program, a listening socket) for as long as it lives.
//
// Acquire opens the file (created 0600 when missing, a link at the path is
// never followed) and takes the lock without waiting. The system gives the
// lock back when its holder ends, however it ends, so a file left behind by a
// dead holder is simply taken over. Only the holder deletes the file: Release
// deletes it (when asked) while it still holds the lock, then closes it. A
// contender that opened the file just before it was deleted would lock a file
// that is no longer at the path; Acquire checks that the path still names the
// file it locked and starts again when it does not.
//
// The destructor releases without deleting.

#include <string>

enum class LLockFileState {
    Held,         // this object holds the lock
    HeldByOther,  // a live process holds it
    Failed,       // the file cannot be opened or locked
};

class LOwnedLockFile {
public:
    LOwnedLockFile() = default;
    ~LOwnedLockFile() { Release(false); }
    LOwnedLockFile(const LOwnedLockFile&) = delete;
    LOwnedLockFile& operator=(const LOwnedLockFile&) = delete;

    // Takes the lock of the file at the path. *existed (when given) tells
    // whether the file was there before this call: a file that exists while
    // nobody holds its lock was left by a holder that did not end normally.
    // An object that holds a lock releases it (without deleting) first.
    LLockFileState Acquire(const char* path, bool* existed = nullptr);

    // Gives the lock back; with deleteFile the file is deleted first. Does
    // nothing when this object holds no lock.
    void Release(bool deleteFile);

    bool IsHeld() const { return fd_ >= 0; }
    // The open lock file (-1 when none is held); close-on-exec.
    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};
