/*
 * Turns shortcut codes into display text, compares them with the held modifiers and dispatches
 * them as window commands. A code holds a UTF-16 character in its low 16 bits, modifier flags
 * above that and a hardware key number in the top byte; when the top byte is zero, the key is
 * looked up from the character. Display text and the Shift tests use that lookup, so their results
 * follow the current keyboard layout. The modifier query and the shortcut handler share one
 * process-wide key word, through which a cancel can learn that Escape caused it.
 */
#include "ui/framework/LKey.h"

#include <cstring>
#include <string>

#include "foundation/text/LFourCC.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LMainMenu.h"
#include "platform/qt/LKeyboardLayout.h"
#include "platform/qt/LModifierState.h"
#include "ui/framework/LWindow.h"

namespace {

// The process-wide key word the current-modifier query keeps its bits in.
std::uint32_t theCurrentKeyWord = 0;

// Upper case of a UTF-16 unit by our own table, whatever the locale says.
std::uint16_t UpperCase(std::uint16_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(c - 0x20);
    // 0xE9 becomes 0xC9. 0xF7 is the division sign and 0xD7 the multiplication sign, so they are
    // not a case pair.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<std::uint16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    // The excluded units do not fit the pairing by parity. In the plain ranges 0x101 becomes
    // 0x100; in the shifted ones 0x13A becomes 0x139.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower (shifted by one in
        // 0x139-0x148 and 0x179-0x17E).
        const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        const bool lower = shifted ? (c % 2 == 0) : (c % 2 == 1);
        return lower ? static_cast<std::uint16_t>(c - 1) : c;
    }
    // 0x3C2 is the final sigma; taking 0x20 off it would give 0x3A2, which is no letter.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<std::uint16_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return static_cast<std::uint16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<std::uint16_t>(c - 0x50);
    return c;
}

// Covers ASCII and Latin-1 only, a narrower range than UpperCase; other units come back unchanged.
std::uint16_t LowerCase(std::uint16_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint16_t>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<std::uint16_t>(c + 0x20);
    return c;
}

// Control characters are not printable; everything else is.
bool Printable(std::uint16_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c < 0xE000); }

// Writes one to three bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The key that types the character on the layout; false when none does.
bool FindKey(std::uint16_t character, int* key) {
    const LKeyboardLayoutData* layout = LGetKeyboardLayoutData();
    if (!layout || character == 0) return false;
    *key = LFindKeyCodeForChar(character, layout);
    // Key 0 also means "none": it counts only when it types the character.
    return *key != 0 || LTranslateKeyCode(0, 0) == character || LTranslateKeyCode(0, kLClassicShift) == character;
}

// The character a key code types on the current layout.
std::uint16_t KeyCodeToChar(std::uint32_t code) {
    const std::uint16_t character = static_cast<std::uint16_t>(code & 0xFFFF);
    const std::uint32_t hardware = (code >> 24) & 0xFF;
    int key = static_cast<int>(hardware);
    // When no key types the character, the character itself is the answer and Shift is not applied
    // to it.
    if (hardware == 0 && !FindKey(character, &key)) return LowerCase(character);
    const std::uint32_t modifiers = (code & kLKeyShift) ? kLClassicShift : 0;
    return LTranslateKeyCode(key, modifiers);
}

// Whether Shift changes the upper-cased character of a printable key.
bool ShiftSensitive(std::uint32_t code) {
    const std::uint16_t character = static_cast<std::uint16_t>(code & 0xFFFF);
    const std::uint32_t hardware = (code >> 24) & 0xFF;
    int key = static_cast<int>(hardware);
    if (!Printable(character) || (hardware == 0 && !FindKey(character, &key))) return false;
    // On a US layout the A key gives 'a' and 'A', equal once upper-cased, so the answer is false;
    // the 1 key gives '1' and '!', so it is true.
    return UpperCase(LTranslateKeyCode(key, 0)) != UpperCase(LTranslateKeyCode(key, kLClassicShift));
}

