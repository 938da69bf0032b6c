// Keys: display texts with the modifier glyphs, letters, and the standard
// shortcuts of key-handling windows.
#include "ui/framework/LKey.h"

#include <clocale>
#include <string>

#include "foundation/text/LFourCC.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::RecordingWindow;

namespace {

std::string DisplayText(std::uint32_t code) {
    char text[kLShortStringSize];
    LKey::GetDisplayText(LKey(code, true), text);
    return text;
}

}  // namespace

TEST(KeyDisplayText, ModifierGlyphsComeInTheirOrderBeforeTheKey) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {kLKeyCommand | kLKeyShift | 'A', "\u21E7\u2318A"},
        {kLKeyCommand | kLKeyShift | '?', "\u2318?"},  // Shift makes the question mark: no Shift glyph
        {kLKeyCommand | 'a', "\u2318A"},
        {kLKeyControl | kLKeyOption | kLKeyShift | kLKeyCommand | LKeyCodeOfHardwareKey(123),
         "\u2303\u2325\u21E7\u2318\u2190"},
        {kLKeyCommand, "\u2318"},                         // modifiers only
        {LKeyCodeOfHardwareKey(122), "F1"},
        {LKeyCodeOfHardwareKey(51, kLKeyCommand), "\u2318\u232B"},
        {LKeyCodeOfHardwareKey(50), "Unknown"},           // not in the name table
        {0x02, "Unknown"},                                // no printable character, no key types it
        {0x01, "\u2196"},                                 // Home, found through the layout
        {'\r', "\u21A9"},                                 // found through the layout
        {kLKeyCommand | 0xE9, "\u2318\u00C9"},            // upper-cased by the program, not the locale
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayText(c.code), c.text) << std::hex << c.code;

    LString text;
    LKey::FormatDisplayText(LKey(kLKeyShift | ' ', true), text);
    EXPECT_STREQ(text.c_str(), "\u21E7Space");
}

TEST(KeyDisplayText, TheTextIsTheSameUnderAGermanLocale) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const std::string c = DisplayText(kLKeyCommand | 0xE9) + DisplayText(kLKeyCommand | kLKeyShift | 'I');
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::string german = DisplayText(kLKeyCommand | 0xE9) + DisplayText(kLKeyCommand | kLKeyShift | 'I');
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(german, c);
    EXPECT_EQ(c, "\u2318\u00C9\u21E7\u2318I");
}

TEST(KeyLetters, LettersAreKnownWithAndWithoutModifiers) {
    struct Case {
        std::uint32_t code;
        bool modifiers;
        bool letter;
    };
    for (const Case& c : {Case{'A', false, true}, Case{0xC9, false, true}, Case{215, false, false},
                          Case{'a', false, false}, Case{'A', true, true}, Case{'1', true, false},
                          Case{kLKeyCommand | 'A', true, false}}) {
        EXPECT_EQ(LKey(c.code, c.modifiers).isLetter, c.letter) << std::hex << c.code << " " << c.modifiers;
    }
}

class StandardShortcuts : public tessary::test::WindowTest {};

TEST_F(StandardShortcuts, TheWindowsTableComesFirstThenTheStandardShortcuts) {
    RecordingWindow window;
    window.callBase = false;
    tessary::test::CreateShown(window);
    const LShortcutEntry table[] = {
        {static_cast<std::int32_t>(kLKeyCommand | 'H'), 0, 3001},
        {static_cast<std::int32_t>(LKeyCodeOfHardwareKey(51)), 0, 3002},
    };
    struct Case {
        std::uint32_t code;
        bool handled;
        std::int32_t command;
    };
    const Case cases[] = {
        {kLKeyCommand | 'H', true, 3001},  // the table overrides 'hide'
        {kLKeyCommand | 'Q', true, static_cast<std::int32_t>(LFourCC("quit"))},
        {kLKeyCommand | ',', true, static_cast<std::int32_t>(LFourCC("pref"))},
        {kLKeyCommand | kLKeyOption | kLKeyControl | 'R', true, 9400},
        {LKeyCodeOfHardwareKey(51, kLKeyCommand), true, 3002},  // Command+Delete: the table's Delete
        {LKeyCodeOfHardwareKey(51), true, 3002},
        {LKeyCodeOfHardwareKey(53), false, 0},  // Escape in a window that is not modal
        {kLKeyCommand | 'X', false, 0},
    };
    for (const Case& c : cases) {
        window.commands.clear();
        EXPECT_EQ(LHandleStandardShortcut(&window, c.code, table, 2), c.handled) << std::hex << c.code;
        if (c.handled) {
            EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{c.command}) << std::hex << c.code;
        }
    }
    // Plain Delete without a Command+Delete entry is not taken.
    EXPECT_FALSE(LHandleStandardShortcut(&window, LKeyCodeOfHardwareKey(51), table, 1));

    LWindowSetModalLevel(&window);
    window.commands.clear();
    EXPECT_TRUE(LHandleStandardShortcut(&window, LKeyCodeOfHardwareKey(53), nullptr, 0));
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{kLCommandCancel});
}

TEST_F(StandardShortcuts, NoModifierIsDownWhenNoKeyIsPressed) {
    EXPECT_FALSE(LGetCurrentModifiers(kLKeyCommand));
    EXPECT_FALSE(LGetCurrentModifiers(kLKeyShift));
    EXPECT_TRUE(LGetCurrentModifiers(0));
}
