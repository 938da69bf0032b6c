/*
 * Exercises the multi-line text edit from typed keys, clicks and wheel events through to its text,
 * undo history, layout, selection, scrolling and painted pixels. The fixture places one edit on a
 * 400 x 300 panel, sets its text by message and replaces its clock; input mostly enters through
 * the panel, and notifications are read back from the fake host. Carets, lines and boxes count
 * bytes of UTF-8, so many expected numbers follow from character lengths. Two times are in play:
 * g_now decides how edits group into undo steps, while the fixture's clock runs timers such as the
 * caret's blinking and the repeat of a held arrow.
 */
#include "ui/drawn/LDrawTextEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "tests/graphics/PaintTestSupport.h"
#include "tests/ui/drawn/DrawnTestSupport.h"
#include "ui/drawn/LDrawControl.h"
#include "ui/drawn/LDrawKeys.h"
#include "ui/drawn/LDrawScrollBar.h"

using tessary::test::Box;
using tessary::test::Canvas;
using tessary::test::kCommand;
using tessary::test::PanelFixture;

namespace {

// Time in milliseconds as the edit sees it. It is shared by all tests here, so the fixture's
// constructor sets it back to 1000 to keep one test's time out of the next.
std::uint32_t g_now = 0;
std::uint32_t FakeNow() { return g_now; }

// Counts the content rectangles the edit asks to repaint.
class RecordingEdit : public LDrawTextEdit {
public:
    using LDrawTextEdit::LDrawTextEdit;
    // Records the rectangle and still passes it on, since other tests check what then reaches the
    // host. The rectangles are in content coordinates.
    void InvalidateOwnerRect(const LDrawRect& r) override {
        repainted.push_back(r);
        LDrawTextEdit::InvalidateOwnerRect(r);
    }
    std::vector<LDrawRect> repainted;
};

struct EditFixture : PanelFixture {
    explicit EditFixture(const char* text = "", LDrawRect box = Box(10, 10, 310, 210)) : PanelFixture(400, 300) {
        edit = panel->Adopt(new RecordingEdit(panel, 1100, box), box);
        edit->clock = &FakeNow;
        g_now = 1000;
        SetText(text);
    }
    void SetText(const std::string& text) {
        // The message carries a pointer to this LString and the size of the object, not the length
        // of the text, so the object has to live until the call returns.
        LString value(text.c_str());
        edit->SendPointer(kLDrawSetLongText, &value, sizeof value);
    }
    std::string Text() const { return std::string(edit->text.view()); }
    void Focus() { edit->SetFocus(edit->handle, true); }
    // Sends one character code per byte, so it suits ASCII only; a multi-byte character would
    // arrive as several separate characters. The unsigned type keeps high bytes from turning
    // negative.
    void Type(const std::string& text) {
        for (unsigned char c : text) Char(c);
    }
    RecordingEdit* edit = nullptr;
};

// The result includes the line's break, if it has one: lines cover the text without gaps, so a
// line's length counts its break too.
std::string LineText(LDrawTextEdit* edit, std::size_t index) {
    const LTextLine& line = edit->Lines()[index];
    return std::string(edit->text.view().substr(line.start, line.length));
}

}  // namespace

TEST(DrawTextEdit, QuickTypingUndoesAsOneStep) {
    EditFixture f;
    f.Focus();
    // The three characters arrive at 1000, 1100 and 1200, close enough together to join into one
    // undo step.
    for (char c : std::string("abc")) {
        f.Char(std::uint8_t(c));
        g_now += 100;
    }
    EXPECT_EQ(f.edit->history.Count(), 1u);
    g_now += 300;  // 301 ms after the last edit
    f.Type("d");
    EXPECT_EQ(f.edit->history.Count(), 2u);
    EXPECT_EQ(f.Text(), "abcd");

    EXPECT_TRUE(f.Key(kCommand | 'Z'));
    EXPECT_EQ(f.Text(), "abc");
    EXPECT_EQ(f.edit->caret, 3u);
    f.Key(kCommand | 'Z');
    EXPECT_EQ(f.Text(), "");
    f.Key(LDrawKeyCode(0x33, kLDrawModOption));  // Option-Delete undoes too: nothing left
    // Shift turns the undo key into redo. Both steps have been undone, so a single redo brings
    // back only the first one, "abc".
    f.Key(kCommand | (kLDrawModShift << 16) | 'Z');
    EXPECT_EQ(f.Text(), "abc");

    // Typing after an undo starts a new step even within 301 ms.
    f.Key(kCommand | 'Z');
    // The new edit discards the two undone steps, which leaves one step in the history and nothing
    // to redo.
    f.Type("x");
    EXPECT_EQ(f.edit->history.Count(), 1u);
    EXPECT_FALSE(f.edit->history.CanRedo());

    // Replacing the text leaves the history alone.
    f.SetText("replaced");
    EXPECT_EQ(f.edit->history.Count(), 1u);
    // Every typed character notifies the window.
    EXPECT_EQ(std::count(f.host.commands.begin(), f.host.commands.end(), std::pair<int, int>{1100, 0}), 10);
}

