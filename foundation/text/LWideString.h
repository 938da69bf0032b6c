#pragma once
// The growable 16-bit string: {data, length, capacity} in 16-bit units; the
// unit at index length is 0 whenever data is set.

#include <cstdint>

class LWideString {
public:
    char16_t* data = nullptr;
    std::uint64_t length = 0;    // units, terminator not counted
    std::uint64_t capacity = 0;  // units, terminator included

    LWideString() = default;
    LWideString(const LWideString&) = delete;
    LWideString& operator=(const LWideString&) = delete;
    LWideString(LWideString&& other) noexcept;
    LWideString& operator=(LWideString&& other) noexcept;
    ~LWideString();

    // Makes room for n units (terminator included); answers true.
    bool Reserve(std::uint64_t n);
    // Appends one unit, growing to max(length + 2 + capacity, 260) units when
    // length + 2 > capacity.
    void AppendChar(char16_t c);
};
