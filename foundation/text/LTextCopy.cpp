/*
 * Helpers that copy part of a text into a string: up to a delimiter, one word, or a range given by
 * offset and length. The scanning functions return how far they read, so a caller can step on from
 * there.
 */
#include "foundation/text/LTextCopy.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/LUtf.h"

namespace {
// The cast keeps UTF-8 bytes of 128 and above from turning negative and counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

// The result is the index of the delimiter, not the place after it: "a=b" cut at '=' gives 1. The
// text must lie outside the target string, which is emptied before the text is read.
std::uint64_t LCopyUntilChar(const char* text, char c, LStringLongTemplate<char>* string) {
    string->Reserve(kLShortStringSize);
    string->Empty();
    if (!text) return 0;
    std::uint64_t n = 0;
    while (text[n] && text[n] != c) ++n;
    string->Append(text, n);
    return n;
}

std::uint64_t LCopyUntilAnyOf(const char* text, const char* set, LStringLongTemplate<char>* string) {
    string->Empty();
    if (!text) return 0;
    std::uint64_t n = 0;
    // A null set stops nothing, so the whole text is copied.
    for (; text[n] && !(set && std::strchr(set, text[n])); ++n) string->AppendChar(text[n]);
    return n;
}

std::uint64_t LCopyWord(const char* text, char (&out)[kLShortStringSize]) {
    out[0] = 0;
    if (!text) return 0;
    std::uint64_t word = 0;
    while (text[word] && !IsBlank(text[word])) ++word;
    // Only the stored word is cut to leave room for the terminator; the result still counts the
    // full word and the blanks after it. For "ab  cd" it is 4, the start of "cd".
    std::size_t keep = Utf8CutLength(text, word, kLShortStringSize - 1);
    std::memcpy(out, text, keep);
    out[keep] = 0;
    std::uint64_t next = word;
    while (text[next] && IsBlank(text[next])) ++next;
    return next;
}

void LAssignSubstring(LStringLongTemplate<char>* string, const char* source, std::uint64_t sourceLength,
                      std::uint64_t offset, std::uint64_t n) {
    if (!source || offset >= sourceLength || n == 0) {
        string->Free();
        return;
    }
    const char* start = source + offset;
    std::uint64_t available = sourceLength - offset;
    // Comparing n with what is left avoids adding offset and n, which could overflow. Length 10,
    // offset 7 and n 100 leave 3 bytes to take.
    std::uint64_t take = Utf8CutLength(start, available, std::min(available, n));
    // The source may lie inside the string's own buffer: copy before freeing.
    LStringLongTemplate<char> fresh;
    fresh.data = new char[take + 1];
    std::memcpy(fresh.data, start, take);
    fresh.data[take] = 0;
    fresh.length = take;
    fresh.capacity = take + 1;
    *string = static_cast<LStringLongTemplate<char>&&>(fresh);
}