// Looks up macOS virtual key codes, which number keys rather than characters: 36 is Return, 122 is
// F1.
const char* KeyName(std::uint32_t hardware) {
    switch (hardware) {
        case 36: return "\u21A9";
        case 48: return "\u21E5";
        case 49: return "\u2423";
        case 51: return "\u232B";
        case 53: return "\u238B";
        case 57: return "Caps Lock";
        case 64: return "F17";
        case 71: return "Num Lock";
        case 72: return "Volume Up";
        case 73: return "Volume Down";
        case 74: return "Mute";
        case 76: return "\u2324";
        case 79: return "F18";
        case 80: return "F19";
        case 90: return "F20";
        case 96: return "F5";
        case 97: return "F6";
        case 98: return "F7";
        case 99: return "F3";
        case 100: return "F8";
        case 101: return "F9";
        case 103: return "F11";
        case 105: return "F13";
        case 106: return "F16";
        case 107: return "F14";
        case 109: return "F10";
        case 110: return "Menu";
        case 111: return "F12";
        case 113: return "F15";
        case 114: return "Help";
        case 115: return "\u2196";
        case 116: return "\u21DE";
        case 117: return "\u2326";
        case 118: return "F4";
        case 119: return "\u2198";
        case 120: return "F2";
        case 121: return "\u21DF";
        case 122: return "F1";
        case 123: return "\u2190";
        case 124: return "\u2192";
        case 125: return "\u2193";
        case 126: return "\u2191";
        default: return "Unknown";
    }
}

// The glyphs come in the order macOS menus use: Control, Option, Shift, Command.
std::string Glyphs(std::uint32_t code, bool shiftGlyph) {
    std::string text;
    if (code & kLKeyControl) text += "\u2303";
    if (code & kLKeyOption) text += "\u2325";
    if ((code & kLKeyShift) && shiftGlyph) text += "\u21E7";
    if (code & kLKeyCommand) text += "\u2318";
    return text;
}

std::string GeneralText(std::uint32_t code) {
    if (code == 0) return std::string();
    const std::uint16_t character = static_cast<std::uint16_t>(code & 0xFFFF);
    // The Shift glyph is left out when the character already shows the effect of Shift. On a US
    // layout Command+Shift+/ reads as the Command glyph and '?', while Command+Shift+A keeps its
    // Shift glyph.
    std::string text = Glyphs(code, !ShiftSensitive(code));
    const std::uint32_t hardware = (code >> 24) & 0xFF;
    // A code with modifiers alone gives just their glyphs.
    if (character == 0 && hardware == 0) return text;
    if (character != 0 && Printable(character)) {
        AppendUtf8(text, UpperCase(KeyCodeToChar(code)));
        return text;
    }
    // Keys without a printable character are shown by name, from the hardware number if there is
    // one, otherwise from the key that types the character.
    int key = static_cast<int>(hardware);
    if (hardware == 0 && !FindKey(character, &key)) return text + "Unknown";
    return text + KeyName(static_cast<std::uint32_t>(key));
}

}  // namespace

void LKey::Set(std::uint32_t keyCode, bool withModifiers) {
    code = keyCode;
    modifiers = withModifiers;
    isLetter = false;
    if (!withModifiers) {
        // Here the code is a bare character: A to Z and the Latin-1 capitals 192 to 222 count,
        // except 215, the multiplication sign.
        isLetter = (keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= 192 && keyCode <= 222 && keyCode != 215);
        return;
    }
    // A code with bits above the character keeps isLetter false.
    if (keyCode > 0xFFFF) return;
    int key = 0;
    if (keyCode <= 0xFFFFFF) FindKey(static_cast<std::uint16_t>(keyCode & 0xFFFF), &key);
    const std::uint16_t plain = LTranslateKeyCode(key, 0);
    const std::uint16_t shifted = LTranslateKeyCode(key, kLClassicShift);
    // The code has to be the shifted character itself: on a US layout 'A' qualifies, 'a' does not,
    // and neither does '1', whose key gives '!' with Shift.
    isLetter = UpperCase(plain) == UpperCase(shifted) && keyCode == shifted;
}

void LKey::GetDisplayText(const LKey& key, char* textBuffer) {
    if (!textBuffer) return;
    LString full;
    FormatDisplayText(key, full);
    LShortString text;
    text.Set(full.c_str());
    // No buffer size is passed in, so the caller must provide room for the LShortString's text and
    // its terminating zero.
    std::memcpy(textBuffer, text.c_str(), std::strlen(text.c_str()) + 1);
}

