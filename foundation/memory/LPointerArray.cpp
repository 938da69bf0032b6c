#include "foundation/memory/LPointerArray.h"

#include <algorithm>
#include <cstring>
#include <new>

LPointerArray::~LPointerArray() { delete[] data; }

void LPointerArray::SetCapacity(std::uint64_t n) {
    if (n == capacity) return;
    void** fresh = n && n <= UINT64_MAX / sizeof(void*) ? new (std::nothrow) void*[n] : nullptr;
    std::uint64_t keep = fresh ? std::min(n, length) : 0;
    if (keep) std::memcpy(fresh, data, keep * sizeof(void*));
    delete[] data;
    data = fresh;
    length = keep;
    capacity = fresh ? n : 0;
}

void LPointerArray::SetLength(std::uint64_t n) {
    if (n == length) return;
    if (capacity < n) SetCapacity(std::max(capacity > UINT64_MAX / 2 ? UINT64_MAX : capacity * 2, n));
    length = data ? n : 0;
}

void** LNewCountedArray(std::uint64_t n) {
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
