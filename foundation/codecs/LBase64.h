#pragma once
// Base64 (the standard alphabet: A-Z, a-z, 0-9, "+", "/"; the encoder also
// writes the alphabet of URLs and file names, with "-" and "_" for the last
// two).
//
// The encoder writes complete groups of three bytes in lines of 76 characters,
// each complete line followed by CR LF (also the last one), then the one or two
// remaining bytes straight after, then "=" padding. The decoder ignores every
// character outside the alphabet ("=", line breaks, blanks, ...), so it reads
// what the encoder wrote with or without padding and line breaks.

#include <cstddef>
#include <cstdint>

#include "foundation/memory/LByteBuffer.h"
#include "foundation/text/LFormat.h"
#include "foundation/text/LString.h"

// Encoder flags.
inline constexpr int kBase64NoPadding = 1;     // no "=" at the end
inline constexpr int kBase64NoLineBreaks = 2;  // no CR LF after every 76 characters
inline constexpr int kBase64UrlAlphabet = 4;   // "-" and "_" for "+" and "/"

// out = the Base64 text of the bytes.
void Base64EncodeToString(const void* bytes, std::size_t count, LStringLongTemplate<char>* out, int flags);

// Appends the Base64 text of the bytes to a bounded target: a character is
// stored only while target->length < target->capacity, the rest is dropped.
// The caller terminates the text.
void LBase64Encode(const void* bytes, std::size_t count, LBoundedBuffer* target, int flags);

// Decodes length bytes of text into out (replacing its contents; capacity for
// the largest result is reserved first) and answers the number of bytes
// decoded (0 when the memory could not be had). Characters outside the alphabet are skipped; a
// zero byte where a group of four would start ends the input. A last group of
// n < 4 characters gives its whole bytes (two characters one byte, three two).
std::size_t Base64Decode(const char* text, std::size_t length, LByteBuffer* out);

// The room to reserve for the Base64 text of length bytes with the flags
// (32-bit arithmetic): 4/3 of the length (plus length mod 3 with padding),
// rounded up to a whole group within its last line, plus CR LF for each
// complete line and 2 more unless kBase64NoLineBreaks. It may exceed what
// the encoder writes by one line break.
std::int32_t Base64EncodedSize(std::int32_t length, int flags);
