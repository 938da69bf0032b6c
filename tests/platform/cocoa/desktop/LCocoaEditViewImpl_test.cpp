// The rich edit view: filters, commands, selection, lines, text in and out,
// and its own undo history of text changes.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include "foundation/text/LRtf.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/WindowTestKit.h"

using namespace tessary::test;

namespace {

// Besides finding the view again, this id is the command the window gets for a text change or an
// action that has no command id of its own.
constexpr std::int32_t kEditId = 100;

// Holds a shown, active window, a second control to move the focus to, and helpers that drive the
// view as a user would. The window's recorded commands are shared state, so a test clears them
// just before the step it wants to judge.
class EditView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window.callBase = false;
        CreateShown(window, 500, 400);
        // Qt gives the keyboard focus only inside the active window; without this the waits for
        // hasFocus() would time out.
        QApplication::setActiveWindow(ViewOf(window)->window());
        other = new TestControl(ViewOf(window), 7);
        other->setFocusPolicy(Qt::StrongFocus);
        // Lies outside the rectangle 10, 10, 300, 150 that Make gives the view, so clicks on the
        // text can't land on this control.
        other->setGeometry(400, 300, 20, 20);
    }

    // Returns a view that has the focus and an empty command record: the commands are cleared
    // last, because taking the focus can send some itself. The view is looked up by kEditId, so a
    // test that calls this again first deletes the control made before.
    LCocoaEditViewImpl* Make(const LEditFlags& flags) {
        LEditViewCreate(&window, kEditId, flags, 10, 10, 300, 150);
        LCocoaEditViewImpl* edit = LGetEditViewImpl(&window, kEditId);
        EXPECT_NE(edit, nullptr);
        edit->setFocus();
        EXPECT_TRUE(WaitFor([edit] { return edit->hasFocus(); }));
        window.commands.clear();
        return edit;
    }

    // Reads through getTextLong, which hands out the whole text; getText cuts it to the size of a
    // short string buffer.
    static std::string Text(LCocoaEditViewImpl* edit) {
        LString text;
        edit->getTextLong(&text);
        return std::string(text.view());
    }

    // The anchor goes to start and the caret to end; equal numbers leave a bare caret and no
    // selection.
    static void Select(LCocoaEditViewImpl* edit, int start, int end) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }

    // Replaces what the application clipboard holds, then calls the paste slot by name, so the
    // text takes the same way in as a user's paste.
    static void Paste(LCocoaEditViewImpl* edit, const QString& text) {
        QApplication::clipboard()->setText(text);
        QMetaObject::invokeMethod(edit, "paste");
    }

    RecordingWindow window;
    TestControl* other = nullptr;
};

// Lets a test name just the flags it cares about. The scroller is switched on before the callback
// runs, so a callback could still switch it off.
LEditFlags Flags(void (*set)(LEditFlags&)) {
    LEditFlags flags;
    flags.verticalScroller = true;
    set(flags);
    return flags;
}

}  // namespace

// Tab into the view, from the control before it, then typing: the keys land
// in the text; the view given the focus as a whole passes it on the same way.
TEST_F(EditView, TabIntoTheViewGivesTheKeysToItsText) {
    // The control before it in the tab order: made just before it.
    auto* before = new QLineEdit(ViewOf(window));
    before->setGeometry(10, 200, 100, 20);
    before->show();
    // Made directly and not through Make, which would give the view the focus and leave the Tab
    // key nothing to prove.
    LEditViewCreate(&window, kEditId, LEditFlags{}, 10, 10, 300, 150);
    LCocoaEditViewImpl* edit = LGetEditViewImpl(&window, kEditId);
    ASSERT_NE(edit, nullptr);
    edit->setText("");
    before->setFocus();
    ASSERT_TRUE(WaitFor([before] { return before->hasFocus(); }));
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([edit] { return edit->hasFocus(); }))
        << "focus went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    // Sent to whichever widget has the focus, not to the view itself, so the text arrives only if
    // the focus really moved.
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    EXPECT_EQ(Text(edit), "typed");
    // The whole control, given the focus by the window, gives it to its text.
    before->setFocus();
    LWindowMakeFirstResponder(&window, LFindControlView(window.view, kEditId));
    EXPECT_TRUE(WaitFor([edit] { return edit->hasFocus(); }));
}

