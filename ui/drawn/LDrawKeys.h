#pragma once
// Key codes as drawn elements receive them: the low 32 bits of the framework
// key code, with the character (one UTF-16 unit) in bits 0-15, the modifiers
// in bits 16-23 (LDrawHost.h) and the hardware key code of named keys in bits
// 24-31.

#include <cstdint>

// Hardware codes of the named keys.
enum : std::uint32_t {
    kLDrawKeyReturn = 0x24,
    kLDrawKeyTab = 0x30,
    kLDrawKeyDelete = 0x33,
    kLDrawKeyEscape = 0x35,
    kLDrawKeyHome = 0x73,
    kLDrawKeyPageUp = 0x74,
    kLDrawKeyForwardDelete = 0x75,
    kLDrawKeyEnd = 0x77,
    kLDrawKeyPageDown = 0x79,
    kLDrawKeyLeft = 0x7B,
    kLDrawKeyRight = 0x7C,
    kLDrawKeyDown = 0x7D,
    kLDrawKeyUp = 0x7E,
};

constexpr std::uint32_t LDrawKeyHardware(std::uint32_t code) { return code >> 24; }
constexpr std::uint32_t LDrawKeyModifiers(std::uint32_t code) { return (code >> 16) & 0xFF; }
constexpr std::uint32_t LDrawKeyCharacter(std::uint32_t code) { return code & 0xFFFF; }
// A named key with modifiers, as a whole key code.
constexpr std::uint32_t LDrawKeyCode(std::uint32_t hardware, std::uint32_t modifiers = 0, std::uint32_t character = 0) {
    return (hardware << 24) | (modifiers << 16) | character;
}

// The key code with a lower-case letter in the character bits made upper
// case, so that shortcuts match with and without Caps Lock or Shift.
std::uint32_t LDrawKeyNormalized(std::uint32_t code);

// The UTF-8 bytes that typing the UTF-16 unit inserts: 1 to 4 bytes. 0 for
// control characters (nothing typed); -1 for the first half of a surrogate
// pair, kept in *pendingHigh until its second half comes. A second half
// without a first types U+FFFD; a first half followed by anything else is
// dropped.
int LDrawTypedCharacter(std::uint32_t unit, char16_t* pendingHigh, char bytes[4]);
