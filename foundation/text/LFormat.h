#pragma once
// The program's printf-style formatter.
//
// One formatting core with two back ends: a growable heap string that never
// runs out of room (it grows fourfold up to a capacity of 0x20000000 bytes and
// drops what comes after), and a bounded buffer that keeps what fits and drops
// the rest silently. Conversions: %s (text, width and precision ignored), %J
// (text escaped for a JSON string literal), %% and the numeric conversions of
// printf ('*' takes a width or precision from the next argument); numbers
// never depend on the process locale.

#include <cstddef>
#include <cstdint>

#include "foundation/text/LFormatArgs.h"
#include "foundation/text/LString.h"

// A caller's fixed buffer: bytes are stored while length < capacity; the
// terminator is the caller's (capacity counts the bytes that may be written).
struct LBoundedBuffer {
    char* data = nullptr;
    std::uint64_t length = 0;
    std::uint64_t capacity = 0;
};

// The growable core: appends to the string, terminates it and answers its
// final length (0 for a null format, which leaves the string untouched).
std::uint64_t LVFormatAppend(LStringLongTemplate<char>* string, const char* format, LFormatArgs args);
// The bounded core: answers the final length; does not terminate.
std::uint64_t LVFormatBounded(LBoundedBuffer* target, const char* format, LFormatArgs args);

// Format and AppendFormat of the heap string: reserves 260 bytes, empties the
// text when replace is set, runs the growable core and terminates. The format
// and text arguments may point into the string itself.
void LFormatIntoString(LStringLongTemplate<char>* string, bool replace, const char* format, LFormatArgs args);

// Appends one byte to a string by the formatter's growth rule (fourfold while
// the capacity is at most 0x20000000; beyond that the byte is dropped).
// Answers false when the byte was dropped.
bool LFormatPutChar(LStringLongTemplate<char>* string, char c);

// Bounded front end on a fixed buffer: appends after target->length and
// terminates (the buffer holds capacity + 1 bytes).
template <typename... Args>
std::uint64_t LStringAppendFormat(LBoundedBuffer* target, const char* format, const Args&... args) {
    std::uint64_t n = LWithFormatArgs([&](LFormatArgs list) { return LVFormatBounded(target, format, list); }, args...);
    target->data[n] = 0;
    return n;
}

// Formats into a caller's buffer of `size` bytes (size - 1 bytes of text and a
// terminator). Answers false when output was dropped.
bool LFormatIntoBuffer(char* buffer, std::size_t size, const char* format, LFormatArgs args);
template <typename... Args>
bool LFormatInto(char* buffer, std::size_t size, const char* format, const Args&... args) {
    return LWithFormatArgs([&](LFormatArgs list) { return LFormatIntoBuffer(buffer, size, format, list); }, args...);
}
