#pragma once
// Length, ASCII case and searching in zero-terminated text.

#include <cstdint>

// Length of the text (0 for null).
std::uint64_t LStrLen(const char* text);
// The lower-case form of an ASCII letter; any other byte as it is.
inline char LAsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Change the case of the ASCII letters in place; other bytes stay. Answer text.
char* LStrToLower(char* text);
char* LStrToUpper(char* text);
// The first occurrence of needle in text ignoring ASCII case, or null.
const char* LStrStrNoCase(const char* text, const char* needle);
// Moves *cursor just past the first occurrence of needle and answers true, or
// to the end of the text and answers false.
bool LSkipPast(const char** cursor, const char* needle);
// Moves *cursor to the first byte that is in set, or to the end of the text.
void LSkipToAnyOf(const char** cursor, const char* set);
