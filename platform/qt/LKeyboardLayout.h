#pragma once
// Keyboard tables.
//
// The framework's key codes keep the hardware key codes of the original
// keyboard (Return 36, Tab 48, Escape 53, A 0, ...), and characters map to
// keys through one fixed US layout: each key types a plain and a shifted
// character. Qt reports no such codes (not on the offscreen platform, not
// through QTest), so key events are mapped from their Qt key.
//
// Caps Lock cannot be read through Qt: it reads as off unless a test sets it.

#include <cstdint>

// The layout data the key functions take: one fixed table.
struct LKeyboardLayoutData;

// Modifier state in the classic form the translation takes.
inline constexpr std::uint32_t kLClassicCommand = 0x100;
inline constexpr std::uint32_t kLClassicShift = 0x200;
inline constexpr std::uint32_t kLClassicCapsLock = 0x400;
inline constexpr std::uint32_t kLClassicOption = 0x800;
inline constexpr std::uint32_t kLClassicControl = 0x1000;

class LKeyboardLayout {
public:
    // The hardware key code of a Qt key (Qt::Key value); keypad keys when
    // keypad is set. -1 for a key that has none.
    static int KeyCodeForQtKey(int qtKey, bool keypad);
    // Whether the key code belongs to the numeric keypad.
    static bool IsKeypadKeyCode(int keyCode);

    static bool CapsLock();
    static void SetCapsLockForTesting(bool on);
};

// The current layout (never null: the fixed table).
const LKeyboardLayoutData* LGetKeyboardLayoutData();
// The UTF-16 unit the key types under the modifiers (Shift and Caps Lock
// count; Command does not change the character); 0 for a key that types none.
std::uint16_t LTranslateKeyCode(int keyCode, std::uint32_t modifiers);
// The first key that types the character, looking at the plain characters of
// every key first and then at the shifted ones; 0 when none (key 0 also types
// 'a', which callers tell apart by the character).
int LFindKeyCodeForChar(std::uint16_t character, const LKeyboardLayoutData* layout);
