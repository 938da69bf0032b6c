#pragma once
// The framework key code: one 64-bit value per key event.
//
//   bits 0-15   the character (one UTF-16 unit), upper-cased; 0 for keys
//               that travel by hardware key code and for modifier keys
//   bits 16-23  modifiers: Command 0x01, Shift 0x02, Option 0x08, Control 0x10
//   bits 24-31  the hardware key code of a named key (Return, Tab, arrows,
//               function keys, ...)
//   bit 32      Caps Lock is on
//   bit 40      shifted character: LKeyCodeToChar translates with Shift and
//               does not lower-case (LMakeKeyCode never sets it)
//
// Characters change case by Unicode's simple case mapping, so keys of other
// scripts keep their letters (a Cyrillic "ж" travels as "Ж" and comes back as
// "ж").
//
// LCurrentKeyState is the last key code a key handler saw, with its modifier
// byte kept current by modifier-key changes; the keyboard functions read it.

#include <cstdint>

#include "ui/framework/LKey.h"  // the modifier bits kLKeyCommand ... kLKeyModifierMask

inline constexpr std::uint64_t kLKeyCodeMask = 0xFF000000;
inline constexpr std::uint64_t kLKeyCapsLock = std::uint64_t(1) << 32;
inline constexpr std::uint64_t kLKeyShifted = std::uint64_t(1) << 40;

// Hardware key codes of the modifier keys (Command, Shift, Caps Lock, Option,
// Control, right Shift, right Option, right Control, Function).
inline constexpr int kLFirstModifierKeyCode = 55;
inline constexpr int kLLastModifierKeyCode = 63;

// Whether the key travels by its hardware key code (and types no character).
bool LIsNamedKeyCode(int keyCode);

// The key code of a key: its hardware key code (-1 when it has none), the
// first unit it types without modifiers (0 for none), the modifier bits
// (bits 16-23 of the result) and Caps Lock. Named keys carry their hardware
// key code; modifier keys only the modifiers; any other key the character
// its key types on the keyboard layout, upper-cased (the unit given when
// the layout has none for the key), or its hardware key code when it types
// nothing.
std::uint64_t LMakeKeyCodeFor(int keyCode, std::uint16_t unmodifiedUnit, std::uint64_t modifiers, bool capsLock);

// The character (one UTF-16 unit) a key record stands for on the keyboard
// layout: a key found on the layout is translated with Shift (bit 40, else
// bit 17) and Caps Lock; a character no key types comes back lower-cased
// unless shifted or under Caps Lock.
std::uint16_t LKeyCodeToChar(std::uint64_t record);

// Upper- and lower-case forms of one UTF-16 unit (Unicode simple mapping;
// surrogates and units whose other form lies outside the unit unchanged).
std::uint16_t LUnitToUpper(std::uint16_t unit);
std::uint16_t LUnitToLower(std::uint16_t unit);

// The modifier keys held now, as modifier bits (16-23). Main thread.
std::uint64_t LModifierKeysHeld();

// The shared key state (48 bits). Main thread.
std::uint64_t LCurrentKeyState();
void LSetCurrentKeyState(std::uint64_t state);
