#pragma once
// The capacity and length rules shared by the growable arrays (byte buffer,
// pointer array). `allocate(n)` answers a new array of n elements or null.

#include <algorithm>
#include <cstdint>
#include <cstring>

// A new array of n elements (none for 0) holding the first min(n, length);
// nothing happens when n equals the capacity. Without a new array the length
// and the capacity are 0.
template <typename T, typename Allocate>
void LArraySetCapacity(T*& data, std::uint64_t& length, std::uint64_t& capacity, std::uint64_t n, Allocate allocate) {
    if (n == capacity) return;
    T* fresh = n ? allocate(n) : nullptr;
    std::uint64_t keep = fresh ? std::min(n, length) : 0;
    if (keep) std::memcpy(fresh, data, keep * sizeof(T));
    delete[] data;
    data = fresh;
    length = keep;
    capacity = fresh ? n : 0;
}

// Sets the length, first growing the capacity to max(2 x capacity, n) when it
// is below n; the length is 0 when there is no array.
template <typename T, typename Allocate>
void LArraySetLength(T*& data, std::uint64_t& length, std::uint64_t& capacity, std::uint64_t n, Allocate allocate) {
    if (n == length) return;
    if (capacity < n) {
        std::uint64_t doubled = capacity > UINT64_MAX / 2 ? UINT64_MAX : capacity * 2;
        LArraySetCapacity(data, length, capacity, std::max(doubled, n), allocate);
    }
    length = data ? n : 0;
}
