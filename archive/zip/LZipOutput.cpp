/*
 * Gathers appended bytes in a buffer, writes them to a descriptor in order, and lets bytes already
 * appended be overwritten in place. position_ counts everything appended, so the buffer holds the
 * last buffer_.size() bytes of it and the descriptor's offset stands where they begin. start_ is
 * the file offset of position 0, worked out when first needed.
 */
#include "archive/zip/LZipOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileRange.h"
#include "foundation/files/LOutOfSpace.h"

namespace {

constexpr std::size_t kFlushSize = 1 << 20;
constexpr std::uint64_t kWritebackStep = 32ull << 20;

}  // namespace

bool LZipOutput::Append(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + length);
    position_ += length;
    return buffer_.size() < kFlushSize || Flush();
}

// The buffer goes out first, since the copied range must follow it in the file.
bool LZipOutput::AppendFrom(int in, std::uint64_t offset, std::uint64_t length) {
    if (!Flush() || !LCopyFileRange(in, offset, fd_, length)) return false;
    position_ += length;
    StartWriteback();
    return true;
}

// With position_ 1000 and 300 bytes buffered, a patch of 30 at 690 writes 10 to the file and 20
// into the buffer.
bool LZipOutput::Patch(std::uint64_t at, const void* data, std::size_t length) {
    const std::uint64_t buffered = position_ - buffer_.size();
    if (at > position_ || length > position_ - at) return false;
    if (at >= buffered) {
        std::memcpy(buffer_.data() + (at - buffered), data, length);
        return true;
    }
    // Written already: the bytes in front of the buffer go to the file.
    if (start_ < 0) {
        const off_t now = lseek(fd_, 0, SEEK_CUR);
        if (now < 0) return false;
        start_ = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(buffered);
    }
    const std::size_t inFile = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffered - at));
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t done = 0; done < inFile;) {
        const ssize_t n = pwrite(fd_, bytes + done, inFile - done, static_cast<off_t>(start_ + at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) LNoteWriteError(errno);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    if (inFile < length) std::memcpy(buffer_.data(), bytes + inFile, length - inFile);
    return true;
}

// The buffer is emptied even when the write fails, so a caller must stop on false.
bool LZipOutput::Flush() {
    bool ok = LWriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    StartWriteback();
    return ok;
}

// Has the kernel begin writing out the data in steps of at least 32 MiB. It is only a hint, so
// failures are ignored.
void LZipOutput::StartWriteback() {
    if (position_ - writebackFrom_ < kWritebackStep) return;
    if (start_ < 0) {
        const off_t now = lseek(fd_, 0, SEEK_CUR);
        if (now < 0) return;
        start_ = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(position_ - buffer_.size());
    }
    sync_file_range(fd_, static_cast<off_t>(start_ + writebackFrom_), static_cast<off_t>(position_ - writebackFrom_),
                    SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = position_;
}
