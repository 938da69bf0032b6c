#pragma once
// The capacity and length rules shared by the growable arrays (byte buffer,
// pointer array) and the growable strings (8-bit and 16-bit), all of which
// keep {data, length, capacity}. `allocate(n)` answers a new array of n
// elements or null.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Moves from `from` into `to` (its old array freed), leaving `from` with no
// array and all fields zero.
template <typename Array>
void LArrayTakeOver(Array& to, Array& from) noexcept {
    if (&to == &from) return;
    delete[] to.data;
    to.data = std::exchange(from.data, nullptr);
    to.length = std::exchange(from.length, 0);
    to.capacity = std::exchange(from.capacity, 0);
}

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

// The growable strings: the unit at index length is 0 whenever data is set,
// and the capacity counts the terminator.

// A string grows to at least this many units.
inline constexpr std::uint64_t kLStringMinimumGrowth = 260;

// The capacity for `extra` more units when they do not fit:
// max(length + extra + 1 + capacity, 260).
inline std::uint64_t LStringGrownCapacity(std::uint64_t length, std::uint64_t extra, std::uint64_t capacity) {
    return std::max(length + extra + 1 + capacity, kLStringMinimumGrowth);
}

// Makes room for n units (terminator included), keeping the text; a string
// without an array becomes the empty string.
template <typename String>
void LStringReserve(String& s, std::uint64_t n) {
    if (s.capacity >= n) return;
    auto* fresh = new std::remove_reference_t<decltype(*s.data)>[n];
    if (s.data) {
        std::memcpy(fresh, s.data, (s.length + 1) * sizeof *s.data);
    } else {
        fresh[0] = 0;
        s.length = 0;
    }
    delete[] s.data;
    s.data = fresh;
    s.capacity = n;
}

// Appends one unit, growing by LStringGrownCapacity when it does not fit.
template <typename String, typename Unit>
void LStringAppendUnit(String& s, Unit unit) {
    if (s.length + 2 > s.capacity) LStringReserve(s, LStringGrownCapacity(s.length, 1, s.capacity));
    s.data[s.length++] = unit;
    s.data[s.length] = 0;
}

// Replaces the text with an exact-size copy of n units (n + 1 with the
// terminator); the text may lie in the string's own array, which is freed
// only afterwards.
template <typename String, typename Unit>
void LStringAssignExact(String& s, const Unit* text, std::uint64_t n) {
    auto* fresh = new std::remove_reference_t<decltype(*s.data)>[n + 1];
    if (n) std::memcpy(fresh, text, n * sizeof *s.data);
    fresh[n] = 0;
    delete[] s.data;
    s.data = fresh;
    s.length = n;
    s.capacity = n + 1;
}
