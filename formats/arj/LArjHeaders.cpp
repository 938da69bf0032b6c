/*
 * Collects a CRC for each stored path by walking the chain of headers in an archive.
 * FindMainHeader finds where the chain begins, then ReadHeader checks one local header at a time
 * and the compressed size read from it leads over the data to the next. Reader puts every access
 * behind a bounds check and reads at explicit offsets, so no file position is shared between
 * calls. A walk that stops early keeps the entries found so far and still counts as a success.
 */
#include "formats/arj/LArjHeaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMaxBasicHeader = 2600;  // the format's limit
constexpr std::size_t kMaxEntries = 1000000;

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before the shift: a byte of 0x80 or more shifted by 24 would
// not fit a signed int.
std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class Reader {
public:
    explicit Reader(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {
        struct stat info {};
        // Size stays 0 for a file that cannot be opened or is not regular, so reading even one
        // byte from it is refused.
        if (fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
            size_ = static_cast<std::uint64_t>(info.st_size);
        }
    }
    ~Reader() {
        if (fd_ >= 0) close(fd_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    std::uint64_t Size() const { return size_; }
    bool Read(std::uint64_t offset, void* buffer, std::size_t length) const {
        // Comparing with the remaining bytes avoids a sum that could wrap. With a size of 100 and
        // an offset of 90, a length of 20 is refused because only 10 remain.
        if (fd_ < 0 || offset > size_ || length > size_ - offset) return false;
        return pread(fd_, buffer, length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length);
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

// Reads the header at offset: its basic header into header and the offset
// after its extended headers into next. An empty basic header (the end)
// answers true with an empty header.
bool ReadHeader(const Reader& file, std::uint64_t offset, std::vector<unsigned char>& header, std::uint64_t& next) {
    unsigned char start[4];
    if (!file.Read(offset, start, sizeof start) || start[0] != 0x60 || start[1] != 0xEA) return false;
    const std::size_t size = Get16(start + 2);
    header.clear();
    if (size == 0) {
        next = offset + 4;
        return true;
    }
    // The lower limit also guarantees that the fixed fields read by the caller, up to byte 23, are
    // present.
    if (size > kMaxBasicHeader || size < 30) return false;
    // Four bytes more than the basic header, so that its CRC comes in with the same read; they are
    // cut off again after the check.
    header.resize(size + 4);
    if (!file.Read(offset + 4, header.data(), header.size())) return false;
    if (static_cast<std::uint32_t>(crc32(0, header.data(), static_cast<uInt>(size))) != Get32(header.data() + size)) {
        return false;
    }
    header.resize(size);
    // For a header at offset 100 with size 40 this is 148: 4 bytes of start, 40 of header, 4 of
    // CRC.
    std::uint64_t position = offset + 4 + size + 4;
    // Extended headers: a size (0 ends them), the data and its CRC.
    for (int count = 0; count < 64; ++count) {
        unsigned char sizeBytes[2];
        if (!file.Read(position, sizeBytes, sizeof sizeBytes)) return false;
        const std::uint16_t extended = Get16(sizeBytes);
        position += 2;
        if (extended == 0) {
            next = position;
            return true;
        }
        // Extended data is skipped unread. A size that leads past the end of the file makes the
        // next read fail.
        position += static_cast<std::uint64_t>(extended) + 4;
    }
    // No terminating zero within 64 size fields: the header is refused, which bounds the work on a
    // long chain.
    return false;
}

// The first arj main header in the first MiB (a self-extracting stub may
// come first).
bool FindMainHeader(const Reader& file, std::uint64_t& next) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), 1 << 20));
    std::vector<unsigned char> head(length);
    if (length < 4 || !file.Read(0, head.data(), length)) return false;
    std::vector<unsigned char> header;
    for (std::size_t at = 0; at + 4 <= length; ++at) {
        // The two marker bytes can occur by chance in a stub, so a match counts only when the
        // whole header passes ReadHeader. An empty header is an end mark and cannot start the
        // chain.
        if (head[at] == 0x60 && head[at + 1] == 0xEA && ReadHeader(file, at, header, next) && !header.empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool LArjReadEntryCrcs(const char* path, std::map<std::string, std::uint32_t>& crcs) {
    crcs.clear();
    Reader file(path);
    std::uint64_t position = 0;
    if (!FindMainHeader(file, position)) return false;
    std::vector<unsigned char> header;
    while (crcs.size() < kMaxEntries) {
        std::uint64_t next = 0;
        if (!ReadHeader(file, position, header, next) || header.empty()) break;
        const std::size_t first = header[0];
        // The first byte is the length of the fixed part, and the name begins right after it: with
        // 30, at header[30].
        if (first < 30 || first >= header.size()) break;
        const std::uint32_t compressed = Get32(header.data() + 12);
        const std::uint32_t crc = Get32(header.data() + 20);
        const char* name = reinterpret_cast<const char*>(header.data() + first);
        // Bounded by the header, so a name without a terminating zero cannot run past the buffer.
        const std::size_t nameLength = strnlen(name, header.size() - first);
        // A path stored twice keeps the CRC of its later entry.
        crcs[std::string(name, nameLength)] = crc;
        // ReadHeader has read the file up to next, so the subtraction cannot go below zero. The
        // entry is already recorded when its data turns out to be cut short.
        if (compressed > file.Size() - next) break;
        position = next + compressed;
    }
    return true;
}
