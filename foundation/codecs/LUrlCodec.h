#pragma once
// Percent-encoding of query strings and form bodies, and its decoder.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/text/LNumberText.h"
#include "foundation/text/LString.h"

// The decoding every URL decoder shares. Decodes text up to the first of the
// stop characters (or the end): "+" gives a blank; "%" and two characters give
// the byte of those hexadecimal digits (any other character counting as the
// digit 0); every other byte stands for itself. Each byte but a decoded zero
// byte goes to put(char); a byte produced by "%" is never taken as a stop
// character. A "%" with fewer than two characters behind it ends the decoding:
// *incomplete receives how many characters it spans (1 or 2), else 0.
// Answers the number of input bytes decoded, the incomplete escape not counted.
template <typename Put>
std::size_t LUrlDecodeBytes(const char* text, const char* stopCharacters, Put&& put, std::size_t* incomplete) {
    auto digit = [](char c) {
        int value = LHexDigitValue(c);
        return value < 0 ? 0 : value;
    };
    *incomplete = 0;
    const char* p = text;
    while (*p && !(stopCharacters && std::strchr(stopCharacters, *p))) {
        if (*p != '%') {
            put(*p == '+' ? ' ' : *p);
            ++p;
        } else if (!p[1] || !p[2]) {
            *incomplete = p[1] ? 2 : 1;
            break;
        } else {
            char byte = static_cast<char>(digit(p[1]) << 4 | digit(p[2]));
            if (byte) put(byte);
            p += 3;
        }
    }
    return static_cast<std::size_t>(p - text);
}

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

// Appends the whole text encoded byte by byte as LUrlEncodeChar does; no
// text appends nothing.
void LUrlEncodeAppend(LStringLongTemplate<char>* out, const char* text);

// Appends the text encoded byte by byte as LUrlEncodeChar does, while the
// whole of out stays within limit bytes (an escape is never split).
void LUrlEncodeAppendLimited(std::string& out, std::string_view text, std::size_t limit);
