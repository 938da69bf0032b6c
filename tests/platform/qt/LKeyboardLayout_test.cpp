// The key-code and character tables.
#include <Qt>
#include <gtest/gtest.h>

#include "platform/qt/LKeyboardLayout.h"

// The keypad flag separates keys that share a Qt key: Key_1 gives 18 on the main block and 83 on
// the keypad. Key_Exclam also gives 18, being the shifted character of the same key.
TEST(KeyboardLayout, QtKeysMapToTheFrameworkKeyCodes) {
    struct Case {
        int qtKey;
        bool keypad;
        int code;
    };
    // An unknown key answers -1, because 0 is a real code, that of the A key. Qt's Control maps to
    // the Command key, 55, and its Meta to Control, 59.
    const Case cases[] = {
        {Qt::Key_Return, false, 36}, {Qt::Key_Tab, false, 48},      {Qt::Key_Backspace, false, 51},
        {Qt::Key_Escape, false, 53}, {Qt::Key_Delete, false, 117},  {Qt::Key_Home, false, 115},
        {Qt::Key_End, false, 119},   {Qt::Key_PageUp, false, 116},  {Qt::Key_PageDown, false, 121},
        {Qt::Key_Left, false, 123},  {Qt::Key_Right, false, 124},   {Qt::Key_Down, false, 125},
        {Qt::Key_Up, false, 126},    {Qt::Key_F1, false, 122},      {Qt::Key_F2, false, 120},
        {Qt::Key_Space, false, 49},  {Qt::Key_A, false, 0},         {Qt::Key_Z, false, 6},
        {Qt::Key_1, false, 18},      {Qt::Key_Exclam, false, 18},   {Qt::Key_Asterisk, false, 28},
        {Qt::Key_1, true, 83},       {Qt::Key_Enter, true, 76},     {Qt::Key_Asterisk, true, 67},
        {Qt::Key_Control, false, 55}, {Qt::Key_Meta, false, 59},    {Qt::Key_unknown, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LKeyboardLayout::KeyCodeForQtKey(c.qtKey, c.keypad), c.code) << std::hex << c.qtKey;
    }
}

TEST(KeyboardLayout, KeysTypeTheirCharactersAndCharactersFindTheirKeys) {
    struct Translate {
        int code;
        std::uint32_t modifiers;
        std::uint16_t character;
    };
    // Caps Lock changes letters only: code 0 becomes 'A' but code 18 stays '1'. Codes that type
    // nothing or lie outside the table, such as -1 and 200, give 0.
    const Translate translations[] = {
        {0, 0, 'a'},     {0, kLClassicShift, 'A'},    {0, kLClassicCapsLock, 'A'},
        {18, 0, '1'},    {18, kLClassicShift, '!'},   {18, kLClassicCapsLock, '1'},
        {0, kLClassicCommand, 'a'},                   {36, 0, '\r'},
        {53, 0, 0x1B},   {123, 0, 0x1C},              {127, 0, 0},
        {-1, 0, 0},      {200, 0, 0},
    };
    for (const Translate& t : translations) {
        EXPECT_EQ(LTranslateKeyCode(t.code, t.modifiers), t.character) << t.code << " " << t.modifiers;
    }

    const LKeyboardLayoutData* layout = LGetKeyboardLayoutData();
    ASSERT_NE(layout, nullptr);
    struct Find {
        std::uint16_t character;
        int code;
    };
    // Plain characters of every key come first, then shifted ones: a shifted
    // symbol finds the key that types it with Shift.
    const Find finds[] = {{'a', 0}, {'A', 0}, {'!', 18}, {'1', 18}, {'\r', 36}, {'*', 67}, {0x263A, 0}};
    // '*' is found at 67, the keypad key that types it plainly, and not at 28, which needs Shift.
    // A character no key types answers 0, the same number as the A key.
    for (const Find& f : finds) EXPECT_EQ(LFindKeyCodeForChar(f.character, layout), f.code) << f.character;
    EXPECT_EQ(LFindKeyCodeForChar('a', nullptr), 0);
}

TEST(KeyboardLayout, CapsLockReadsOffUnlessSet) {
    EXPECT_FALSE(LKeyboardLayout::CapsLock());
    // The setting is shared by the whole process, so it is put back below; EXPECT instead of
    // ASSERT lets a failing test still get there.
    LKeyboardLayout::SetCapsLockForTesting(true);
    EXPECT_TRUE(LKeyboardLayout::CapsLock());
    LKeyboardLayout::SetCapsLockForTesting(false);
}
