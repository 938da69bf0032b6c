/*
 * Exercises the single-line field and its variant with a history list: caret blinking, typing,
 * word moves, read-only and disabled states, and focus. The fixture sets a text by message and
 * gives the field the focus; keys and clicks then pass through the panel, and commands and
 * repaints are read from the fake host. The field holds UTF-16 units, so carets and lengths count
 * those, while text goes in and out as UTF-8. The last test adds a drop list that the panel knows
 * by its handle.
 */
#include "ui/drawn/LDrawTextField.h"

#include <gtest/gtest.h>

#include "tests/ui/drawn/DrawnTestSupport.h"
#include "ui/drawn/LDrawKeys.h"

using tessary::test::Box;
using tessary::test::kCommand;
using tessary::test::kShift;
using tessary::test::PanelFixture;
using tessary::test::Param;

namespace {

struct FieldFixture : PanelFixture {
    explicit FieldFixture(const char* text = "") {
        field = panel->AddLineEdit(30, Box(10, 10, 300, 34));
        field->Send(kLDrawSetText, Param(text));
        // Focusing starts the caret's blink period, so the times in the first test count from
        // here.
        field->SetFocus(field->handle, true);
    }
    void Type(const char* text) {
        for (const char* p = text; *p; ++p) Char(std::uint8_t(*p));
    }
    LDrawTextField* field = nullptr;
};

}  // namespace

TEST(DrawTextField, TheCaretBlinksWhileFocusedAndHidesAtOnceWithoutFocus) {
    FieldFixture f;
    EXPECT_EQ(f.field->caretShown, 1);
    f.clock.Advance(529);
    EXPECT_EQ(f.field->caretShown, 1);
    f.clock.Advance(1);
    EXPECT_EQ(f.field->caretShown, 0);
    f.clock.Advance(530);
    EXPECT_EQ(f.field->caretShown, 1);
    // A moving caret is visible at once and starts a new period.
    f.clock.Advance(500);
    f.Type("a");
    f.clock.Advance(500);
    EXPECT_EQ(f.field->caretShown, 1);

    f.panel->SetFocus(0, false);
    EXPECT_EQ(f.field->caretShown, 0);
    // Many periods pass without focus, so a blink timer still running would have shown the caret
    // again.
    f.clock.Advance(5000);
    EXPECT_EQ(f.field->caretShown, 0);
    f.field->SetFocus(f.field->handle, true);
    EXPECT_EQ(f.field->caretShown, 1);
}

TEST(DrawTextField, TypingReplacesTheSelectionAndKeepsUnicode) {
    FieldFixture f("hello world");
    // With everything selected, the first character replaces the whole text and the second goes in
    // after it.
    EXPECT_TRUE(f.Key(kCommand | 'A'));
    f.Char(0x00E9);  // é
    f.Char(0x20AC);  // €
    EXPECT_EQ(f.field->ValueUtf8(), "\xC3\xA9\xE2\x82\xAC");
    // False leaves the key to others, while true below means the field has consumed the character,
    // though it adds nothing to the value.
    EXPECT_FALSE(f.Char(LDrawKeyCode(kLDrawKeyReturn, 0, '\r')));  // Return and Tab are the form's
    EXPECT_FALSE(f.Char(LDrawKeyCode(kLDrawKeyTab, 0, '\t')));
    EXPECT_TRUE(f.Char(0x07));  // other control characters are swallowed
    // Two units, although the same text is five bytes in UTF-8.
    EXPECT_EQ(f.field->value.size(), 2u);
    std::int32_t length = 0;
    f.field->SendPointer(kLDrawGetTextLength, &length, sizeof length);
    EXPECT_EQ(length, 2);
}

TEST(DrawTextField, ReadOnlyFieldsMoveAndCopyButDoNotChange) {
    FieldFixture f("one two");
    f.field->Send(kLDrawSetReadOnly, 1);
    f.host.clipboard = "pasted";
    f.Type("x");
    f.Key(LDrawKeyCode(kLDrawKeyDelete));
    f.Key(LDrawKeyCode(kLDrawKeyForwardDelete));
    f.Key(kCommand | 'V');
    EXPECT_EQ(f.field->ValueUtf8(), "one two");
    // Home followed by two Shift-Rights selects "on", so the copy shows that selecting still
    // works. It also replaces "pasted" on the clipboard.
    f.Key(LDrawKeyCode(kLDrawKeyHome));
    f.Key(LDrawKeyCode(kLDrawKeyRight, kLDrawModShift));
    f.Key(LDrawKeyCode(kLDrawKeyRight, kLDrawModShift));
    f.Key(kCommand | 'C');
    EXPECT_EQ(f.host.clipboard, "on");
}