TEST_F(EditView, FiltersChangeWhatIsTypedAndPastedAndNothingElse) {
    // The text is the filtered typing followed by the filtered paste: for digits, "a1b2" leaves 12
    // and "ab34cd" leaves 34, together 1234. On a single line a typed return or tab adds nothing,
    // while a pasted line feed becomes a blank. The upper-case row turns U+00FF into U+0178, so
    // the change of case reaches beyond Latin-1. Its literals are split so that the 9 isn't read
    // as part of the hex escape.
    struct Case {
        const char* name;
        LEditFlags flags;
        const char* typed;
        QString pasted;
        std::string text;
    } cases[] = {
        {"upper", Flags([](LEditFlags& f) { f.upperCase = true; }), "aB1-", "x\xC3\xBF" "9", "AB1-X\xC5\xB8" "9"},
        {"lower", Flags([](LEditFlags& f) { f.lowerCase = true; }), "aB1", "XY", "ab1xy"},
        {"digits", Flags([](LEditFlags& f) { f.digitsOnly = true; }), "a1b2", "ab34cd", "1234"},
        {"single line", Flags([](LEditFlags& f) { f.singleLine = true; }), "a\rb\tc", "p\nq", "abcp q"},
        {"none", Flags([](LEditFlags&) {}), "a\rb", "C", "a\nbC"},
    };
    for (const Case& c : cases) {
        LCocoaEditViewImpl* edit = Make(c.flags);
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        Paste(edit, c.pasted);
        EXPECT_EQ(Text(edit), c.text) << c.name;
        // Takes away the whole control, scroller included, so that the next Make finds its own
        // view under the same id.
        delete LQtWidget(LFindControlView(window.view, kEditId));
    }

    // Letters offered to a digits-only view change nothing, not even the
    // selection they would have replaced.
    LCocoaEditViewImpl* digits = Make(Flags([](LEditFlags& f) { f.digitsOnly = true; }));
    digits->setText("12");
    digits->selectAll();
    QTest::keyClicks(digits, "x");
    Paste(digits, "abc");
    EXPECT_EQ(Text(digits), "12");

    // setText on a single line turns line feeds into blanks.
    delete LQtWidget(LFindControlView(window.view, kEditId));
    LCocoaEditViewImpl* line = Make(Flags([](LEditFlags& f) { f.singleLine = true; }));
    line->setText("x\ny\n");
    // The line feed at the end becomes a blank too and isn't trimmed: four characters go in and
    // four come out.
    EXPECT_EQ(Text(line), "x y ");
}

TEST_F(EditView, TheMaximumLengthRefusesChangesAndSendsTheLimitCommand) {
    LCocoaEditViewImpl* line = Make(Flags([](LEditFlags& f) { f.singleLine = true; }));
    LViewSetCommandId(LNativeViewOf(line), 3200, &kLLengthLimitCommandKey);
    // One character short of the most a single line takes, so the first key below still fits and
    // the next two don't.
    line->setText(std::string(32765, 'x').c_str());
    window.commands.clear();
    QTest::keyClicks(line, "yzw");
    EXPECT_EQ(Text(line).size(), 32766u) << "one more fits, then the limit";
    // The accepted y reports a text change under the control's own id, as no id was set for that;
    // the refused z and w each send the limit command.
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{kEditId, 3200, 3200}));

    delete LQtWidget(LFindControlView(window.view, kEditId));
    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags&) {}));
    // The text stays one below the number given: with 5, the keys a to d are taken and e, f and g
    // are refused. A paste meets the same limit.
    edit->setMaximumTextLength(5);
    QTest::keyClicks(edit, "abcdefg");
    EXPECT_EQ(Text(edit), "abcd");
    Paste(edit, "z");
    EXPECT_EQ(Text(edit), "abcd");
}

