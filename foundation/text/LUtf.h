#pragma once
// UTF-8, UTF-16 and UTF-32 conversions and UTF-8 aware copies.

#include <cstddef>

// The largest count of bytes, at most `limit`, that the first `length` bytes
// of text can be cut to without ending inside a UTF-8 sequence. When the last
// character would be cut, the count ends before its lead byte.
std::size_t Utf8CutLength(const char* text, std::size_t length, std::size_t limit);

// Copies at most size - 1 bytes of source into destination and terminates it,
// never ending inside a UTF-8 sequence: when the last character would be cut,
// the copy ends before its lead byte. A size of 0 writes nothing.
// Answers true when the whole source fitted.
bool Utf8SafeCopy(char* destination, const char* source, std::size_t size);