TEST(DrawTextEdit, KeysAtTheEdgesOfTextAndLines) {
    struct Case {
        const char* text;
        std::uint64_t caret;
        std::uint32_t key;
        std::uint64_t caretAfter;
        // Null means that the key must leave the text as it was.
        const char* textAfter;
    } cases[] = {
        {"abc", 0, LDrawKeyCode(kLDrawKeyDelete), 0, "abc"},              // Backspace at 0
        {"abc", 3, LDrawKeyCode(kLDrawKeyRight), 3, "abc"},               // Right at the end
        {"a\xE2\x82\xAC", 4, LDrawKeyCode(kLDrawKeyLeft), 1, nullptr},    // back over 3 bytes
        {"a\xE2\x82\xAC", 1, LDrawKeyCode(kLDrawKeyRight), 4, nullptr},
        {"a\xE2\x82\xAC", 4, LDrawKeyCode(kLDrawKeyDelete), 1, "a"},
        {"one\r\ntwo", 1, LDrawKeyCode(kLDrawKeyEnd), 3, nullptr},       // before the break
        {"one\ntwo", 6, LDrawKeyCode(kLDrawKeyHome), 4, nullptr},
        {"one\ntwo", 2, LDrawKeyCode(kLDrawKeyUp), 0, nullptr},          // first line: to the start
        {"one\ntwo", 5, LDrawKeyCode(kLDrawKeyDown), 7, nullptr},        // last line: to the end
        {"one\ntwo", 1, LDrawKeyCode(kLDrawKeyDown), 5, nullptr},
        {"hello world", 11, LDrawKeyCode(kLDrawKeyDelete, kLDrawModCommand), 6, "hello "},
        {"hello world", 6, LDrawKeyCode(kLDrawKeyDelete, kLDrawModCommand), 5, "helloworld"},
        {"hello world", 0, LDrawKeyCode(kLDrawKeyForwardDelete, kLDrawModCommand), 0, " world"},
        {"hello world", 3, LDrawKeyCode(kLDrawKeyLeft, kLDrawModCommand), 0, nullptr},
        {"hello world", 3, LDrawKeyCode(kLDrawKeyRight, kLDrawModCommand), 5, nullptr},
        {"ab", 1, LDrawKeyCode(kLDrawKeyReturn), 2, "a\nb"},
        {"ab", 1, LDrawKeyCode(kLDrawKeyTab), 2, "a\tb"},
    };
    // The carets are byte offsets, so Left from 4 passes the three bytes of the euro sign and
    // lands on 1. Down from 1 in "one\ntwo" gives 5, the second line's start at 4 plus column 1.
    // Command-Delete at 11 removes "world" but keeps the space before it; at 6, right after that
    // space, it removes just the space.
    for (const Case& c : cases) {
        EditFixture f(c.text);
        f.Focus();
        // With false the caret moves and the selection collapses onto it; with true the anchor
        // stays and the selection extends to the new caret.
        f.edit->SetCaret(c.caret, false);
        // The edit reports the key as handled even where nothing can change, such as Backspace at
        // 0.
        EXPECT_TRUE(f.Key(c.key)) << c.text << " " << std::hex << c.key;
        EXPECT_EQ(f.edit->caret, c.caretAfter) << c.text << " " << std::hex << c.key;
        EXPECT_EQ(f.Text(), c.textAfter ? c.textAfter : c.text) << std::hex << c.key;
    }
}