void LKey::FormatDisplayText(const LKey& key, LString& text) {
    // A space shows by name: the bare character would be invisible.
    if ((key.code & 0xFFFF) == ' ') {
        text = (Glyphs(key.code, true) + "Space").c_str();
    } else {
        text = GeneralText(key.code).c_str();
    }
}

bool LKeyIsShiftSensitive(const LKey& key) { return ShiftSensitive(key.code); }

bool LGetCurrentModifiers(std::uint32_t query) {
    std::uint32_t classic = LQueryClassicModifiers();
    // Caps Lock never counts as a modifier of a shortcut.
    classic &= ~kLClassicCapsLock;
    // Classic bits 8 to 12 land on bits 16 to 20, so 0x100 becomes 0x10000. Only those bits are
    // refreshed; the rest of the word stays, which keeps the Escape code set by
    // LHandleStandardShortcut visible during its cancel.
    theCurrentKeyWord = (theCurrentKeyWord & ~0x1F0000u) | ((classic << 8) & 0x1F0000u);
    if (theCurrentKeyWord == query) return true;
    // A query for one modifier holds even while others are down; a combination must match the
    // whole word. With Command and Shift held, Command alone answers true, but Command with Option
    // answers false.
    const bool single = query == kLKeyCommand || query == kLKeyShift || query == kLKeyOption || query == kLKeyControl;
    return single && (theCurrentKeyWord & query) != 0;
}

// The caller's table is searched before the built-in shortcuts, so an entry there overrides a
// standard key. The result tells whether the key was taken, not whether a command ran.
bool LHandleStandardShortcut(LWindow* window, std::uint64_t fullCode, const LShortcutEntry* table, int count) {
    if (!window) return false;
    const std::uint32_t code = static_cast<std::uint32_t>(fullCode);
    auto commandFor = [&](std::uint32_t key, std::int32_t* command) {
        // The first matching entry wins, and a null table matches nothing.
        for (int i = 0; table && i < count; ++i) {
            if (static_cast<std::uint32_t>(table[i].key) == key) {
                *command = table[i].command;
                return true;
            }
        }
        return false;
    };
    // A key does what choosing its menu item would: nothing while the item
    // is disabled (the key is still taken, so no other shortcut runs).
    auto send = [&](std::int32_t command) {
        if (LMainMenuAllowsKeyCommand(window, command)) window->SendCommand(command);
        return true;
    };
    std::int32_t command = 0;
    if (commandFor(code, &command)) return send(command);
    constexpr std::uint32_t kDelete = LKeyCodeOfHardwareKey(51);
    constexpr std::uint32_t kEscape = LKeyCodeOfHardwareKey(53);
    switch (code) {
        case kLKeyCommand | ',': return send(static_cast<std::int32_t>(LFourCC("pref")));
        case kLKeyCommand | 'H': return send(static_cast<std::int32_t>(LFourCC("hide")));
        case kLKeyCommand | 'M': return send(static_cast<std::int32_t>(LFourCC("mini")));
        case kLKeyCommand | 'Q': return send(static_cast<std::int32_t>(LFourCC("quit")));
        case kLKeyCommand | 'W': return send(kLCommandCancel);
        case kLKeyCommand | kLKeyShift | '/':
            window->OnHelp();
            return true;
        case kLKeyCommand | kLKeyOption | 'H': return send(static_cast<std::int32_t>(LFourCC("hido")));
        case kLKeyCommand | kLKeyOption | 'M': return send(static_cast<std::int32_t>(LFourCC("mina")));
        case kLKeyCommand | kLKeyOption | kLKeyControl | 'R': return send(9400);
        // Delete and Command+Delete stand in for each other: the table had no entry for the form
        // pressed, so the other form is tried, and the key stays untaken if that is missing too.
        case kDelete: return commandFor(kDelete | kLKeyCommand, &command) && send(command);
        case kDelete | kLKeyCommand: return commandFor(kDelete, &command) && send(command);
        case kEscape: {
            // Away from the modal level Escape is reported as not taken.
            if (!LWindowIsAtModalLevel(window)) return false;
            // The cancel knows it came from Escape (LGetCurrentModifiers).
            const std::uint32_t before = theCurrentKeyWord;
            theCurrentKeyWord = kEscape;
            send(kLCommandCancel);
            // Putting the old word back keeps later modifier queries from still seeing Escape.
            theCurrentKeyWord = before;
            return true;
        }
        default: return false;
    }
}
