/*
 * Ties an flock() lock to an object's lifetime: the constructor opens and locks the file, and a
 * negative descriptor means no lock is held.
 */
#include "foundation/files/LHeldFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/files/LFileLock.h"

LHeldFileLock::LHeldFileLock(const char* path, int operation, bool create, int retryLimitMs) {
    fd_ = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd_ < 0) return;
    int r;
    if (retryLimitMs >= 0) {
        r = FlockWithRetry(fd_, operation, retryLimitMs);
    } else {
        // A negative limit selects plain flock(), started again when a signal interrupts it.
        do r = flock(fd_, operation);
        while (r != 0 && errno == EINTR);
    }
    if (r != 0) {
        close(fd_);
        fd_ = -1;
    }
}

LHeldFileLock::~LHeldFileLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
}
