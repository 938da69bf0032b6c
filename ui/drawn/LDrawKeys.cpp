/*
 * Prepares keyboard input: folds letter keys to one case, and turns UTF-16 units, delivered one
 * per call, into UTF-8 bytes.
 */
#include "ui/drawn/LDrawKeys.h"

// Only ASCII letters change: 'a' (0x61) becomes 'A' (0x41), while the upper 16 bits, which hold
// the modifiers, are kept.
std::uint32_t LDrawKeyNormalized(std::uint32_t code) {
    const std::uint32_t character = LDrawKeyCharacter(code);
    if (character >= 'a' && character <= 'z') return (code & 0xFFFF0000u) | (character - 'a' + 'A');
    return code;
}

namespace {

int Encode(char32_t code, char bytes[4]) {
    if (code < 0x80) {
        bytes[0] = char(code);
        return 1;
    }
    if (code < 0x800) {
        bytes[0] = char(0xC0 | (code >> 6));
        bytes[1] = char(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        bytes[0] = char(0xE0 | (code >> 12));
        bytes[1] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = char(0x80 | (code & 0x3F));
        return 3;
    }
    bytes[0] = char(0xF0 | (code >> 18));
    bytes[1] = char(0x80 | ((code >> 12) & 0x3F));
    bytes[2] = char(0x80 | ((code >> 6) & 0x3F));
    bytes[3] = char(0x80 | (code & 0x3F));
    return 4;
}

}  // namespace

// Returns the byte count, 0 for control characters, or -1 while waiting for the second half of a
// pair. The caller must keep pendingHigh between calls, starting at 0.
int LDrawTypedCharacter(std::uint32_t unit, char16_t* pendingHigh, char bytes[4]) {
    unit &= 0xFFFF;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        *pendingHigh = char16_t(unit);
        return -1;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        const char16_t high = *pendingHigh;
        *pendingHigh = 0;
        if (!high) return Encode(0xFFFD, bytes);
        // 0xD83D then 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, four bytes.
        return Encode(0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00), bytes);
    }
    *pendingHigh = 0;
    if (unit < 0x20 || unit == 0x7F) return 0;
    return Encode(char32_t(unit), bytes);
}