TEST_F(EditView, TextChangesReachTheWindowAsCommands) {
    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags&) {}));
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(window.commands, (std::vector<RecordingWindow::Command>{{kEditId, 0}})) << "the control id by default";
    EXPECT_TRUE(edit->isTextChanged());
    edit->setTextChanged(false);

    // From here a text change sends this id in place of the control's id.
    LViewSetCommandId(LNativeViewOf(edit), 3300, &kLTextChangedCommandKey);
    window.commands.clear();
    edit->setText("set");
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{3300});

    // A setter while another view has the focus: reported by rich views only.
    other->setFocus();
    ASSERT_TRUE(WaitFor([&] { return other->hasFocus(); }));
    window.commands.clear();
    // Cleared so that the check below shows the setter leaves the flag alone when it reports
    // nothing.
    edit->setTextChanged(false);
    edit->setText("quiet");
    EXPECT_TRUE(window.commands.empty());
    EXPECT_FALSE(edit->isTextChanged());

    LEditFlags richFlags;
    richFlags.richText = true;
    // This view isn't given the focus at any point, and still its setter is reported, under its
    // own id 101.
    LEditViewCreate(&window, 101, richFlags, 10, 200, 300, 100);
    LCocoaEditViewImpl* rich = LGetEditViewImpl(&window, 101);
    window.commands.clear();
    rich->setText("loud");
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{101});
}

TEST_F(EditView, FocusClicksAndRightClicksSendTheirCommands) {
    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags&) {}));
    LNativeView* view = LNativeViewOf(edit);
    LViewSetCommandId(view, 1, &kLFocusCommandKey);
    LViewSetCommandId(view, 2, &kLFocusLostCommandKey);
    LViewSetCommandId(view, 3, &kLClickCommandKey);
    LViewSetCommandId(view, 4, &kLDoubleClickCommandKey);
    LViewSetCommandId(view, 5, &kLRightClickCommandKey);
    edit->setText("some words here");
    window.commands.clear();

    // Leaving the view sends 2 and coming back sends 1, in that order and with nothing in between.
    other->setFocus();
    edit->setFocus();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{2, 1}));

    window.commands.clear();
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    // The click command can't go out at once, since a second click may still turn it into a double
    // click; hence the wait.
    ASSERT_TRUE(WaitFor([&] { return !window.commands.empty(); }));
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{3}) << "once the double-click time has passed";

    window.commands.clear();
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    // Waits 50 ms longer than the double-click time, so that a late click command would be on
    // record by now.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{4}) << "a double click sends no click";

    // A right click and a Control-click (Meta here) send the right-click
    // command instead of showing the menu.
    window.commands.clear();
    // Qt widgets learn of a right click through a context menu event, so one is built and sent
    // straight to the viewport.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 8), edit->viewport()->mapToGlobal(QPoint(20, 8)));
    QApplication::sendEvent(edit->viewport(), &menu);
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::MetaModifier, QPoint(20, 8));
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{5, 5}));
}

TEST_F(EditView, TheSelectionComesBackWithTheFocus) {
    // With the first two ranges equal at {3, 2}, a caret at 4, or at 5, the very end, gives the
    // range back. A caret at 6 lies past the end, 3 + 2 = 5, and stands as it is.
    EXPECT_EQ(LEditKeepSelection({3, 2}, {3, 2}, {4, 0}), (LTextRange{3, 2}));
    EXPECT_EQ(LEditKeepSelection({3, 2}, {3, 2}, {5, 0}), (LTextRange{3, 2}));
    EXPECT_EQ(LEditKeepSelection({3, 2}, {3, 2}, {6, 0}), (LTextRange{6, 0}));
    // The first two ranges differ, so the caret stands although 4 lies inside the first one.
    EXPECT_EQ(LEditKeepSelection({3, 2}, {1, 1}, {4, 0}), (LTextRange{4, 0}));
    EXPECT_EQ(LEditKeepSelection({4, 0}, {4, 0}, {4, 0}), (LTextRange{4, 0}));
    // The first and third ranges are equal here, and the second is what comes back.
    EXPECT_EQ(LEditKeepSelection({4, 0}, {1, 2}, {4, 0}), (LTextRange{1, 2}));

    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags&) {}));
    edit->setText("abcdefgh");
    Select(edit, 3, 6);
    other->setFocus();
    Select(edit, 7, 7);  // moved while the view has no focus
    edit->setFocus();
    // Positions 3 to 6 make location 3 and length 3; the move to 7 made without the focus is
    // dropped.
    EXPECT_EQ(edit->getSelectionRange(), (LTextRange{3, 3}));
}

