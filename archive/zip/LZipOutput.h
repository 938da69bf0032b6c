#pragma once
// The output of a zip archive being written: buffered, knowing its
// position, with ranges of another file copied in the kernel and bytes
// already written patched in place (a local header whose sizes are known
// only after the data).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LZipOutput {
public:
    // Writes to the descriptor from its current position on, which counts
    // as position 0.
    explicit LZipOutput(int fd) : fd_(fd) {}
    LZipOutput(const LZipOutput&) = delete;
    LZipOutput& operator=(const LZipOutput&) = delete;

    std::uint64_t Position() const { return position_; }
    bool Append(const void* data, std::size_t length);
    bool Append(const std::string& text) { return Append(text.data(), text.size()); }
    // Copies the range of the input file to the output (in-kernel where the
    // file systems allow it).
    bool AppendFrom(int in, std::uint64_t offset, std::uint64_t length);
    // Overwrites bytes written before, at a position counted as Position().
    bool Patch(std::uint64_t at, const void* data, std::size_t length);
    bool Flush();

private:
    // The copy is made durable before it replaces the archive: writing the
    // written part back to disk while the rest is written makes that final
    // flush short.
    void StartWriteback();

    int fd_;
    std::uint64_t position_ = 0;       // bytes written or buffered
    std::uint64_t writebackFrom_ = 0;
    std::int64_t start_ = -1;          // the descriptor's offset of position 0 (-1: not known yet)
    std::vector<std::uint8_t> buffer_; // the last bytes, not written yet
};