TEST(DrawTextEdit, UpAndDownKeepTheColumn) {
    EditFixture f("abcdefgh\nab\nabcdefgh");
    f.Focus();
    // The lines start at 0, 9 and 12. Down from column 6 stops at the short line's end, 9 + 2 =
    // 11, but the wanted column is remembered, so the next Down reaches 12 + 6 = 18.
    f.edit->SetCaret(6, false);
    f.Key(LDrawKeyCode(kLDrawKeyDown));
    EXPECT_EQ(f.edit->caret, 11u);  // the short line's end
    f.Key(LDrawKeyCode(kLDrawKeyDown));
    EXPECT_EQ(f.edit->caret, 18u);  // back in column 6
}

// A character typed above ASCII goes in as its UTF-8 bytes.
TEST(DrawTextEdit, TypedCharactersGoInAsUtf8) {
    EditFixture f;
    f.Focus();
    f.Char(0x00E9);
    f.Char(0x20AC);
    // The halves combine to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes in
    // UTF-8. With two bytes for the first character and three for the second, the text is 9 bytes
    // long.
    f.Char(0xD83D);  // an emoji arrives in two halves
    f.Char(0xDE00);
    EXPECT_EQ(f.Text(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(f.edit->caret, 9u);
    EXPECT_FALSE(f.Char(0x08));  // control characters type nothing
    EXPECT_FALSE(f.Char(kCommand | 'q'));
    EXPECT_EQ(f.edit->text.length, 9u);
}

// A new text keeps the caret, moved to the end of a shorter text and never
// inside a character; the scroll offsets come back into range.
TEST(DrawTextEdit, ReplacingTheTextKeepsCaretAndOffsetsInRange) {
    EditFixture f;
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "line " + std::to_string(i) + "\n";
    f.SetText(longText);
    f.Focus();
    f.edit->SetCaret(longText.size(), false);
    EXPECT_LT(f.edit->verticalOffset, 0);
    EXPECT_TRUE(f.edit->verticalBarShown);

    // The new text has 6 + 3 = 9 bytes, so the caret comes back from the old end to 9. The text
    // also fits the edit again, which takes away the bar and the offset.
    f.SetText("short \xE2\x82\xAC");
    EXPECT_EQ(f.edit->caret, 9u);
    EXPECT_EQ(f.edit->verticalOffset, 0);
    EXPECT_FALSE(f.edit->verticalBarShown);
    // Written straight to the field to get a position in the middle of a character. The euro sign
    // fills bytes 6 to 8 in the new text as well, so the caret has to step back to 6.
    f.edit->caret = 8;  // inside the euro sign
    f.SetText("short \xE2\x82\xAC!");
    EXPECT_EQ(f.edit->caret, 6u);
}

// A character wider than the whole edit still gets a line of its own: the
// layout always moves on.
TEST(DrawTextEdit, ANarrowEditPutsAtLeastOneCharacterOnEachLine) {
    // The edit is one pixel wide, so no character fits. A layout that waited for one to fit would
    // never advance.
    EditFixture f("", Box(10, 10, 11, 210));
    f.SetText("ab cd\n\xE2\x82\xAC");
    std::uint64_t covered = 0;
    for (const LTextLine& line : f.edit->Lines()) {
        // Each line has to start where the one before it ended, so no byte is skipped or laid out
        // twice.
        EXPECT_EQ(line.start, covered);
        covered += line.length;
        // Three bytes is the longest character in the text, the euro sign.
        for (const LTextBox& box : line.boxes) EXPECT_LE(box.length, 3u);
    }
    EXPECT_EQ(covered, f.edit->text.length);
    // There are five characters before the break and one after it. More lines are allowed, because
    // the test leaves open whether the break shares a line with the "d".
    EXPECT_GE(f.edit->Lines().size(), 6u);
}

TEST(DrawTextEdit, WordsWrapAtTheEditWidth) {
    EditFixture f("", Box(0, 0, 120, 200));
    f.SetText("alpha beta gamma delta epsilon");
    ASSERT_GT(f.edit->Lines().size(), 1u);
    for (std::size_t i = 0; i < f.edit->Lines().size(); ++i) {
        const LTextLine& line = f.edit->Lines()[i];
        EXPECT_LE(line.right, f.edit->LayoutWidth()) << LineText(f.edit, i);
        // Lines break between words.
        const std::string text = LineText(f.edit, i);
        // No word in the sample ends in "l", though three contain one, so a line ending in "l"
        // would have been cut inside a word.
        EXPECT_NE(text.back(), 'l');
    }
    // A word too long for a line is cut at character boundaries.
    f.SetText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
              "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    ASSERT_GT(f.edit->Lines().size(), 1u);
    // Each character here takes two bytes, so an odd start would mean that a line begins in the
    // middle of one.
    for (const LTextLine& line : f.edit->Lines()) EXPECT_EQ(line.start % 2, 0u);
}

TEST(DrawTextEdit, AClickRightOfALineEndingInABreakLandsBeforeTheBreak) {
    EditFixture f("first line\nsecond");
    const LTextLine& first = f.edit->Lines()[0];
    // "first line" fills bytes 0 to 9 and its break is byte 10. The answer must be 10, since 11
    // would put the caret at the start of the next line.
    EXPECT_EQ(f.edit->PointToOffset(first.right + 100, first.top + 2), 10u);
    // Points above and below the text.
    EXPECT_EQ(f.edit->PointToOffset(5, -50), 0u);
    // Below the last line the point counts as the end of the text: 10 + 1 + 6 = 17.
    EXPECT_EQ(f.edit->PointToOffset(500, 1000), 17u);
    // Through the panel: a click puts the caret, Shift-click extends, and
    // a double click selects the word.
    f.host.modifiers = 0;
    // Clicks are in panel coordinates, so the edit's origin of 10 is added to positions in its
    // content.
    f.Click(10 + 20, 10 + int(first.top) + 5);
    const std::uint64_t clicked = f.edit->caret;
    EXPECT_LE(clicked, 2u);
    EXPECT_EQ(f.panel->focusHandle, f.edit->handle);
    f.host.modifiers = kLDrawModShift;
    f.Click(10 + int(first.right) + 50, 10 + int(first.top) + 5);
    EXPECT_EQ(f.edit->SelectionStart(), clicked);
    EXPECT_EQ(f.edit->SelectionStop(), 10u);
    f.host.modifiers = 0;
    // "line" covers bytes 6 to 9, so offset 8 is inside it and the double click should select from
    // 6 to 10.
    const int inLine = int(f.edit->OffsetToPoint(8).left);  // in "line"
    f.panel->OnHostLButtonDblClk(10 + inLine, 10 + int(first.top) + 5);
    EXPECT_EQ(f.edit->SelectionStart(), 6u);
    EXPECT_EQ(f.edit->SelectionStop(), 10u);
    // No button-up follows the double click here, so it must not leave the mouse captured.
    EXPECT_FALSE(f.host.captured);
}

// Repaint requests of the caret and the selection are made in the edit's
// content and must land where the edit is on the panel, scrolled or not.
TEST(DrawTextEdit, RepaintRequestsLandWhereTheEditIs) {
    EditFixture f("", Box(50, 40, 350, 140));
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
    f.SetText(text);
    f.Focus();
    f.edit->SetCaret(f.edit->text.length, false);
    ASSERT_LT(f.edit->verticalOffset, 0);
    // Drops the requests made by setting the text and moving the caret, so that the last one left
    // comes from the blink.
    f.host.invalidated.clear();
    f.clock.Advance(530);  // the caret blinks off
    ASSERT_FALSE(f.host.invalidated.empty());
    const auto& r = f.host.invalidated.back();
    // The caret's rectangle is in content coordinates. Adding the edit's origin and the offset,
    // which is negative once scrolled, gives its place on the panel.
    const float caretOnPanelX = 50 + f.edit->caretRect.left + float(f.edit->horizontalOffset);
    const float caretOnPanelY = 40 + f.edit->caretRect.top + float(f.edit->verticalOffset);
    EXPECT_LE(r.x, caretOnPanelX);
    EXPECT_GE(r.x + r.width, caretOnPanelX + 1);
    EXPECT_LE(r.y, caretOnPanelY);
    EXPECT_GE(r.y + r.height, caretOnPanelY + 1);
    // The request must also stay within the edit, which spans 40 to 140 from top to bottom; two
    // pixels of slack are allowed at the lower edge.
    EXPECT_GE(r.y, 40);
    EXPECT_LE(r.y + r.height, 140 + 2);
}

TEST(DrawTextEdit, AnEmptyTextHasACaretOfOneLineHeight) {
    EditFixture f;
    f.Focus();
    // Measured while the text is still empty, then compared with a line that holds a real
    // character, so the caret does not change size at the first key.
    const float height = f.edit->caretRect.bottom - f.edit->caretRect.top;
    f.SetText("A");
    EXPECT_FLOAT_EQ(f.edit->Lines()[0].bottom - f.edit->Lines()[0].top, height);
    EXPECT_GT(height, 10);
}

// Only lines whose selection rectangle changed are repainted.
TEST(DrawTextEdit, ChangingTheSelectionRepaintsOnlyTheLinesThatChanged) {
    EditFixture f("one\ntwo\nthree\nfour\nfive");
    // The lines start at 0, 4, 8, 14 and 19. Selecting from 5 to 16 therefore touches "two",
    // "three" and "four", which gives three rectangles.
    f.edit->SetCaret(5, false);   // in "two"
    f.edit->SetCaret(16, true);   // in "four"
    ASSERT_EQ(f.edit->selectionRects.size(), 3u);
    f.edit->repainted.clear();
    // Finds a line by its top edge. A rectangle that matches no line gives -1, which would make
    // the comparison of the sets fail.
    const auto lineOf = [&](const LDrawRect& r) {
        for (std::size_t i = 0; i < f.edit->Lines().size(); ++i)
            if (f.edit->Lines()[i].top == r.top) return int(i);
        return -1;
    };
    // SetCaret moves only the caret's end, so the anchor is changed by hand and the rectangles are
    // then brought up to date explicitly. "two" loses its rectangle and that of "three" gets
    // shorter, while "four" is still selected from 14 to 16 and needs no repaint.
    f.edit->anchor = 10;  // now from "three"
    f.edit->UpdateSelectionRects();
    std::set<int> lines;
    for (const LDrawRect& r : f.edit->repainted) lines.insert(lineOf(r));
    EXPECT_EQ(lines, (std::set<int>{1, 2}));
    EXPECT_EQ(f.edit->selectionRects.size(), 2u);
}

TEST(DrawTextEdit, LosingTheFocusGreysTheSelectionAndHidesTheCaret) {
    EditFixture f("select all of this");
    f.Focus();
    EXPECT_TRUE(f.edit->caretVisible);
    f.Key(kCommand | 'A');
    // The fixture has also set a text by message, so this shows that a text set by the program
    // notifies nothing either.
    EXPECT_TRUE(f.host.commands.empty());  // Select All notifies nothing
    f.panel->SetFocus(0, false);
    EXPECT_FALSE(f.edit->caretVisible);
    EXPECT_EQ(f.edit->selectionColour, LDrawGrey(143));
    Canvas canvas(400, 300);
    f.panel->OnHostPaint(canvas.context);
    canvas.Finish();
    // The selection survives the loss of focus and only changes colour. The pixel checked is one
    // in from the rectangle's corner, moved by the edit's origin of 10.
    const LDrawRect& selected = f.edit->selectionRects.at(0).rect;
    EXPECT_EQ(QColor(canvas.image.pixel(10 + int(selected.left) + 1, 10 + int(selected.top) + 1)),
              QColor(143, 143, 143));
    f.edit->SetFocus(f.edit->handle, true);
    EXPECT_EQ(f.edit->selectionColour, LMakeRGBColor(30, 144, 255));
}

TEST(DrawTextEdit, CutCopyAndPasteGoThroughThePasteboard) {
    EditFixture f("copy this");
    f.Focus();
    f.edit->SetCaret(0, false);
    f.edit->SetCaret(4, true);
    f.Key(kCommand | 'C');
    EXPECT_EQ(f.host.clipboard, "copy");
    f.Key(kCommand | 'X');
    EXPECT_EQ(f.Text(), " this");
    f.edit->SetCaret(5, false);
    f.Key(kCommand | 'V');
    EXPECT_EQ(f.Text(), " thiscopy");
    EXPECT_EQ(f.host.commands.size(), 3u);
    std::uint8_t can = 0;
    f.edit->SendPointer(kLDrawCanPaste, &can, 1);
    EXPECT_EQ(can, 1);
}

TEST(DrawTextEdit, ThePlaceholderShowsOnlyWhileTheTextIsEmpty) {
    EditFixture f;
    const char* hint = "Type your message";
    f.edit->Send(kLDrawSetPlaceholder, reinterpret_cast<std::uintptr_t>(hint));
    f.host.invalidated.clear();
    // Setting the same hint again must not cause a repaint.
    f.edit->Send(kLDrawSetPlaceholder, reinterpret_cast<std::uintptr_t>(hint));
    EXPECT_TRUE(f.host.invalidated.empty());
    // Returns the darkest grey inside the edit, where 0 is black and 255 is white. The scan starts
    // two pixels in from the edit's corner at (10, 10).
    auto darkestIn = [&](const QImage& image) {
        int darkest = 255;
        for (int y = 12; y < 200; ++y)
            for (int x = 12; x < 280; ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    Canvas empty(400, 300);
    f.panel->OnHostPaint(empty.context);
    empty.Finish();
    const int placeholder = darkestIn(empty.image);
    // The hint has to be visible yet clearly lighter than real text, which goes below 60.
    EXPECT_GE(placeholder, 120);
    EXPECT_LT(placeholder, 200);
    f.SetText("Hello");
    Canvas typed(400, 300);
    f.panel->OnHostPaint(typed.context);
    typed.Finish();
    EXPECT_LT(darkestIn(typed.image), 60);
}

// Siblings painted after a text edit still get the whole dirty area.
TEST(DrawTextEdit, AnEditPaintedAfterAnotherStillPaintsItsText) {
    EditFixture f("left", Box(10, 10, 190, 100));
    auto* second = f.panel->AddTextEdit(1200, Box(200, 10, 390, 100));
    LString value("right");
    second->SendPointer(kLDrawSetLongText, &value, sizeof value);
    Canvas canvas(400, 300);
    f.panel->OnHostPaint(canvas.context);
    canvas.Finish();
    // The ranges 30 to 150 and 220 to 350 each lie within one edit. An edit whose text was clipped
    // away would leave its range light and fail.
    auto darkest = [&](int left, int right) {
        int value = 255;
        for (int y = 12; y < 50; ++y)
            for (int x = left; x < right; ++x) value = std::min(value, qGray(canvas.image.pixel(x, y)));
        return value;
    };
    EXPECT_LT(darkest(30, 150), 60);
    EXPECT_LT(darkest(220, 350), 60);
}

TEST(DrawTextEdit, TheWheelAndTheBarScrollTheTextWithinItsRange) {
    EditFixture f;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "row " + std::to_string(i) + "\n";
    f.SetText(text);
    ASSERT_TRUE(f.edit->verticalBarShown);
    // Wheel distances add to the offset one for one, and the result is held between the end of the
    // text and 0.
    f.panel->OnHostWheel(100, 100, -60);
    EXPECT_EQ(f.edit->verticalOffset, -60);
    f.panel->OnHostWheel(100, 100, 1000);
    EXPECT_EQ(f.edit->verticalOffset, 0);
    f.panel->OnHostWheel(100, 100, -100000);
    const int bottom = f.edit->verticalOffset;
    EXPECT_LT(bottom, -1000);

    // Dragging the thumb to the end gives the same offset; an arrow held at
    // the start leaves it at 0.
    f.edit->Send(kLDrawSetVerticalOffset, 0);
    LDrawScrollBar* bar = f.edit->verticalBar;
    const int x = 10 + int(bar->rect.left) + 10;
    const int grip = 10 + int(bar->thumb.top) + 5;
    f.Move(x, grip);
    f.panel->OnHostLButtonDown(x, grip);
    // The pointer goes far below the panel; the drag continues there and stops at the end of the
    // range.
    f.panel->OnHostMouseMove(x, 5000);
    f.panel->OnHostLButtonUp(x, 5000);
    EXPECT_EQ(f.edit->verticalOffset, bottom);
    f.edit->Send(kLDrawSetVerticalOffset, 0);
    // Two pixels below the edit's top is the bar's up arrow. It is held for a second so that its
    // repeats run too.
    f.panel->OnHostLButtonDown(x, 12);
    f.clock.Advance(1000);
    f.panel->OnHostLButtonUp(x, 12);
    EXPECT_EQ(f.edit->verticalOffset, 0);

    // A wheel event whose record has another size is refused.
    LDrawPoint point{50, 50, -40};
    // The size given is 8 bytes, less than the three-field record needs. Had the event been
    // accepted, the -40 would have moved the offset away from 0.
    LDrawMessage shortWheel = LDrawMessage::Pointer(kLDrawEventWheel, &point, 8);
    EXPECT_EQ(f.edit->OnEvent(shortWheel), kLDrawBadParameter);
    EXPECT_EQ(shortWheel.state, kLDrawStateWrongSize);
    EXPECT_EQ(f.edit->verticalOffset, 0);
}

// The layout brought up to date after each edit is the layout of the whole
// text made afresh.
TEST(DrawTextEdit, UpdatingTheLayoutAfterEditsMatchesLayingItOutAgain) {
    EditFixture f;
    auto* fresh = f.panel->AddTextEdit(1300, Box(10, 10, 310, 210));
    // The fixed seed makes each run take the same steps, so a failure can be repeated.
    std::mt19937 random(28);
    const std::vector<std::string> pieces = {"word", " ", "  ", "\n", "\r\n", "\t", "longerword", "\xC3\xA9t\xC3\xA9",
                                             "x", "supercalifragilisticexpialidocious", ".", "\xE2\x82\xAC"};
    std::string start;
    for (int i = 0; i < 300; ++i) start += pieces[random() % pieces.size()];
    f.SetText(start);
    f.Focus();
    // Lays the current text out from scratch in the second edit and compares lines, boxes and
    // runs. Positions are compared exactly, so even a small drift in the updated layout counts as
    // a difference.
    auto sameLayout = [&]() {
        LString value(f.edit->text.c_str());
        fresh->SendPointer(kLDrawSetLongText, &value, sizeof value);
        // The two edits may settle on different widths, and lines can be compared only when both
        // wrap at the same one.
        if (fresh->LayoutWidth() != f.edit->LayoutWidth()) fresh->Layout(f.edit->LayoutWidth());
        const auto& a = f.edit->Lines();
        const auto& b = fresh->Lines();
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].start != b[i].start || a[i].length != b[i].length || a[i].top != b[i].top ||
                a[i].boxes.size() != b[i].boxes.size())
                return false;
            for (std::size_t k = 0; k < a[i].boxes.size(); ++k) {
                const LTextBox& x = a[i].boxes[k];
                const LTextBox& y = b[i].boxes[k];
                if (x.offset != y.offset || x.length != y.length || x.left != y.left || x.right != y.right)
                    return false;
            }
        }
        std::vector<LTextRun> runs;
        LSplitTextRuns(f.edit->text.c_str(), f.edit->text.length, &runs);
        if (runs.size() != f.edit->Runs().size()) return false;
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (runs[i].start != f.edit->Runs()[i].start || runs[i].length != f.edit->Runs()[i].length) return false;
        return true;
    };
    for (int step = 0; step < 150; ++step) {
        const std::uint64_t length = f.edit->text.length;
        // The random position can be anything from 0 to the length, and may fall inside a
        // character, so it is moved to a character boundary before the text is changed.
        const std::uint64_t at = LTextCharBoundary(f.edit->text.c_str(), length, random() % (length + 1));
        if (random() % 3 == 0 && length > 0) {
            // The end is capped at the text's length: at 8 in a text of 10 bytes, adding 39 still
            // gives 10. It may equal the start, so deletions of nothing are tried as well.
            const std::uint64_t end =
                LTextCharBoundary(f.edit->text.c_str(), length, std::min<std::uint64_t>(length, at + random() % 40));
            f.edit->DeleteText(at, end - at);
        } else {
            const std::string& piece = pieces[random() % pieces.size()];
            f.edit->InsertText(at, piece.c_str(), piece.size());
        }
        // Checked after every step because each layout is built on the last one; the message then
        // names the first step that went wrong.
        ASSERT_TRUE(sameLayout()) << "after step " << step;
    }
}
