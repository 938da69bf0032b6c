#include "foundation/files/LFileRange.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LFileBasics.h"

bool LCopyFileRange(int in, std::uint64_t offset, int out, std::uint64_t length) {
    constexpr std::uint64_t kChunk = 1ull << 30;
    bool inKernel = true;
    while (length > 0 && inKernel) {
        loff_t from = static_cast<loff_t>(offset);
        ssize_t n = copy_file_range(in, &from, out, nullptr, static_cast<std::size_t>(std::min(length, kChunk)), 0);
        if (n > 0) {
            offset += static_cast<std::uint64_t>(n);
            length -= static_cast<std::uint64_t>(n);
            continue;
        }
        if (n == 0) return false;  // the source ended first
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        inKernel = false;
    }
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 20)));
    while (length > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        ssize_t n = pread(in, buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (!LWriteAll(out, buffer.data(), static_cast<std::size_t>(n))) return false;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    return true;
}
