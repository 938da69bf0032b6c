#pragma once
// Keys as the user sees them: the LKey value, the display text of a shortcut
// (modifier glyphs followed by the key's character or name, as menus and
// option pages show it), the current-modifier query, and the standard
// shortcuts every key-handling window turns into commands.
//
// A framework key code holds the character in bits 0-15 (a UTF-16 unit,
// upper case for letters), the modifiers in bits 16-23 and, for a key without
// a character, its hardware key code in bits 24-31. The display text never
// follows the locale: the same key shows the same text under every locale.

#include <cstdint>

#include "foundation/text/LString.h"

class LWindow;

inline constexpr std::uint32_t kLKeyCommand = 0x10000;
inline constexpr std::uint32_t kLKeyShift = 0x20000;
inline constexpr std::uint32_t kLKeyOption = 0x80000;
inline constexpr std::uint32_t kLKeyControl = 0x100000;
inline constexpr std::uint32_t kLKeyModifierMask = 0xFF0000;

// The code of a key that has no character: its hardware key code.
constexpr std::uint32_t LKeyCodeOfHardwareKey(std::uint32_t hardwareKey, std::uint32_t modifiers = 0) {
    return (hardwareKey << 24) | modifiers;
}

struct LKey {
    std::uint32_t code = 0;
    bool modifiers = false;
    bool isLetter = false;

    LKey() = default;
    LKey(std::uint32_t keyCode, bool withModifiers) { Set(keyCode, withModifiers); }

    // Stores the code and works out whether it is a letter: without
    // modifiers the upper-case Latin letters A-Z and 192-222 (but 215); with
    // modifiers a bare character that Shift only upper-cases.
    void Set(std::uint32_t keyCode, bool withModifiers);

    // The display text, at most 4,095 bytes (UTF-8); a space shows as "Space".
    static void GetDisplayText(const LKey& key, char* textBuffer);
    // The display text into a string; a space shows as "Space".
    static void FormatDisplayText(const LKey& key, LString& text);
};

// One entry of an accelerator table: the key that gives a command.
struct LAcceleratorEntry {
    LKey key;
    std::uint32_t command = 0;
};

// Whether Shift changes what the key types, compared in upper case ('1' and
// '!' differ, 'a' and 'A' do not); false for a key without a printable
// character. The key is its hardware key code when it has one, else the key
// that types its character.
bool LKeyIsShiftSensitive(const LKey& key);

// Whether the modifier (one of the kLKey... bits) is down now, or whether
// the modifiers down now are exactly the query.
bool LGetCurrentModifiers(std::uint32_t query);

// One entry of a window's own shortcut table.
struct LShortcutEntry {
    std::int32_t key;
    std::int32_t reserved;
    std::int32_t command;
};

// The window's table first, then the standard shortcuts (Command+comma
// 'pref', Command+H 'hide', Command+M 'mini', Command+Q 'quit', Command+W
// 'not!', Command+Shift+/ help, Command+Option+H 'hido', Command+Option+M
// 'mina', Command+Option+Control+R 9400, Delete and Command+Delete each the
// other's command from the table, Escape 'not!' in a modal window): sends the
// command and answers true, or answers false when nothing took the key. A
// key whose command has only disabled items in the window's main menu is
// taken and sends nothing, as choosing the item would.
bool LHandleStandardShortcut(LWindow* window, std::uint64_t code, const LShortcutEntry* table, int count);
