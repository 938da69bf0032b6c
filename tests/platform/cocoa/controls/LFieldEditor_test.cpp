// Line editors in framework windows: their commands, edit shortcuts and focus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LFieldEditor.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

// A framework text field: a line edit with command keys.
class TextField : public QLineEdit, public LViewTraits {
public:
    // The constructor gives each field the same rectangle, so the two fields of a test lie on top
    // of each other. That does no harm here: QTest sends clicks and keys straight to the widget it
    // is handed, not to whatever is topmost.
    TextField(QWidget* parent, std::int64_t id) : QLineEdit(parent), LViewTraits(this) {
        SetTag(id);
        setGeometry(10, 10, 200, 24);
        // A child added to a parent that is already visible stays hidden in Qt until it is shown,
        // and a hidden widget cannot take the focus.
        show();
    }
};

// Two text fields in one shown window. Only the first has commands, so a recorded id tells at once
// which event sent it: 3110 for a click, 3111 for gaining the focus. The fields are held by plain
// pointers because their Qt parent deletes them.
class FieldEditor : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window.callBase = false;
        CreateShown(window);
        field = new TextField(ViewOf(window), 10);
        other = new TextField(ViewOf(window), 11);
        LViewSetCommandId(LNativeViewOf(field), 3110, &kLClickCommandKey);
        LViewSetCommandId(LNativeViewOf(field), 3111, &kLFocusCommandKey);
        // Qt moves the keyboard focus only within the active window; in an inactive one setFocus
        // is just remembered until activation.
        QApplication::setActiveWindow(ViewOf(window)->window());
    }

    RecordingWindow window;
    TextField* field = nullptr;
    TextField* other = nullptr;
};

}  // namespace

TEST_F(FieldEditor, FocusAndClicksSendTheFieldsCommands) {
    field->setFocus();
    // Activation may arrive through the event loop, so the first focus is waited for. Later focus
    // changes in an active window happen within setFocus itself.
    ASSERT_TRUE(WaitFor([&] { return !window.commands.empty(); }));
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{3111}));
    ASSERT_NE(LCocoaTextInputFieldEditor::Of(field), nullptr) << "vended on first focus";

    window.commands.clear();
    // The field already has the focus, so the click must add its own command and no second 3111.
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{3110}));

    // Taking the focus again: the focus command once more.
    other->setFocus();
    // Cleared after the focus has moved away, so that only what the return to the field sends is
    // counted.
    window.commands.clear();
    field->setFocus();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{3111}));
}

TEST_F(FieldEditor, LeavingTheFieldCollapsesItsSelection) {
    field->setText("archive.zip");
    field->setFocus();
    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
    // Selecting all of "archive.zip" puts the cursor at its end, position 11. Position 0
    // afterwards therefore shows that leaving moved the cursor as well as dropping the selection.
    field->selectAll();
    other->setFocus();
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(field->cursorPosition(), 0);
}

TEST_F(FieldEditor, EditShortcutsWorkOnTheFieldAndPlainKeysStayWithIt) {
    // A window shortcut that must not take keys the field uses.
    int shortcutHits = 0;
    // Qt offers a key to the focused widget before it triggers a shortcut. Both shortcuts here
    // compete with keys the field uses, one typed and one for editing, and the hit count must stay
    // at zero.
    auto* plain = new QShortcut(QKeySequence(Qt::Key_D), ViewOf(window)->window());
    QObject::connect(plain, &QShortcut::activated, [&] { ++shortcutHits; });
    auto* paste = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_V), ViewOf(window)->window());
    QObject::connect(paste, &QShortcut::activated, [&] { ++shortcutHits; });

    field->setFocus();
    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "abc");
    QTest::keyClick(field, Qt::Key_D);
    EXPECT_EQ(field->text(), "abcd");
    // The paste and the typed letter are separate undo steps: undo takes "abcd" back to "abc", not
    // to an empty field, and redo restores the letter.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "abc");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), "abcd");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), "abcd");
    EXPECT_EQ(shortcutHits, 0);
}

TEST_F(FieldEditor, EditingEndsOncePerPassHoweverManyViewsAsk) {
    field->setFocus();
    ASSERT_TRUE(WaitFor([&] { return field->hasFocus(); }));
    LViewLoseEditControlFocus(ViewOf(window));
    EXPECT_FALSE(field->hasFocus());
    // The focus goes to the second field between the two calls, so a second call that did act
    // would be noticed.
    other->setFocus();
    LViewLoseEditControlFocus(ViewOf(window));  // the same pass: nothing
    EXPECT_TRUE(other->hasFocus());
    // Running the event loop ends the pass; the next call takes effect again.
    tessary::test::RunPendingEvents();
    LViewLoseEditControlFocus(ViewOf(window));
    EXPECT_FALSE(other->hasFocus());
}

// A field can end its editing after the window object it belongs to went:
// the widgets of a window deleted in full screen stay up until full screen
// has been left, and the focus can still move among them.
TEST_F(FieldEditor, EditingThatEndsAfterItsWindowWentReachesNothing) {
    auto* gone = new RecordingWindow;
    CreateShown(*gone);
    auto* edited = new TextField(ViewOf(*gone), 20);
    auto* next = new TextField(ViewOf(*gone), 21);
    // The guarded pointer turns null when the top widget is destroyed, which lets the test tell
    // the widgets' lifetime from that of the window object.
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    edited->setFocus();
    ASSERT_TRUE(WaitFor([&] { return edited->hasFocus() && LCocoaTextInputFieldEditor::Of(edited); }));
    QTest::keyClicks(edited, "ab");

    delete gone;
    ASSERT_FALSE(top.isNull());
    ASSERT_TRUE(edited->isVisible());
    bool ended = false;
    // Connected only after the deletion, so the flag can be set by nothing but the focus change
    // below.
    QObject::connect(edited, &QLineEdit::editingFinished, [&ended] { ended = true; });
    next->setFocus();
    EXPECT_TRUE(ended) << "the focus left the field";
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(edited->text(), "ab");
    // The field's slot refers to a local variable, so the test waits until the widgets are gone
    // before it returns.
    ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
    EXPECT_TRUE(window.commands.empty());
}

TEST(TextViewDelegate, DigitsOnlyAcceptsDigitsAndDeletions) {
    LCocoaTextViewDelegate digits;
    digits.allowsPositiveIntegersOnly = true;
    struct Case {
        const char* text;
        bool accepted;
    };
    // An empty text passes because a deletion inserts nothing. The sign is refused, and so are
    // bytes outside ASCII.
    const Case cases[] = {{"123", true}, {"12a", false}, {"", true}, {"-1", false}, {"\xD9\xA3", false}};
    for (const Case& c : cases) EXPECT_EQ(digits.ShouldChangeText(c.text), c.accepted) << c.text;
    LCocoaTextViewDelegate any;
    EXPECT_TRUE(any.ShouldChangeText("12a"));
}
