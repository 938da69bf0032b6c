/*
 * Gives LPointerArray its storage through shared growth helpers, which get its fields and
 * NewPointers, and makes counted arrays. A counted array's callers hold the address one word past
 * the allocation's start, so reading the count and deleting both step back by one.
 */
#include "foundation/memory/LPointerArray.h"

#include <new>

#include "foundation/memory/LArrayGrowth.h"

LPointerArray::~LPointerArray() { delete[] data; }

namespace {
void** NewPointers(std::uint64_t n) {
    // A byte size that would overflow is answered like exhausted memory, with null.
    return n <= UINT64_MAX / sizeof(void*) ? new (std::nothrow) void*[n] : nullptr;
}
}  // namespace

void LPointerArray::SetCapacity(std::uint64_t n) { LArraySetCapacity(data, length, capacity, n, NewPointers); }

void LPointerArray::SetLength(std::uint64_t n) { LArraySetLength(data, length, capacity, n, NewPointers); }

void** LNewCountedArray(std::uint64_t n) {
    // The bound is strict because the count takes a slot of its own.
    if (n >= UINT64_MAX / sizeof(void*)) return nullptr;
    void** words = new (std::nothrow) void*[n + 1]();
    if (!words) return nullptr;
    words[0] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(n));
    return words + 1;
}

std::uint64_t LCountedArrayCount(void* const* slots) {
    if (!slots) return 0;
    return reinterpret_cast<std::uintptr_t>(slots[-1]);
}

void LDeleteCountedArray(void** slots) {
    if (!slots) return;
    delete[] (slots - 1);
}
