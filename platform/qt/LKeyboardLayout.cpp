#include "platform/qt/LKeyboardLayout.h"

#include <Qt>
#include <atomic>
#include <cctype>

struct LKeyboardLayoutData {
    // Plain and shifted character of each hardware key code; 0: none.
    std::uint16_t plain[128];
    std::uint16_t shifted[128];
};

namespace {

struct KeyChars {
    int code;
    std::uint16_t plain;
    std::uint16_t shifted;
};

// The US layout (ANSI keyboard) and the control characters the named keys type.
constexpr KeyChars kKeys[] = {
    {0, 'a', 'A'},    {1, 's', 'S'},    {2, 'd', 'D'},    {3, 'f', 'F'},    {4, 'h', 'H'},    {5, 'g', 'G'},
    {6, 'z', 'Z'},    {7, 'x', 'X'},    {8, 'c', 'C'},    {9, 'v', 'V'},    {11, 'b', 'B'},   {12, 'q', 'Q'},
    {13, 'w', 'W'},   {14, 'e', 'E'},   {15, 'r', 'R'},   {16, 'y', 'Y'},   {17, 't', 'T'},   {18, '1', '!'},
    {19, '2', '@'},   {20, '3', '#'},   {21, '4', '$'},   {22, '6', '^'},   {23, '5', '%'},   {24, '=', '+'},
    {25, '9', '('},   {26, '7', '&'},   {27, '-', '_'},   {28, '8', '*'},   {29, '0', ')'},   {30, ']', '}'},
    {31, 'o', 'O'},   {32, 'u', 'U'},   {33, '[', '{'},   {34, 'i', 'I'},   {35, 'p', 'P'},   {36, '\r', '\r'},
    {37, 'l', 'L'},   {38, 'j', 'J'},   {39, '\'', '"'},  {40, 'k', 'K'},   {41, ';', ':'},   {42, '\\', '|'},
    {43, ',', '<'},   {44, '/', '?'},   {45, 'n', 'N'},   {46, 'm', 'M'},   {47, '.', '>'},   {48, '\t', '\t'},
    {49, ' ', ' '},   {50, '`', '~'},   {51, 0x08, 0x08}, {53, 0x1B, 0x1B},
    // keypad
    {65, '.', '.'},   {67, '*', '*'},   {69, '+', '+'},   {71, 0x1B, 0x1B}, {75, '/', '/'},   {76, 0x03, 0x03},
    {78, '-', '-'},   {81, '=', '='},   {82, '0', '0'},   {83, '1', '1'},   {84, '2', '2'},   {85, '3', '3'},
    {86, '4', '4'},   {87, '5', '5'},   {88, '6', '6'},   {89, '7', '7'},   {91, '8', '8'},   {92, '9', '9'},
    // function keys type the function-key character
    {122, 0x10, 0x10}, {120, 0x10, 0x10}, {99, 0x10, 0x10},  {118, 0x10, 0x10}, {96, 0x10, 0x10},
    {97, 0x10, 0x10},  {98, 0x10, 0x10},  {100, 0x10, 0x10}, {101, 0x10, 0x10}, {109, 0x10, 0x10},
    {103, 0x10, 0x10}, {111, 0x10, 0x10}, {105, 0x10, 0x10}, {107, 0x10, 0x10}, {113, 0x10, 0x10},
    {106, 0x10, 0x10}, {64, 0x10, 0x10},  {79, 0x10, 0x10},  {80, 0x10, 0x10},  {90, 0x10, 0x10},
    {110, 0x10, 0x10},
    // navigation
    {114, 0x05, 0x05}, {115, 0x01, 0x01}, {116, 0x0B, 0x0B}, {117, 0x7F, 0x7F}, {119, 0x04, 0x04},
    {121, 0x0C, 0x0C}, {123, 0x1C, 0x1C}, {124, 0x1D, 0x1D}, {125, 0x1F, 0x1F}, {126, 0x1E, 0x1E},
};

constexpr LKeyboardLayoutData MakeLayout() {
    LKeyboardLayoutData data{};
    for (const KeyChars& key : kKeys) {
        data.plain[key.code] = key.plain;
        data.shifted[key.code] = key.shifted;
    }
    return data;
}

constexpr LKeyboardLayoutData kLayout = MakeLayout();

struct NamedKey {
    int qtKey;
    int code;
};

// Keys that are not characters, and the modifier keys under the program's
// convention (Ctrl is Command, Alt is Option, Meta is Control).
constexpr NamedKey kQtNamedKeys[] = {
    {Qt::Key_Return, 36},  {Qt::Key_Enter, 76},     {Qt::Key_Tab, 48},        {Qt::Key_Backtab, 48},
    {Qt::Key_Space, 49},   {Qt::Key_Backspace, 51}, {Qt::Key_Escape, 53},     {Qt::Key_Delete, 117},
    {Qt::Key_Home, 115},   {Qt::Key_End, 119},      {Qt::Key_PageUp, 116},    {Qt::Key_PageDown, 121},
    {Qt::Key_Left, 123},   {Qt::Key_Right, 124},    {Qt::Key_Down, 125},      {Qt::Key_Up, 126},
    {Qt::Key_F1, 122},     {Qt::Key_F2, 120},       {Qt::Key_F3, 99},         {Qt::Key_F4, 118},
    {Qt::Key_F5, 96},      {Qt::Key_F6, 97},        {Qt::Key_F7, 98},         {Qt::Key_F8, 100},
    {Qt::Key_F9, 101},     {Qt::Key_F10, 109},      {Qt::Key_F11, 103},       {Qt::Key_F12, 111},
    {Qt::Key_F13, 105},    {Qt::Key_F14, 107},      {Qt::Key_F15, 113},       {Qt::Key_F16, 106},
    {Qt::Key_F17, 64},     {Qt::Key_F18, 79},       {Qt::Key_F19, 80},        {Qt::Key_F20, 90},
    {Qt::Key_Help, 114},   {Qt::Key_Menu, 110},     {Qt::Key_CapsLock, 57},   {Qt::Key_NumLock, 71},
    {Qt::Key_Clear, 71},   {Qt::Key_VolumeUp, 72},  {Qt::Key_VolumeDown, 73}, {Qt::Key_VolumeMute, 74},
    {Qt::Key_Control, 55}, {Qt::Key_Shift, 56},     {Qt::Key_Alt, 58},        {Qt::Key_Meta, 59},
};

struct KeypadKey {
    int qtKey;
    int code;
};

constexpr KeypadKey kKeypadKeys[] = {
    {Qt::Key_Period, 65}, {Qt::Key_Asterisk, 67}, {Qt::Key_Plus, 69}, {Qt::Key_Slash, 75}, {Qt::Key_Minus, 78},
    {Qt::Key_Equal, 81},  {Qt::Key_0, 82},        {Qt::Key_1, 83},    {Qt::Key_2, 84},     {Qt::Key_3, 85},
    {Qt::Key_4, 86},      {Qt::Key_5, 87},        {Qt::Key_6, 88},    {Qt::Key_7, 89},     {Qt::Key_8, 91},
    {Qt::Key_9, 92},      {Qt::Key_Enter, 76},    {Qt::Key_Clear, 71},
};

constexpr bool IsKeypad(int code) { return code >= 65 && code <= 92 && code != 72 && code != 73 && code != 74 && code != 79 && code != 80 && code != 90; }

std::atomic<bool> theCapsLock{false};

// The first key typing the character: plain characters first, then shifted
// ones. With mainBlockFirst the keypad is looked at only after both
// characters of the main block, so a symbol typed with Shift maps to its key
// there rather than to the keypad.
int FindKey(std::uint16_t character, const LKeyboardLayoutData& layout, bool mainBlockFirst) {
    for (int block = 0; block < (mainBlockFirst ? 2 : 1); ++block) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int code = 0; code < 128; ++code) {
                if (mainBlockFirst && IsKeypad(code) != (block == 1)) continue;
                std::uint16_t typed = pass == 0 ? layout.plain[code] : layout.shifted[code];
                if (typed == character) return code;
            }
        }
    }
    return 0;
}

}  // namespace

