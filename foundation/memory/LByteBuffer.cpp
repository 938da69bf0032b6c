#include "foundation/memory/LByteBuffer.h"

#include <utility>

#include "foundation/memory/LArrayGrowth.h"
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

void LByteBuffer::SetCapacity(std::uint64_t n) { LArraySetCapacity(data, length, capacity, n, LNewArrayChecked); }

void LByteBuffer::SetLength(std::uint64_t n) { LArraySetLength(data, length, capacity, n, LNewArrayChecked); }
