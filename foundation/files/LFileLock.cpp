#include "foundation/files/LFileLock.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"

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

bool LLockFile::PathFor(const char* name, LShortString& lockPath) {
    lockPath.Set("");
    if (!name || !*name) return false;
    const char* slash = std::strrchr(name, '/');
    const char* fileName = slash ? slash + 1 : name;
    if (!*fileName) return false;
    const std::string folder(name, static_cast<std::size_t>(fileName - name));
    const std::string full = folder + "." + fileName + ".tessary-lock";
    if (full.size() >= sizeof lockPath.text) return false;
    lockPath.Set(full.c_str());
    return true;
}

bool LLockFile::Acquire(const char* name) {
    Release();
    LShortString wanted;
    if (!PathFor(name, wanted)) return false;
    // O_EXCL: a file of that name, whoever made it, is never opened, so it
    // can be neither truncated nor taken for ours and deleted.
    int lockFd = open(wanted.text, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (lockFd < 0) return false;
    // A file just made: no other holder can have its lock yet.
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        unlink(wanted.text);
        close(lockFd);
        return false;
    }
    fd = lockFd;
    path = wanted;
    return true;
}

void LLockFile::Release() {
    if (fd < 0) return;
    // Delete the file only while the name still names the one this object made.
    struct stat held, named;
    if (fstat(fd, &held) == 0 && lstat(path.text, &named) == 0 && LSameFile(held, named)) unlink(path.text);
    close(fd);
    fd = -1;
    path.Set("");
}

bool LIsFileLocked(const char* path) {
    if (!path || !*path) return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}
