/*
 * Searches and changes zero-terminated text byte by byte, folding ASCII letters only, so UTF-8
 * sequences pass through unchanged. The two cursor functions advance the caller's pointer within
 * the same text and leave a null cursor alone.
 */
#include "foundation/text/LTextSearch.h"

#include <cstring>

namespace {
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::uint64_t LStrLen(const char* text) { return text ? std::strlen(text) : 0; }

char* LStrToLower(char* text) {
    if (text)
        for (char* p = text; *p; ++p) *p = LAsciiToLower(*p);
    return text;
}

char* LStrToUpper(char* text) {
    if (text)
        for (char* p = text; *p; ++p) *p = AsciiUpper(*p);
    return text;
}

const char* LStrStrNoCase(const char* text, const char* needle) {
    if (!text || !needle) return nullptr;
    std::size_t textLength = std::strlen(text);
    std::size_t needleLength = std::strlen(needle);
    if (needleLength > textLength) return nullptr;
    // The bound keeps text[at + i] inside the text; an empty needle matches at 0.
    for (std::size_t at = 0; at + needleLength <= textLength; ++at) {
        std::size_t i = 0;
        while (i < needleLength && AsciiUpper(text[at + i]) == AsciiUpper(needle[i])) ++i;
        if (i == needleLength) return text + at;
    }
    return nullptr;
}

// A null needle counts as not found. An empty one answers true without moving the cursor, so a
// loop on the answer would not advance.
bool LSkipPast(const char** cursor, const char* needle) {
    if (!*cursor) return false;
    const char* found = needle ? std::strstr(*cursor, needle) : nullptr;
    if (!found) {
        *cursor += std::strlen(*cursor);
        return false;
    }
    *cursor = found + std::strlen(needle);
    return true;
}

// A null set moves the cursor to the end.
void LSkipToAnyOf(const char** cursor, const char* set) {
    if (!*cursor) return;
    *cursor += set ? std::strcspn(*cursor, set) : std::strlen(*cursor);
}
