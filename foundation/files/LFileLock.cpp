#include "foundation/files/LFileLock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LPath.h"

namespace {

// Sleeps for the whole time even when signals interrupt it.
void SleepMs(int ms) {
    timespec rest{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

}  // namespace

int FlockWithRetry(int fd, int operation, int limitMs) {
    if (fd < 0) return -1;
    int wait = limitMs / 32 + 1;
    for (;;) {
        if (flock(fd, operation | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return -1;
        SleepMs(wait);
        wait *= 2;
        if (wait >= limitMs) return -1;
    }
}

LLockFile::~LLockFile() { Release(); }

bool LLockFile::Acquire(const char* name) {
    Release();
    if (!name || !*name || !PathReplaceExtension(path, name, ".lck")) {
        path.text[0] = 0;
        return false;
    }
    // A holder that releases deletes the file; a file we locked after it was
    // deleted (or replaced) is not the lock any more, so look again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int lockFd = open(path.text, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (lockFd < 0) return false;
        if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            close(lockFd);
            return false;
        }
        struct stat held, named;
        if (fstat(lockFd, &held) == 0 && lstat(path.text, &named) == 0 && LSameFile(held, named)) {
            fd = lockFd;
            return true;
        }
        close(lockFd);
    }
    return false;
}

void LLockFile::Release() {
    if (fd < 0) return;
    // Delete the file only while it is still the one this object locked.
    struct stat held, named;
    if (fstat(fd, &held) == 0 && lstat(path.text, &named) == 0 && LSameFile(held, named)) unlink(path.text);
    close(fd);
    fd = -1;
}

bool LIsFileLocked(const char* path) {
    if (!path || !*path) return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}
