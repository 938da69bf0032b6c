/*
 * Owns a byte array, leaving moves and resizing to the shared array helpers with LNewArrayChecked
 * as the allocator.
 */
#include "foundation/memory/LByteBuffer.h"

#include "foundation/memory/LArrayGrowth.h"
#include "foundation/memory/LMemory.h"

// The field initialisers have already set data to null, so the takeover frees nothing here.
LByteBuffer::LByteBuffer(LByteBuffer&& other) noexcept { LArrayTakeOver(*this, other); }

LByteBuffer& LByteBuffer::operator=(LByteBuffer&& other) noexcept {
    LArrayTakeOver(*this, other);
    return *this;
}

LByteBuffer::~LByteBuffer() { delete[] data; }

void LByteBuffer::SetCapacity(std::uint64_t n) { LArraySetCapacity(data, length, capacity, n, LNewArrayChecked); }

void LByteBuffer::SetLength(std::uint64_t n) { LArraySetLength(data, length, capacity, n, LNewArrayChecked); }
