#pragma once
// Names and times as disc images record them, turned into the program's
// UTF-8 names and seconds since 1970.

#include <cstddef>
#include <cstdint>
#include <string>

// UTF-16 big-endian code units (Joliet, UDF and HFS+ names) as UTF-8;
// surrogate pairs give one character, any other surrogate and U+0000 give
// U+FFFD.
std::string LImageUtf16BeToUtf8(const std::uint8_t* bytes, std::size_t units);

// One byte per character, U+0000 to U+00FF (UDF's 8-bit names), as UTF-8;
// a zero byte gives U+FFFD.
std::string LImageLatin1ToUtf8(const std::uint8_t* bytes, std::size_t length);

// Bytes that ought to be UTF-8 (Rock Ridge and plain ISO 9660 names): kept
// as they are when they are well-formed UTF-8 without zero bytes, otherwise
// read as Latin-1.
std::string LImageBytesToUtf8(const std::uint8_t* bytes, std::size_t length);

// A calendar date and time in UTC as seconds since 1970 (proleptic
// Gregorian calendar); 0 when a field is out of range.
std::int64_t LImageUtcToUnix(int year, int month, int day, int hour, int minute, int second);