int LKeyboardLayout::KeyCodeForQtKey(int qtKey, bool keypad) {
    if (keypad) {
        for (const KeypadKey& key : kKeypadKeys) {
            if (key.qtKey == qtKey) return key.code;
        }
    }
    for (const NamedKey& key : kQtNamedKeys) {
        if (key.qtKey == qtKey) return key.code;
    }
    // Qt gives printable keys as their (upper-case) ASCII character, a shifted
    // symbol as the symbol itself: find the key that types it.
    if (qtKey > 0x20 && qtKey < 0x7F) {
        std::uint16_t character = static_cast<std::uint16_t>(std::tolower(qtKey));
        int code = FindKey(character, kLayout, true);
        if (code != 0 || character == 'a') return code;
    }
    return -1;
}

bool LKeyboardLayout::IsKeypadKeyCode(int keyCode) { return IsKeypad(keyCode); }

bool LKeyboardLayout::CapsLock() { return theCapsLock.load(); }

void LKeyboardLayout::SetCapsLockForTesting(bool on) { theCapsLock.store(on); }

const LKeyboardLayoutData* LGetKeyboardLayoutData() { return &kLayout; }

std::uint16_t LTranslateKeyCode(int keyCode, std::uint32_t modifiers) {
    if (keyCode < 0 || keyCode >= 128) return 0;
    std::uint16_t plain = kLayout.plain[keyCode];
    std::uint16_t shifted = kLayout.shifted[keyCode];
    bool shift = (modifiers & kLClassicShift) != 0;
    std::uint16_t character = shift ? shifted : plain;
    // Caps Lock upper-cases letters only and leaves Shift's other symbols alone.
    if ((modifiers & kLClassicCapsLock) && plain >= 'a' && plain <= 'z') character = shifted;
    return character;
}

int LFindKeyCodeForChar(std::uint16_t character, const LKeyboardLayoutData* layout) {
    if (!layout || character == 0) return 0;
    return FindKey(character, *layout, false);
}
