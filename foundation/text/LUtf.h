#pragma once
// UTF-8, UTF-16 and UTF-32 conversions and UTF-8 aware copies.
//
// Text is UTF-8 in `char` buffers everywhere inside the program. UTF-16 text is
// a run of char16_t units ended by a 0 unit, UTF-32 text a run of char32_t code
// points ended by 0. Every converter takes the capacity of its output as a
// count of units (bytes, 16-bit units or code points) with the terminator
// included, never writes beyond it, always terminates its output when the
// capacity is at least 1, and never reads past the terminator of its input.
//
// Counting follows the lead-byte rule without checking the sequence: a byte
// below 0xC0 is one character (a stray continuation byte counts alone),
// 0xC0-0xDF starts two bytes, 0xE0-0xEF three, 0xF0-0xF7 four, 0xF8-0xFB five,
// 0xFC-0xFF six; a sequence cut short by the terminator ends there.
// The converters check well-formedness (the Unicode table of well-formed
// UTF-8 byte sequences; UTF-16 surrogate pairs).

#include <cstddef>
#include <string>
#include <string_view>

template <typename C> class LStringLongTemplate;

// The largest count of bytes, at most `limit`, that the first `length` bytes
// of text can be cut to without ending inside a UTF-8 sequence. When the last
// character would be cut, the count ends before its lead byte.
std::size_t Utf8CutLength(const char* text, std::size_t length, std::size_t limit);

// Copies at most size - 1 bytes of source into destination and terminates it,
// never ending inside a UTF-8 sequence: when the last character would be cut,
// the copy ends before its lead byte. A size of 0 writes nothing.
// Answers true when the whole source fitted.
bool Utf8SafeCopy(char* destination, const char* source, std::size_t size);

// The held string object's text (our strings stand in for the system's
// string objects) copied with Utf8SafeCopy; the empty text when the holder
// holds none. Nothing for a null buffer or a size of 0.
void LCFStringToBuffer(const LStringLongTemplate<char>* holder, char* buffer, std::size_t size);

// Number of characters of a text (0 for null).
std::size_t Utf8CharCount(const char* text);
// Number of characters counted until their bytes reach n bytes; the character
// whose bytes reach or pass n is counted. 0 for n = 0.
std::size_t Utf8CharCountLimited(const char* text, std::size_t n);
// Byte length of the first n characters (the whole text when it has fewer).
std::size_t LUtf8ByteCount(const char* text, std::size_t n);

// Results of the converters that answer one.
enum : int {
    kUtfDone = 0,
    kUtfOutputFull = 1,  // the output could not take the whole text; what fitted is kept
    kUtfMalformed = 2,   // malformed input, or a code point above U+10FFFF was replaced
};

// UTF-8 to UTF-32. Malformed input ends the conversion: what was converted so
// far is kept and terminated and the answer is kUtfMalformed. kUtfOutputFull
// when the text did not fit.
int Utf8ToUtf32(char32_t* output, const char* text, std::size_t capacity);

// UTF-32 to UTF-8, capacity in bytes. A code point above U+10FFFF is written as
// U+FFFD and the answer is kUtfMalformed; surrogate code points are written as
// three-byte sequences. A character is written only when it fits together with
// the terminator; the first that does not ends the conversion with
// kUtfOutputFull.
int Utf32ToUtf8(char* output, const char32_t* text, std::size_t capacity);

// UTF-32 to UTF-16. Code points above U+FFFF become surrogate pairs, written
// only when both units fit with the terminator; a code point above U+10FFFF
// becomes U+FFFD.
void Utf32ToUtf16(char16_t* output, const char32_t* text, std::size_t capacity);

// UTF-16 to UTF-32. A high surrogate followed by a low surrogate is one code
// point; any other surrogate becomes U+FFFD and the unit after it is read on
// its own; a surrogate that is the last unit before the terminator is dropped.
void Utf16ToUtf32(char32_t* output, const char16_t* units, std::size_t capacity);

// UTF-8 to UTF-16 through a temporary UTF-32 text of `capacity` code points.
// Malformed UTF-8 ends the text where it begins.
void Utf8ToUtf16(char16_t* output, const char* text, std::size_t capacity);

// UTF-16 to UTF-8 through a temporary UTF-32 text of `capacity` code points;
// the output is terminated at byte capacity - 1 in any case.
void Utf16ToUtf8(char* output, const char16_t* units, std::size_t capacity);

// The platform string of a 0-terminated UTF-16 text: its UTF-8 (a malformed
// surrogate becomes U+FFFD); "" for null.
std::string LNSStringFromWide(const char16_t* text);
// The code point at byte `*at` of a zero-terminated text, moving `*at` past
// it; a malformed sequence gives U+FFFD and moves one byte on.
char32_t Utf8DecodeNext(const char* text, std::size_t* at);
// Appends a code point (at most U+10FFFF) as UTF-8.
void Utf8AppendCodePoint(std::string* text, char32_t c);
// UTF-16 units as UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8String(std::u16string_view units);

// True when no byte has its top bit set (true for the empty text and null).
bool IsAsciiString(const char* text);

// Well-formed UTF-8 by the Unicode table (no surrogates, nothing above
// U+10FFFF, no overlong forms). Null is well-formed (empty).
bool Utf8IsWellFormed(const char* text);

// The text fitted into n characters for display: a text of at most n
// characters is copied whole; for n below 5 the output is "..." limited to
// n - 1 bytes; otherwise the head keeps ((n - 4) / 2) + (n % 2) characters,
// "..." follows, then the text's last characters, n in all. The output holds
// outputSize bytes and is cut at a character boundary when it is smaller.
void LShortenWithEllipsis(char* output, std::size_t outputSize, const char* text, std::size_t n);

// Bytes of the Mac OS Roman character set as UTF-8 (every byte has a meaning;
// 0x00-0x7F are ASCII).
void LMacRomanToUtf8(LStringLongTemplate<char>* output, const char* text);

// Text from a byte string that is meant to be UTF-8 but may not be, always
// well-formed UTF-8 in the end, for display and the platform's string objects:
// 1. a null text gives the empty text;
// 2. a well-formed text is taken as it is;
// 3. otherwise, for a text of 259 bytes or more (which may have been cut
//    inside a character at the 259-byte limit), its first 259 bytes without
//    their trailing run of bytes of 0x80 and above, when anything is left and
//    that is well-formed;
// 4. otherwise the whole text read as Mac OS Roman.
// (Every byte string has a Mac OS Roman reading, so step 4 never fails and the
// empty text is never needed as a last resort.)
void LUtf8DecodeForDisplay(LStringLongTemplate<char>* output, const char* text);

// The text when it is well-formed UTF-8; otherwise what converts before its
// first malformed sequence. A null text gives the empty text.
void LUtf8WellFormedPrefix(LStringLongTemplate<char>* output, const char* text);
