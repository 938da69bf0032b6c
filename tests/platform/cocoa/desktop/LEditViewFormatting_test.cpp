// Character and paragraph formatting of the rich edit view, its queries, and
// undo of formatting.
#include <QApplication>
#include <functional>
#include <QTextCursor>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "tests/support/qt/WindowTestKit.h"

using namespace tessary::test;

namespace {

// Each test starts with a rich view holding "abcdefgh", characters 0 to 7. Ranges are written as
// location and length, and a length of 0 addresses what is typed next, or the paragraph for
// paragraph values.
class Formatting : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window.callBase = false;
        CreateShown(window, 500, 400);
        LEditFlags flags;
        flags.richText = true;
        flags.verticalScroller = true;
        LEditViewCreate(&window, 100, flags, 10, 10, 300, 150);
        edit = LGetEditViewImpl(&window, 100);
        ASSERT_NE(edit, nullptr);
        edit->setText("abcdefgh");
    }

    RecordingWindow window;
    LCocoaEditViewImpl* edit = nullptr;
};

// Pairs a setter with its query, so that one test body can run the same steps over each of the
// character toggles.
struct Toggle {
    const char* name;
    std::function<void(LCocoaEditViewImpl*, bool, LTextRange)> set;
    std::function<bool(LCocoaEditViewImpl*, LTextRange)> get;
};

const Toggle kToggles[] = {
    {"bold", [](LCocoaEditViewImpl* e, bool on, LTextRange r) { e->setBold(on, r); },
     [](LCocoaEditViewImpl* e, LTextRange r) { return e->getBoldForRange(r); }},
    {"italic", [](LCocoaEditViewImpl* e, bool on, LTextRange r) { e->setItalic(on, r); },
     [](LCocoaEditViewImpl* e, LTextRange r) { return e->getItalicForRange(r); }},
    {"underline", [](LCocoaEditViewImpl* e, bool on, LTextRange r) { e->setUnderline(on, r); },
     [](LCocoaEditViewImpl* e, LTextRange r) { return e->getUnderlineForRange(r); }},
    {"strike-out", [](LCocoaEditViewImpl* e, bool on, LTextRange r) { e->setStrikeOut(on, r); },
     [](LCocoaEditViewImpl* e, LTextRange r) { return e->getStrikeOutForRange(r); }},
};

}  // namespace

TEST_F(Formatting, TogglesApplyToTheirRangeOrToWhatIsTypedNext) {
    for (const Toggle& t : kToggles) {
        // Gives the next toggle unformatted text and an empty undo history, so the undo steps
        // counted below are its own.
        edit->setText("abcdefgh");
        t.set(edit, true, {2, 3});
        EXPECT_TRUE(t.get(edit, {2, 3})) << t.name;
        EXPECT_TRUE(t.get(edit, {3, 1})) << t.name;
        EXPECT_FALSE(t.get(edit, {1, 3})) << t.name << ": only partly";
        EXPECT_FALSE(t.get(edit, {0, 2})) << t.name;
        EXPECT_FALSE(t.get(edit, {6, 5})) << t.name << ": a range past the end";
        // The range would end at 11 in a text of 8. It's refused as a whole, not cut down to the
        // two characters that exist.
        t.set(edit, true, {6, 5});
        EXPECT_FALSE(t.get(edit, {6, 2})) << t.name << ": a range past the end changes nothing";

        // The typing attributes: nothing recorded for undo.
        EXPECT_FALSE(t.get(edit, {0, 0})) << t.name;
        t.set(edit, true, {0, 0});
        EXPECT_TRUE(t.get(edit, {0, 0})) << t.name;
        QTextCursor end = edit->textCursor();
        end.movePosition(QTextCursor::End);
        edit->setTextCursor(end);
        // Set again because a moved caret takes its typing attributes from the text around it,
        // which drops those set before the move.
        t.set(edit, true, {0, 0});
        QTest::keyClicks(edit, "Z");
        EXPECT_TRUE(t.get(edit, {8, 1})) << t.name << ": typed with the typing attributes";

        // Two undos reach back past the range, which shows that neither the typing attributes nor
        // the refused range left a step in between.
        edit->undo();  // the typed Z
        edit->undo();  // the range
        EXPECT_FALSE(t.get(edit, {2, 3})) << t.name;
        edit->redo();
        EXPECT_TRUE(t.get(edit, {2, 3})) << t.name;
    }
}

