#pragma once
// One disc image opened for reading: a read-only descriptor under a shared
// lock, its size, and reads at 64-bit byte positions that either deliver
// every byte asked for or fail. Nothing is read past the end of the image.

#include <cstddef>
#include <cstdint>

class LImageFile {
public:
    LImageFile() = default;
    ~LImageFile() { Close(); }
    LImageFile(const LImageFile&) = delete;
    LImageFile& operator=(const LImageFile&) = delete;

    // Opens a regular file read-only (non-blocking, close-on-exec) and takes
    // a shared lock on it, waiting a little while a writer holds it. 0 or an
    // errno value (EBUSY for a file another program holds locked).
    int Open(const char* path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }

    // True when the range lies inside the image.
    bool Holds(std::uint64_t position, std::uint64_t length) const {
        return position <= size_ && length <= size_ - position;
    }
    // Reads exactly length bytes at the position; false when the range is
    // not inside the image or the read comes up short.
    bool ReadAt(std::uint64_t position, void* buffer, std::size_t length) const;
    // Copies length bytes at the position to the open file `out` at its
    // position (in the kernel where the file systems allow it). False when
    // the range is not inside the image, a read comes up short (errno 0) or
    // the write failed (errno says why).
    bool CopyTo(std::uint64_t position, std::uint64_t length, int out) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};
