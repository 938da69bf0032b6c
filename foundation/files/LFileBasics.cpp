/*
 * Repeats write and read until the whole amount is moved, the input ends or an error stops it,
 * since one call may move only a part.
 */
#include "foundation/files/LFileBasics.h"

#include <cerrno>
#include <unistd.h>

#include "foundation/files/LOutOfSpace.h"

bool LWriteAll(int fd, const void* data, std::size_t length) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) LNoteWriteError(errno);
        // A write that moves nothing also fails, or the loop might never end.
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool LReadExact(int fd, void* data, std::size_t length) {
    char* bytes = static_cast<char*>(data);
    while (length > 0) {
        ssize_t n = read(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool LReadAll(int fd, std::string* text, std::size_t limit) {
    const std::size_t start = text->size();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text->append(buffer, static_cast<std::size_t>(n));
        // Bytes already in text do not count. The check follows the append: with limit 100 and 150
        // bytes read, text keeps all 150 and the answer is false.
        if (text->size() - start > limit) return false;
    }
}