TEST_F(Formatting, UndoGivesBackTheFormatsEachRunHadBefore) {
    edit->setBold(true, {0, 2});
    edit->setFontSize(20, {1, 2});
    // Covers two bold characters and two that aren't, so the undo can't just switch bold off over
    // the range; it has to restore 0 and 1 as bold and 2 and 3 as not.
    edit->setBold(true, {0, 4});  // the first half was bold already
    EXPECT_TRUE(edit->getBoldForRange({0, 4}));
    edit->undo();
    EXPECT_TRUE(edit->getBoldForRange({0, 2}));
    EXPECT_FALSE(edit->getBoldForRange({2, 2}));
    EXPECT_EQ(edit->getFontSizeForRange({2, 1}), 20);
    edit->undo();
    // 13 is the size the text had before; the bold from the first step stays, as only the size was
    // undone.
    EXPECT_EQ(edit->getFontSizeForRange({1, 1}), 13);
    EXPECT_TRUE(edit->getBoldForRange({1, 1}));
    edit->redo();
    edit->redo();
    EXPECT_TRUE(edit->getBoldForRange({0, 4}));
    EXPECT_EQ(edit->getFontSizeForRange({2, 1}), 20);
}

TEST_F(Formatting, UnderlineCountsOnlyWhenItCoversTheWholeRangeInOneStyle) {
    edit->setUnderline(true, {0, 5});
    EXPECT_TRUE(edit->getUnderlineForRange({1, 3})) << "the underline goes on past the range";
    // Characters 3 and 4 are underlined, 5 and 6 aren't.
    EXPECT_FALSE(edit->getUnderlineForRange({3, 4}));
    // Puts a wave under character 2 through the document itself, so all five characters stay
    // underlined but no longer in one style.
    QTextCursor cursor(edit->document());
    cursor.setPosition(2);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat wave;
    wave.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    cursor.mergeCharFormat(wave);
    EXPECT_FALSE(edit->getUnderlineForRange({0, 5})) << "two styles";
}

TEST_F(Formatting, ColoursFamiliesAndSizes) {
    edit->setFontColor(QColor(200, 0, 0), {0, 3});
    EXPECT_EQ(edit->getFontColorForRange({1, 1}), QColor(200, 0, 0));
    EXPECT_EQ(edit->getFontColorForRange({5, 1}), QColor(Qt::black)) << "black when none";

    // No colour is black, text and underline alike; a text change is
    // reported unless the text was black already.
    LViewSetCommandId(LNativeViewOf(edit), 3300, &kLTextChangedCommandKey);
    window.commands.clear();
    edit->setFontColor(QColor(), {0, 3});
    EXPECT_EQ(edit->getFontColorForRange({0, 3}), QColor(Qt::black));
    QTextCursor cursor(edit->document());
    // A cursor reports the format of the character before it, so position 2 reads character 1,
    // inside the coloured range.
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().underlineColor(), QColor(Qt::black));
    // Text and underline colour change together but are reported once.
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{3300});
    window.commands.clear();
    edit->setFontColor(QColor(), {0, 3});
    EXPECT_TRUE(window.commands.empty());

    edit->setBackColor(QColor(255, 255, 0), {2, 4});
    EXPECT_EQ(edit->getBackColorForRange({3, 1}), QColor(255, 255, 0));
    // Clears characters 2 and 3 only. No background is answered with an invalid colour, where a
    // missing text colour is answered with black.
    edit->setBackColor(QColor(), {2, 2});
    EXPECT_FALSE(edit->getBackColorForRange({2, 1}).isValid());
    EXPECT_EQ(edit->getBackColorForRange({4, 1}), QColor(255, 255, 0));

    // Filled beforehand so that a query that fails can be seen to empty the buffer.
    char family[kLShortStringSize] = "stale";
    ASSERT_TRUE(edit->getFontForRange({0, 8}, family));
    EXPECT_STREQ(family, "DejaVu Sans");
    edit->setFont("DejaVu Serif", {4, 2});
    // Character 3 is still in the first family and 4 is in the new one, so there's no single
    // answer.
    EXPECT_FALSE(edit->getFontForRange({3, 2}, family));
    EXPECT_STREQ(family, "") << "emptied first";
    ASSERT_TRUE(edit->getFontForRange({4, 2}, family));
    EXPECT_STREQ(family, "DejaVu Serif");
    EXPECT_FALSE(edit->getFontForRange({7, 5}, family));

    edit->setFontSize(18.4, {0, 1});
    // Sizes are answered in whole points: 18.4 reads as 18.
    EXPECT_EQ(edit->getFontSizeForRange({0, 1}), 18);
    EXPECT_EQ(edit->getFontSizeForRange({0, 0}), 13) << "the typing font";

    // A location at or past the end reads the typing attributes.
    edit->setFontColor(QColor(0, 0, 200), {0, 0});
    EXPECT_EQ(edit->getFontColorForRange({8, 1}), QColor(0, 0, 200));
    EXPECT_EQ(edit->getFontColorForRange({1000, 3}), QColor(0, 0, 200));
    EXPECT_EQ(edit->getFontSizeForRange({1000, 3}), 13);
    EXPECT_FALSE(edit->getBackColorForRange({1000, 3}).isValid());
}

