#include "foundation/files/LFileRange.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LOutOfSpace.h"

namespace {

// Ranges shorter than this are copied without looking for holes.
constexpr std::uint64_t kHoleWorthLooking = 1u << 20;

// Where the data of `in` at or after the offset begins, within the range:
// the offset itself when the file system cannot tell (or holds data there).
std::uint64_t NextData(int in, std::uint64_t offset, std::uint64_t end) {
    const off_t data = lseek(in, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) return errno == ENXIO ? end : offset;  // ENXIO: only a hole up to the end of the file
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(data), end);
}

// Where the hole after the data at the offset begins, within the range.
std::uint64_t NextHole(int in, std::uint64_t offset, std::uint64_t end) {
    const off_t hole = lseek(in, static_cast<off_t>(offset), SEEK_HOLE);
    return hole < 0 ? end : std::min<std::uint64_t>(static_cast<std::uint64_t>(hole), end);
}

bool CopyBytes(int in, std::uint64_t offset, int out, std::uint64_t length);

}  // namespace

// Holes of a sparse source stay holes when the copy appends (the output's
// position at or past its end): the output is only moved past them, so a
// file that is mostly holes costs no disk and no time to copy.
bool LCopyFileRange(int in, std::uint64_t offset, int out, std::uint64_t length) {
    struct stat inInfo {}, outInfo {};
    const off_t at = length < kHoleWorthLooking ? -1 : lseek(out, 0, SEEK_CUR);
    if (at < 0 || fstat(out, &outInfo) != 0 || at < outInfo.st_size || fstat(in, &inInfo) != 0 ||
        offset + length > static_cast<std::uint64_t>(inInfo.st_size))
        return CopyBytes(in, offset, out, length);
    const std::uint64_t end = offset + length;
    while (offset < end) {
        const std::uint64_t data = NextData(in, offset, end);
        if (data > offset) {
            if (lseek(out, static_cast<off_t>(data - offset), SEEK_CUR) < 0) return false;
            offset = data;
            continue;
        }
        const std::uint64_t hole = std::max(NextHole(in, offset, end), offset + 1);
        if (!CopyBytes(in, offset, out, std::min(hole, end) - offset)) return false;
        offset = std::min(hole, end);
    }
    // A copy that ends in a hole gives the output its length.
    const off_t finalAt = lseek(out, 0, SEEK_CUR);
    if (finalAt < 0 || fstat(out, &outInfo) != 0) return false;
    if (finalAt <= outInfo.st_size || ftruncate(out, finalAt) == 0) return true;
    LNoteWriteError(errno);
    return false;
}

namespace {

bool CopyBytes(int in, std::uint64_t offset, int out, std::uint64_t length) {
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
        LNoteWriteError(errno);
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

}  // namespace
