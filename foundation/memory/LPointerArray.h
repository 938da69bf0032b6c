#pragma once
// A growable array of pointer-sized elements with the byte buffer's capacity
// and length rules, and the counted array: zeroed slots with their count in
// the word just before them.

#include <cstdint>

class LPointerArray {
public:
    void** data = nullptr;
    std::uint64_t length = 0;    // elements
    std::uint64_t capacity = 0;  // elements

    LPointerArray() = default;
    LPointerArray(const LPointerArray&) = delete;
    LPointerArray& operator=(const LPointerArray&) = delete;
    ~LPointerArray();

    // A new array of n elements (none for 0) holding the first min(n, length);
    // nothing happens when n equals the capacity.
    void SetCapacity(std::uint64_t n);
    // Sets the length, first growing the capacity to max(2 x capacity, n) when
    // it is below n; the length is 0 when there is no array.
    void SetLength(std::uint64_t n);
};

// n zeroed slots with n stored in the word before the first; null when the
// memory cannot be had. Free with LDeleteCountedArray.
void** LNewCountedArray(std::uint64_t n);
// The count stored before the slots (0 for null).
std::uint64_t LCountedArrayCount(void* const* slots);
void LDeleteCountedArray(void** slots);