TEST(DrawTextField, WordMovesStopAtSpaces) {
    FieldFixture f("alpha beta  gamma");
    struct Step {
        std::uint32_t key;
        std::uint32_t caret;
    } steps[] = {
        {LDrawKeyCode(kLDrawKeyHome), 0},
        {LDrawKeyCode(kLDrawKeyRight, kLDrawModCommand), 5},
        {LDrawKeyCode(kLDrawKeyRight, kLDrawModCommand), 10},
        {LDrawKeyCode(kLDrawKeyRight, kLDrawModCommand), 17},
        {LDrawKeyCode(kLDrawKeyRight, kLDrawModCommand), 17},
        {LDrawKeyCode(kLDrawKeyLeft, kLDrawModCommand), 12},
        {LDrawKeyCode(kLDrawKeyLeft, kLDrawModCommand), 6},
        {LDrawKeyCode(kLDrawKeyLeft), 5},
        {LDrawKeyCode(kLDrawKeyEnd), 17},
        {LDrawKeyCode(kLDrawKeyRight), 17},
    };
    // The words cover 0 to 5, 6 to 10 and 12 to 17, with two spaces before the last. Moves to the
    // right stop at the ends of words (5, 10, 17) and moves to the left at their starts (12, 6).
    for (const Step& s : steps) {
        EXPECT_TRUE(f.Key(s.key));
        EXPECT_EQ(f.field->caretIndex, s.caret) << std::hex << s.key;
    }
    // Command-Delete removes back to the previous word boundary.
    f.Key(LDrawKeyCode(kLDrawKeyDelete, kLDrawModCommand));
    EXPECT_EQ(f.field->ValueUtf8(), "alpha beta  ");
    // Shift extends; Left without Shift goes to the selection's start.
    f.Key(LDrawKeyCode(kLDrawKeyLeft, kLDrawModCommand | kLDrawModShift));
    EXPECT_EQ(f.field->SelectionLow(), 6u);
    EXPECT_EQ(f.field->SelectionHigh(), 12u);
    // With a selection from 6 to 12, plain Left drops it and goes to its start at 6, not to one
    // unit before the caret.
    f.Key(LDrawKeyCode(kLDrawKeyLeft));
    EXPECT_EQ(f.field->caretIndex, 6u);
    EXPECT_FALSE(f.field->HasSelection());
    EXPECT_FALSE(f.Key(LDrawKeyCode(0x7E)));  // Up is not the field's
}

TEST(DrawTextField, AClickPutsTheCaretAndGivesTheFocus) {
    PanelFixture f;
    LDrawTextField* field = f.panel->AddLineEdit(30, Box(10, 10, 300, 34));
    field->Send(kLDrawSetText, Param("click here"));
    // One pixel inside the field's left edge gives index 0; the click at 290 is beyond the text
    // and gives its end, 10.
    f.Click(11, 20);
    EXPECT_EQ(f.panel->focusHandle, field->handle);
    EXPECT_EQ(field->caretIndex, 0u);
    EXPECT_EQ(field->caretShown, 1);
    EXPECT_EQ(f.host.cursors.back(), LDrawCursor::kIBeam);
    f.Click(290, 20);
    EXPECT_EQ(field->caretIndex, 10u);
    EXPECT_TRUE(f.host.commands.empty());
}

TEST(DrawTextField, SettingTheSameTextAgainDoesNotRepaint) {
    FieldFixture f("same");
    f.host.invalidated.clear();
    f.field->Send(kLDrawSetText, Param("same"));
    EXPECT_TRUE(f.host.invalidated.empty());
    f.field->Send(kLDrawSetText, Param("other"));
    EXPECT_FALSE(f.host.invalidated.empty());
}