TEST_F(EditView, SelectionRangesAndLinesCountCharactersAsTheTextHasThem) {
    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags&) {}));
    // A bare caret is reported as the one character before it: at 4 that is {3, 1}. At the start
    // there is none before it, so the first character is given, and an empty text gives {0, 0}.
    struct Selection {
        const char* text;
        int start, end;
        LTextRange range;
    } selections[] = {
        {"abcdef", 4, 4, {3, 1}}, {"abcdef", 0, 0, {0, 1}}, {"", 0, 0, {0, 0}}, {"abcdef", 1, 3, {1, 2}},
    };
    for (const Selection& s : selections) {
        edit->setText(s.text);
        Select(edit, s.start, s.end);
        EXPECT_EQ(edit->getSelectionRange(), s.range) << s.text << " " << s.start;
    }

    edit->setText("ab\ncd");
    EXPECT_EQ(edit->getNumberOfLinesBasedOnLineBreaks(), 2u);
    EXPECT_EQ(edit->getCharIndexOfLine(1), 3u);
    EXPECT_EQ(edit->getCharIndexOfLine(5), 0u);
    // The argument is a character index, not a line number: 0 lies in "ab" and its line feed,
    // length 3, and 4 lies in "cd", length 2.
    EXPECT_EQ(edit->getLineLength(0), 3u);
    EXPECT_EQ(edit->getLineLength(4), 2u);
    EXPECT_EQ(edit->getLineFromCharIndex(4), 1u);
    EXPECT_EQ(edit->getLineFromCharIndex(9), 0u);
    edit->setText("ab\n");
    // A line feed at the end closes its line and doesn't open another one; an empty text has no
    // line at all.
    EXPECT_EQ(edit->getNumberOfLinesBasedOnLineBreaks(), 1u);
    edit->setText("");
    EXPECT_EQ(edit->getNumberOfLinesBasedOnLineBreaks(), 0u);
    EXPECT_EQ(edit->getNumberOfLinesWrappedText(), 0u);
    EXPECT_EQ(edit->getCharIndexOfLine(0), 0u);
    // Two words of 200 letters with one blank between them: breaking at the blank alone would give
    // two lines, so more than two means the words themselves are broken.
    edit->setText(std::string(400, 'w').insert(200, " ").c_str());
    EXPECT_GT(edit->getNumberOfLinesWrappedText(), 2u) << "a long line wraps in a 300-point view";
    EXPECT_EQ(edit->getNumberOfLinesBasedOnLineBreaks(), 1u);
}

