#pragma once
// LVector<T>: a growable array {items; count; capacity} of value types.
//
// Resize sets the count. Growing beyond the capacity raises it to the larger
// of twice the capacity and the new count, so repeated growth stays linear.
// Entries that come into use are value-initialised (also when they were used
// before a shrink).

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

template <typename T>
class LVector {
public:
    T* items = nullptr;
    std::uint64_t count = 0;
    std::uint64_t capacity = 0;

    LVector() = default;
    LVector(const LVector&) = delete;
    LVector& operator=(const LVector&) = delete;
    ~LVector() { delete[] items; }

    // Answers false (and changes nothing) when the memory cannot be had.
    bool Resize(std::uint64_t newCount) {
        if (newCount > capacity) {
            std::uint64_t newCapacity = std::max(capacity * 2, newCount);
            T* grown = new (std::nothrow) T[newCapacity]();
            if (!grown) return false;
            for (std::uint64_t i = 0; i < count; ++i) grown[i] = std::move(items[i]);
            delete[] items;
            items = grown;
            capacity = newCapacity;
        } else {
            for (std::uint64_t i = count; i < newCount; ++i) items[i] = T();
        }
        count = newCount;
        return true;
    }

    T& operator[](std::uint64_t index) { return items[index]; }
    const T& operator[](std::uint64_t index) const { return items[index]; }
};
