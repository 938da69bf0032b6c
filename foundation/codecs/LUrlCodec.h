#pragma once
// Percent-encoding of query strings and form bodies, and its decoder.

#include <cstddef>

#include "foundation/text/LString.h"

// Appends the decoded text up to the first of the stop characters (or the end)
// and answers the number of input bytes consumed. "+" gives a blank; "%" and
// two characters give the byte of those hexadecimal digits (any other character
// counting as the digit 0); a "%" with fewer than two characters behind it is
// consumed with them and ends the decoding. A decoded zero byte is not
// appended, and a byte produced by "%" is never taken as a stop character.
// An empty input, or one that starts with a stop character, consumes nothing.
std::size_t LUrlDecodeUntilAny(LStringLongTemplate<char>* out, const char* text, const char* stopCharacters);
// The same with a single stop character.
std::size_t LUrlDecodeUntil(LStringLongTemplate<char>* out, const char* text, char stopCharacter);
// The same without stop characters: decodes the whole text.
std::size_t LUrlDecodeAppend(LStringLongTemplate<char>* out, const char* text);

// Appends one byte: ASCII letters, digits and "-._~!" as they are, every other
// byte as "%" and two upper-case hexadecimal digits (a blank is "%20").
void LUrlEncodeChar(LStringLongTemplate<char>* out, unsigned char byte);