TEST_F(EditView, TextGoesInAndOutAsUtf8NumbersFilesAndRtf) {
    ScopedTempDir root;
    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags&) {}));

    // The length is passed because the bytes hold a zero, which would otherwise end the string
    // after the b. The literal is split so that the b isn't taken as a hex digit.
    ASSERT_TRUE(WriteFile(root / "bad.txt", std::string("a\xFF" "b\0c", 5)));
    edit->setTextFromFile((root / "bad.txt").c_str());
    EXPECT_EQ(Text(edit), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c") << "replacement characters, never raw bytes";
    // A file that can't be read empties the view instead of leaving the text from before.
    edit->setTextFromFile((root / "missing.txt").c_str());
    EXPECT_EQ(Text(edit), "");
    ASSERT_TRUE(WriteFile(root / "not.rtf", "plain"));
    edit->setText("kept");
    edit->setRTFText("plain", 5);
    EXPECT_EQ(Text(edit), "kept") << "bytes that are no RTF change nothing";
    // Unlike setRTFText, which leaves the text alone, loading a file that holds no RTF empties the
    // view.
    edit->setRTFTextFromFile((root / "not.rtf").c_str());
    EXPECT_EQ(Text(edit), "");

    std::string accents;
    // 2100 characters of two bytes are 4200 bytes. The 4094 that come back are 2047 whole
    // characters.
    for (int i = 0; i < 2100; ++i) accents += "\xC3\xA9";
    edit->setText(accents.c_str());
    char buffer[kLShortStringSize];
    edit->getText(buffer);
    EXPECT_EQ(std::string(buffer).size(), 4094u) << "cut at a character boundary";

    // Leading blanks and a sign are accepted and reading stops at the first other character.
    // Without digits the answer is 0, and a number too big for an int gives 0 too, not the largest
    // int.
    struct Number {
        const char* text;
        int value;
    } numbers[] = {{" -42abc", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"99999999999", 0}};
    for (const Number& n : numbers) {
        edit->setText(n.text);
        EXPECT_EQ(edit->getInt(), n.value) << n.text;
    }
    edit->setInt(-15);
    EXPECT_EQ(Text(edit), "-15");

    // RTF in and out: what was read is what is written.
    const std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil DejaVu Sans;\\f1\\fnil DejaVu Serif;}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\pard\\qc\\f0\\fs26 plain \\b bold\\b0  {\\f1\\fs40\\cf1\\ul big}\\par\\pard\\fi240 second}";
    // RTF counts font sizes in half points and indents in twentieths of a point, so fs26 is 13
    // points, fs40 is 20 and fi240 is 12. In the text "bold" starts at 6, "big" at 11 and "second"
    // at 15.
    edit->setRTFText(rtf.data(), rtf.size());
    EXPECT_EQ(Text(edit), "plain bold big\nsecond");
    EXPECT_TRUE(edit->getBoldForRange({6, 4}));
    EXPECT_FALSE(edit->getBoldForRange({0, 6}));
    char family[kLShortStringSize];
    ASSERT_TRUE(edit->getFontForRange({11, 3}, family));
    EXPECT_STREQ(family, "DejaVu Serif");
    EXPECT_EQ(edit->getFontSizeForRange({11, 3}), 20);
    EXPECT_EQ(edit->getFontColorForRange({11, 3}), QColor(255, 0, 0));
    EXPECT_EQ(edit->getAlignmentX({0, 0}), 1u);
    EXPECT_EQ(edit->getFirstLineHeadIndent({16, 1}), 12);

    LString out;
    edit->getRTFTextLong(&out);
    // Both sides are parsed and the documents compared, as the same content can be written as RTF
    // in more than one way.
    LRichDocument written, read;
    ASSERT_TRUE(LRtfRead(out.c_str(), out.length, &written));
    ASSERT_TRUE(LRtfRead(rtf.data(), rtf.size(), &read));
    EXPECT_EQ(written, read);
}

TEST_F(EditView, UndoAndRedoWalkBackAndForthThroughEveryKindOfChange) {
    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags& f) { f.upperCase = true; }));
    // Each row is the text after one more change.
    std::vector<std::string> texts = {""};
    QTest::keyClicks(edit, "abc");  // typing joins into one change
    texts.push_back(Text(edit));
    // Moving the caret ends the run of typing, so the x becomes a change of its own.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, "x");  // filtered typing at another place
    texts.push_back(Text(edit));
    // Selects "AB" in "XABC", so the paste both removes and inserts, and a single undo has to
    // reverse the two together.
    Select(edit, 1, 3);
    Paste(edit, "pasted");
    texts.push_back(Text(edit));
    QTest::keyClick(edit, Qt::Key_Backspace);
    texts.push_back(Text(edit));
    // Leaves the text as it is, which is why the last two rows are equal, but it still takes one
    // undo step.
    edit->setBold(true, {0, 3});
    texts.push_back(Text(edit));
    EXPECT_EQ(texts, (std::vector<std::string>{"", "ABC", "XABC", "XPASTEDC", "XPASTEC", "XPASTEC"}));

    for (std::size_t i = texts.size() - 1; i > 0; --i) {
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Text(edit), texts[i - 1]) << "undo to step " << i - 1;
    }
    // Five undos have used up the five changes; had "abc" been kept as three, some would remain
    // here.
    EXPECT_FALSE(edit->undoManager().CanUndo());
    for (std::size_t i = 1; i < texts.size(); ++i) {
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Text(edit), texts[i]) << "redo to step " << i;
    }
    // The text alone can't show that the last redo worked, so the bold is asked for.
    EXPECT_TRUE(edit->getBoldForRange({0, 3}));

    // Setting the whole text starts a new history.
    edit->setText("fresh");
    EXPECT_FALSE(edit->undoManager().CanUndo());
}

