/*
 * Opens an image under a shared lock and serves range-checked reads and copies from it. The
 * descriptor and size are stored only once every check in Open has passed, so a failed Open leaves
 * the object closed.
 */
#include "formats/iso/LImageFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileLock.h"
#include "foundation/files/LFileRange.h"

int LImageFile::Open(const char* path) {
    Close();
    if (path == nullptr || *path == 0) return ENOENT;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the file type could be
    // checked.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    }
    if (FlockWithRetry(fd, LOCK_SH, 1000) != 0) {
        close(fd);
        return EBUSY;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

void LImageFile::Close() {
    if (fd_ >= 0) close(fd_);
    // Resetting the descriptor makes a second Close, such as the destructor's, do nothing.
    fd_ = -1;
    size_ = 0;
}

bool LImageFile::ReadAt(std::uint64_t position, void* buffer, std::size_t length) const {
    if (fd_ < 0 || !Holds(position, length)) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t got = pread(fd_, out, length, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended early, for instance because it shrank after its size was
        // taken.
        if (got <= 0) return false;
        out += got;
        position += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

bool LImageFile::CopyTo(std::uint64_t position, std::uint64_t length, int out) const {
    errno = 0;
    if (fd_ < 0 || !Holds(position, length)) return false;
    return LCopyFileRange(fd_, position, out, length);
}
