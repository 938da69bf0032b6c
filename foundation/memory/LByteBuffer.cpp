#include "foundation/memory/LByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/memory/LMemory.h"

LByteBuffer::LByteBuffer(LByteBuffer&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      length(std::exchange(other.length, 0)),
      capacity(std::exchange(other.capacity, 0)) {}

LByteBuffer& LByteBuffer::operator=(LByteBuffer&& other) noexcept {
    if (this != &other) {
        delete[] data;
        data = std::exchange(other.data, nullptr);
        length = std::exchange(other.length, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

LByteBuffer::~LByteBuffer() { delete[] data; }

void LByteBuffer::SetCapacity(std::uint64_t n) {
    if (n == capacity) return;
    std::uint8_t* fresh = n ? LNewArrayChecked(n) : nullptr;
    std::uint64_t keep = fresh ? std::min(n, length) : 0;
    if (keep) std::memcpy(fresh, data, keep);
    delete[] data;
    data = fresh;
    length = keep;
    capacity = fresh ? n : 0;
}

void LByteBuffer::SetLength(std::uint64_t n) {
    if (n == length) return;
    if (capacity < n) SetCapacity(std::max(capacity > UINT64_MAX / 2 ? UINT64_MAX : capacity * 2, n));
    length = data ? n : 0;
}
