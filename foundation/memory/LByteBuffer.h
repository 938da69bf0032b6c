#pragma once
// A growable byte buffer over the checked allocator.
//
// When an allocation is refused the buffer has no data, capacity 0 and
// length 0; callers test data.

#include <cstdint>

class LByteBuffer {
public:
    std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
    std::uint64_t capacity = 0;

    LByteBuffer() = default;
    LByteBuffer(const LByteBuffer&) = delete;
    LByteBuffer& operator=(const LByteBuffer&) = delete;
    LByteBuffer(LByteBuffer&& other) noexcept;
    LByteBuffer& operator=(LByteBuffer&& other) noexcept;
    ~LByteBuffer();

    // A new array of n bytes (none for 0) holding the first min(n, length)
    // bytes; nothing happens when n equals the capacity.
    void SetCapacity(std::uint64_t n);
    // Sets the length, first growing the capacity to max(2 x capacity, n) when
    // it is below n; the length is 0 when there is no buffer.
    void SetLength(std::uint64_t n);
};