TEST(DrawTextField, LosingTheFocusWhileTheButtonIsHeldKeepsTheSelection) {
    FieldFixture f("select me");
    f.Key(kCommand | 'A');
    // Set by hand in place of a real press, which would have moved the caret and lost the
    // selection. While it is set, losing the focus keeps the selection; once it is cleared, the
    // selection goes with the focus.
    f.field->pressed = 1;
    f.panel->SetFocus(0, false);
    EXPECT_TRUE(f.field->HasSelection());
    f.field->pressed = 0;
    f.field->SetFocus(f.field->handle, true);
    f.panel->SetFocus(0, false);
    EXPECT_FALSE(f.field->HasSelection());
}

// A new long text keeps the caret, but never between the halves of a
// surrogate pair nor past the end, and the first visible unit stays inside.
TEST(DrawTextField, ReplacingTheLongTextKeepsTheCaretInsideTheText) {
    FieldFixture f;
    // The fields are written directly to start from chosen positions. In the new text the emoji
    // takes units 1 and 2, so a caret at 2 would split it and moves back to 1. The first visible
    // unit, 12, is past the new length of 4 and has to come back too.
    f.field->value = u"0123456789abcdef";
    f.field->caretIndex = 2;
    f.field->scrollIndex = 12;
    f.field->Send(kLDrawSetLongText, Param("x\xF0\x9F\x98\x80y"));  // x, an emoji (two units), y
    EXPECT_EQ(f.field->value.size(), 4u);
    EXPECT_EQ(f.field->caretIndex, 1u);
    EXPECT_LE(f.field->scrollIndex, f.field->caretIndex);
    f.field->caretIndex = 30;
    f.field->Send(kLDrawSetLongText, Param("ab"));
    EXPECT_EQ(f.field->caretIndex, 2u);
    LString out;
    f.field->SendPointer(kLDrawGetLongText, &out, sizeof out);
    EXPECT_EQ(out.view(), "ab");
}

TEST(DrawTextField, AClickOnADisabledFieldNotifies) {
    FieldFixture f("x");
    f.field->Send(kLDrawSetEnabled, 0);
    EXPECT_EQ(f.field->caretShown, 0);  // disabling takes the focus display away first
    f.Click(50, 20);
    // The click sends exactly one command, with the field's id and code 0, whereas clicks on an
    // enabled field send none.
    EXPECT_EQ(f.host.commands, (std::vector<std::pair<int, int>>{{30, 0}}));
}

TEST(DrawHistoryField, OffersMatchingEntriesAndTakesTheChosenOne) {
    PanelFixture f;
    LDrawHistoryField* field = f.panel->AddTextField(40, Box(10, 10, 300, 34));
    LDrawDropList* list = f.panel->AddDropList(-1, LDrawRect{});
    // The field reaches the list through this handle, so it has to be set before anything is
    // typed.
    f.panel->dropListHandle = list->handle;
    for (const char* entry : {"anna@example.com", "bob@example.com", "andy@example.com"})
        field->Send(kLDrawAddHistoryEntry, Param(entry));
    field->SetFocus(field->handle, true);
    f.Char('a');
    ASSERT_EQ(list->visible, 1);
    EXPECT_EQ(list->target, field->handle);
    int shown = 0;
    for (LDrawListItem* item = *list->items; item; item = item->next) ++shown;
    // Only the start of an entry counts: the entry beginning with "b" also has an "a" further in,
    // but is not offered.
    EXPECT_EQ(shown, 2);
    EXPECT_GE(list->rect.top, field->rect.bottom);

    f.Key(LDrawKeyCode(kLDrawKeyEscape));
    EXPECT_EQ(list->visible, 0);
    EXPECT_EQ(list->target, 0u);

    // Escape closes the list only until the next character; the text is now "an", which still
    // matches two entries.
    f.Char('n');
    ASSERT_EQ(list->visible, 1);
    // Selecting a row does not yet change the field. The button-up sent straight to the list takes
    // the choice, closes the list and puts the caret at the end of the 16 characters.
    list->Send(kLDrawSetSelectedIndex, 0);
    LDrawMessage up = LDrawMessage::MouseAt(kLDrawEventLButtonUp, 5, 5);
    list->OnEvent(up);
    EXPECT_EQ(field->ValueUtf8(), "anna@example.com");
    EXPECT_EQ(field->caretIndex, 16u);
    EXPECT_EQ(list->visible, 0);

    f.Char('x');
    EXPECT_EQ(list->visible, 0);  // nothing matches
}
