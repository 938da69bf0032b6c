#pragma once
// Copying runs of text into strings and fixed buffers. Copies into fixed
// buffers and byte-counted copies never end inside a UTF-8 sequence.

#include <cstdint>

#include "foundation/text/LString.h"

// Reserves 4,096 bytes, empties the string and copies the bytes up to c or the
// end; answers the bytes consumed (c not counted).
std::uint64_t LCopyUntilChar(const char* text, char c, LStringLongTemplate<char>* string);
// Empties the string and appends the bytes up to one of the set or the end;
// answers the bytes copied.
std::uint64_t LCopyUntilAnyOf(const char* text, const char* set, LStringLongTemplate<char>* string);
// Copies the run of bytes above 32 at the start of text into out (at most 4,095
// bytes kept, the rest of the word skipped) and answers the index of the next
// word, the bytes up to 32 after the word skipped.
std::uint64_t LCopyWord(const char* text, char (&out)[kLShortStringSize]);
// Sets the string to the min(sourceLength - offset, n) bytes of source from
// offset, in a buffer of exactly that size plus the terminator (a cut
// character at the end is left out). An offset at or past the end, or n = 0,
// gives the empty string without a buffer. Source may lie inside the string.
void LAssignSubstring(LStringLongTemplate<char>* string, const char* source, std::uint64_t sourceLength,
                      std::uint64_t offset, std::uint64_t n);