TEST_F(Formatting, ParagraphsTakeTheirValuesWithUndo) {
    edit->setText("one\ntwo\nthree");
    // This is -1 in an unsigned value: the paragraph has no alignment set. Once -1 has been set,
    // the query answers 0 instead.
    EXPECT_EQ(edit->getAlignmentX({0, 0}), 0xFFFFFFFFu) << "no alignment of its own";
    edit->setAlignmentX(-1, {0, 0});
    EXPECT_EQ(edit->getAlignmentX({1, 0}), 0u);
    // "two" starts at 4 and "three" at 8, so characters 5 to 8 reach just the first letter of
    // "three", and that is enough to align the whole paragraph.
    edit->setAlignmentX(2, {5, 4});  // touches "two" and "three"
    EXPECT_EQ(edit->getAlignmentX({4, 0}), 2u);
    EXPECT_EQ(edit->getAlignmentX({9, 1}), 2u);
    EXPECT_EQ(edit->getAlignmentX({0, 1}), 0u);
    edit->setAlignmentX(1, {9, 0});
    EXPECT_EQ(edit->getAlignmentX({8, 0}), 1u);

    edit->setFirstLineHeadIndent(24, {0, 0});
    edit->setParagraphSpaceBefore(6, {4, 0});
    edit->setParagraphSpaceAfter(9, {4, 0});
    EXPECT_EQ(edit->getFirstLineHeadIndent({2, 0}), 24);
    EXPECT_EQ(edit->getParagraphSpaceBefore({4, 0}), 6);
    EXPECT_EQ(edit->getParagraphSpaceAfter({5, 1}), 9);
    // Changing one value keeps the others of every paragraph touched.
    edit->setAlignmentX(1, {0, 6});
    EXPECT_EQ(edit->getFirstLineHeadIndent({0, 0}), 24);
    EXPECT_EQ(edit->getParagraphSpaceBefore({4, 0}), 6);
    EXPECT_EQ(edit->getFirstLineHeadIndent({4, 0}), 0);

    edit->undo();
    // One undo gives the two paragraphs back their different alignments, 0 and 2.
    EXPECT_EQ(edit->getAlignmentX({0, 0}), 0u);
    EXPECT_EQ(edit->getAlignmentX({4, 0}), 2u);
    // Takes back the space after, the last change before the alignment.
    edit->undo();
    EXPECT_EQ(edit->getParagraphSpaceAfter({5, 1}), 0);
    edit->redo();
    EXPECT_EQ(edit->getParagraphSpaceAfter({5, 1}), 9);

    // An empty paragraph range: nothing happens and every answer is 0.
    edit->setText("");
    edit->setAlignmentX(2, {0, 0});
    edit->setFirstLineHeadIndent(5, {0, 0});
    EXPECT_EQ(edit->getAlignmentX({0, 0}), 0u);
    EXPECT_EQ(edit->getFirstLineHeadIndent({0, 0}), 0);
    // The setters on the empty text left no step behind that would undo nothing.
    EXPECT_FALSE(edit->undoManager().CanUndo());
}

TEST_F(Formatting, TheSelectionHasOneSetOfPropertiesOrNot) {
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    EXPECT_TRUE(edit->isSelectionSameCharProperties());
    // Characters 3 and 4 become italic while the selection holds 1 to 3, so only its last
    // character differs.
    edit->setItalic(true, {3, 2});
    EXPECT_FALSE(edit->isSelectionSameCharProperties());
}