TEST_F(EditView, DisabledViewsRefuseEditsAndShowTheirColours) {
    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags&) {}));
    edit->enableDarkTheme(true);
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), QColor(48, 48, 48));
    edit->setEnabled(false);
    // The disabled look has its own text colour in the palette, so enabling the view again brings
    // the white back.
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Text), QColor(160, 160, 160));
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(Text(edit), "");
    edit->setEnabled(true);
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), QColor(255, 255, 255));

    // The prompt shows in light grey while the view is empty.
    edit->enableDarkTheme(false);
    edit->setPrompt("Type a message");
    // Without the focus no caret is drawn into the picture.
    edit->clearFocus();
    const QImage image = edit->viewport()->grab().toImage();
    bool grey = false;
    // Searches the top left corner, where the first line stands, for one pixel of equal red, green
    // and blue between 165 and 200; a white field at 255 doesn't count.
    for (int y = 0; y < 24 && !grey; ++y) {
        for (int x = 0; x < 150 && !grey; ++x) {
            const QColor c = image.pixelColor(x, y);
            grey = c.red() == c.green() && c.green() == c.blue() && c.red() >= 165 && c.red() <= 200;
        }
    }
    EXPECT_TRUE(grey) << "prompt pixels";
    EXPECT_EQ(edit->prompt(), "Type a message");
}

TEST_F(EditView, ARichViewWithLinkDetectionShowsAddressesAsLinksAndOpensAClickedOne) {
    // Made before any click, so that opened() lists the addresses the view opens.
    UrlOpenRecorder opener;
    LCocoaEditViewImpl* plain = Make(Flags([](LEditFlags& f) { f.richText = true; }));
    plain->setText("https://example.org");
    EXPECT_TRUE(plain->links().empty()) << "without link detection";
    delete LQtWidget(LFindControlView(window.view, kEditId));

    LCocoaEditViewImpl* edit = Make(Flags([](LEditFlags& f) {
        f.richText = true;
        f.linkDetection = true;
    }));
    edit->setText("Visit www.example.org now");
    using Links = std::vector<std::pair<LTextRange, std::string>>;
    // "Visit " takes six characters and the address 15. The scheme is added only to the link's
    // target; the text stays as typed.
    EXPECT_EQ(edit->links(), (Links{{{6, 15}, "http://www.example.org"}}));
    QTextCursor end = edit->textCursor();
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    QTest::keyClicks(edit, " or mailto:a@b.c");
    // The first text is 25 characters long and " or " adds four, so the second link starts at 29.
    EXPECT_EQ(edit->links(), (Links{{{6, 15}, "http://www.example.org"}, {{29, 12}, "mailto:a@b.c"}}));

    // The look is not part of the text: undo walks back the typing alone.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(edit), "Visit www.example.org now");
    EXPECT_EQ(edit->links().size(), 1u);
    LString rtf;
    edit->getRTFTextLong(&rtf);
    // HYPERLINK is the RTF field for a link; its absence shows that a detected link isn't written
    // out as content.
    EXPECT_EQ(std::string(rtf.view()).find("HYPERLINK"), std::string::npos);

    // A click on the link opens it; a click beside it or a drag over it does not.
    QTextCursor at(edit->document());
    // Position 10 lies inside the link, which runs from 6 to 21, and position 2 lies in "Visit".
    at.setPosition(10);
    const QPoint onLink = edit->cursorRect(at).center();
    at.setPosition(2);
    const QPoint offLink = edit->cursorRect(at).center();
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, offLink);
    // Pressed beside the link and released on it: the release alone must not open anything.
    QTest::mousePress(edit->viewport(), Qt::LeftButton, {}, offLink);
    QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_TRUE(opener.opened().empty());
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"http://www.example.org"});
}
