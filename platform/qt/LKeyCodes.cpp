/*
 * Packs a key press into one 64-bit record and turns a record back into the character it types,
 * both by way of the keyboard layout. Command with key 0 becomes 0x10041, an upper-case A with the
 * Command bit; LKeyCodeToChar finds key 0 for it and answers a lower-case a.
 */
#include "platform/qt/LKeyCodes.h"

#include <QChar>
#include <algorithm>
#include <array>

#include "platform/qt/LKeyboardLayout.h"

namespace {

// Space (49) and the keypad digits are absent, so they travel as characters.
constexpr std::array<int, 40> kNamedKeyCodes = {36,  48,  51,  53,  64,  71,  72,  73,  74,  76,  79,  80,  90,  96,
                                                97,  98,  99,  100, 101, 103, 105, 106, 107, 109, 110, 111, 113, 114,
                                                115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126};

std::uint64_t theKeyState = 0;

}  // namespace

bool LIsNamedKeyCode(int keyCode) {
    return std::find(kNamedKeyCodes.begin(), kNamedKeyCodes.end(), keyCode) != kNamedKeyCodes.end();
}

std::uint16_t LUnitToUpper(std::uint16_t unit) { return QChar(unit).toUpper().unicode(); }

std::uint16_t LUnitToLower(std::uint16_t unit) { return QChar(unit).toLower().unicode(); }

std::uint64_t LMakeKeyCodeFor(int keyCode, std::uint16_t unmodifiedUnit, std::uint64_t modifiers, bool capsLock) {
    std::uint64_t code = (modifiers & kLKeyModifierMask) | (capsLock ? kLKeyCapsLock : 0);
    // Return, key 36, becomes 0x24000000 when no modifier is held.
    const std::uint64_t byHardware = code | (std::uint64_t(keyCode & 0xFF) << 24);
    if (keyCode >= 0 && LIsNamedKeyCode(keyCode)) return byHardware;
    if (keyCode >= kLFirstModifierKeyCode && keyCode <= kLLastModifierKeyCode) return code;
    // The layout's character for the key; the US layout types the same
    // character with Command as without.
    std::uint16_t character = keyCode >= 0 ? LTranslateKeyCode(keyCode, 0) : 0;
    if (character == 0) character = unmodifiedUnit;
    // A key that types nothing keeps its hardware code, so the record still tells which key it
    // was.
    if (character == 0) return keyCode >= 0 ? byHardware : code;
    return code | LUnitToUpper(character);
}

std::uint16_t LKeyCodeToChar(std::uint64_t record) {
    const std::uint16_t character = std::uint16_t(record & 0xFFFF);
    // True when bits 24-31 are not all zero; Caps Lock and bit 40 lie above the mask and do not
    // count.
    const bool hasKeyCode = (record & 0xFFFFFFFF) >= 0x1000000;
    const LKeyboardLayoutData* layout = LGetKeyboardLayoutData();
    // The search answers 0 both for "none" and for key 0 (which types "a"
    // and "A"): key 0 is asked directly.
    const int found = layout ? LFindKeyCodeForChar(character, layout) : 0;
    const bool onLayout = layout && character != 0 &&
                          (found != 0 || LTranslateKeyCode(0, 0) == character ||
                           LTranslateKeyCode(0, kLClassicShift) == character);
    if (!hasKeyCode && !onLayout) {
        if (record & (kLKeyShifted | kLKeyCapsLock)) return character;
        return LUnitToLower(character);
    }
    // A found of 0 is right here when the character is on the layout, since onLayout has then
    // confirmed key 0.
    int keyCode = hasKeyCode ? int((record >> 24) & 0xFF) : found;
    std::uint32_t modifiers = 0;
    if (record & kLKeyCapsLock) modifiers |= kLClassicCapsLock;
    if (record & (kLKeyShifted | kLKeyShift)) modifiers |= kLClassicShift;
    return LTranslateKeyCode(keyCode, modifiers);
}

std::uint64_t LCurrentKeyState() { return theKeyState; }

// Keeps bits 0 to 47, so Caps Lock (bit 32) and the shifted mark (bit 40) survive.
void LSetCurrentKeyState(std::uint64_t state) { theKeyState = state & 0xFFFFFFFFFFFF; }
