#include "foundation/threads/LOwnedLockFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A few rounds are enough: each one means that a holder deleted the file
// between our open and our lock.
constexpr int kAttempts = 16;

}  // namespace

LLockFileState LOwnedLockFile::Acquire(const char* path, bool* existed) {
    Release(false);
    if (existed) *existed = false;
    if (!path || !*path) return LLockFileState::Failed;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool found = true;
        int fd = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) {
            found = false;
            fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0) return LLockFileState::Failed;
        struct stat opened {};
        if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            close(fd);
            return LLockFileState::Failed;
        }
        int locked;
        while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const int error = errno;
            close(fd);
            return error == EWOULDBLOCK ? LLockFileState::HeldByOther : LLockFileState::Failed;
        }
        struct stat named {};
        if (lstat(path, &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            // The holder deleted it meanwhile: the lock is on a file nobody
            // else will find.
            close(fd);
            continue;
        }
        if (existed) *existed = found;
        fd_ = fd;
        path_ = path;
        return LLockFileState::Held;
    }
    return LLockFileState::Failed;
}

void LOwnedLockFile::Release(bool deleteFile) {
    if (fd_ < 0) return;
    if (deleteFile) {
        // Only while the path still names our file: never another one's.
        struct stat opened {}, named {};
        if (fstat(fd_, &opened) == 0 && lstat(path_.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            unlink(path_.c_str());
        }
    }
    close(fd_);
    fd_ = -1;
    path_.clear();
}
