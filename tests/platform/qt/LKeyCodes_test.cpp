// Framework key codes of key events, and the characters they stand for.
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "platform/qt/LKeyCodes.h"
#include "platform/qt/LKeyboardLayout.h"
#include "platform/qt/LQtKeyCode.h"

namespace {

// Caps Lock is read from the layout's test hook; each test leaves it off.
class KeyCodes : public ::testing::Test {
protected:
    void TearDown() override { LKeyboardLayout::SetCapsLockForTesting(false); }
};

}  // namespace

TEST_F(KeyCodes, KeyEventsBecomeFrameworkKeyCodes) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char16_t* text;
        bool capsLock;
        std::uint64_t code;
    };
    const Case cases[] = {
        // Ctrl is Command (0x01), Shift 0x02, Alt is Option (0x08), Meta is Control (0x10).
        {"Shift+Command+a", Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, u"A", false, 0x30041},
        {"a under Caps Lock", Qt::Key_A, Qt::NoModifier, u"A", true, 0x100000041},
        {"Control+c", Qt::Key_C, Qt::MetaModifier, u"\x03", false, 0x100043},
        {"Option+e", Qt::Key_E, Qt::AltModifier, u"e", false, 0x80045},
        {"Shift+1 is the 1 key", Qt::Key_Exclam, Qt::ShiftModifier, u"!", false, 0x20031},
        {"space", Qt::Key_Space, Qt::NoModifier, u" ", false, 0x20},
        {"F5", Qt::Key_F5, Qt::NoModifier, u"", false, 0x60000000},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, u"\r", false, 0x24020000},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, u"\x1b", false, 0x35000000},
        {"forward delete", Qt::Key_Delete, Qt::NoModifier, u"\x7f", false, 0x75000000},
        {"left arrow", Qt::Key_Left, Qt::NoModifier, u"", false, 0x7B000000},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, u"\r", false, 0x4C000000},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, u"", false, 0x20000},
        {"Cyrillic zhe", 0x416, Qt::NoModifier, u"\u0436", false, 0x416},
        {"e acute", Qt::Key_Eacute, Qt::NoModifier, u"\u00e9", false, 0xC9},
    };
    for (const Case& c : cases) {
        LKeyboardLayout::SetCapsLockForTesting(c.capsLock);
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf16(c.text));
        EXPECT_EQ(LMakeKeyCode(&event), c.code) << c.what;
    }
}

// Characters come back from key records through the layout; letters of
// other scripts change case by Unicode's mapping.
TEST_F(KeyCodes, KeyRecordsStandForTheirCharacters) {
    struct Case {
        std::uint64_t record;
        std::uint16_t character;
    };
    const Case cases[] = {
        {0x41, 'a'},
        {0x20041, 'A'},  // Shift+A: key 0 types it
        {0x42, 'b'},
        {0x20042, 'B'},
        {0x20031, '!'},
        {0x100000041, 'A'},          // Caps Lock
        {0x10000000416, 0x416},      // shifted character, kept
        {0x416, 0x436},              // Cyrillic Zhe to zhe
        {0xC9, 0xE9},                // E acute to e acute
        {0x24000000, '\r'},          // Return by its key code
        {0x60000000, 0x10},          // F5 types the function-key character
    };
    for (const Case& c : cases) EXPECT_EQ(LKeyCodeToChar(c.record), c.character) << std::hex << c.record;
}
