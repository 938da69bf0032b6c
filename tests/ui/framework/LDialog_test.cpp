// The dialog base, the text-input dialog and the message box with choice
// buttons, run modally and answered by a scripted responder.
#include "ui/framework/LDialog.h"

#include <QLineEdit>
#include <QWidget>
#include <cstring>

#include "foundation/interaction/LInteraction.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LMessageBoxDialog.h"
#include "ui/framework/LTextInputDialog.h"
#include "ui/framework/LWindowInteraction.h"

using tessary::test::ScriptedModalResponder;
using tessary::test::ViewOf;

namespace {

class Dialogs : public tessary::test::WindowTest {};

// The buffer starts zeroed, so a control that writes nothing reads as an empty string rather than
// as stack garbage.
std::string Text(LWindow& window, std::int32_t id) {
    char text[kLShortStringSize] = {};
    window.GetControlText(id, text);
    return text;
}

// A dialog whose layout asks for more than its spec.
class WideDialog : public LDialog {
public:
    // One control in one row, 700 wide and 300 high, larger both ways than the 100 by 50 the
    // test's spec asks for. The layout is finished here, before DoModal runs.
    WideDialog() {
        layoutRoot.NewRow();
        layoutRoot.AddControl(1, 700, 300, 0, 0);
        layoutRoot.Finish();
    }
};

}  // namespace

// Both parts scale with dialogUnitY: doubling the unit from 17 to 34 doubles the sum from 37 to
// 74.
TEST_F(Dialogs, StandardHeightsAreATextLineAndAControl) {
    LDialog dialog;
    dialog.dialogUnitY = 17;
    EXPECT_EQ(dialog.GetStandardHeights(), 16 + 21);
    dialog.dialogUnitY = 34;
    EXPECT_EQ(dialog.GetStandardHeights(), 32 + 42);
}

TEST_F(Dialogs, ASpecSmallerThanTheLayoutGivesTheLayoutsSizePlusTheStandardHeights) {
    ScriptedModalResponder responder;
    std::int32_t width = 0, height = 0;
    bool closable = true;
    // The responder runs while DoModal is still blocking, so whatever the test wants to know about
    // the live window is copied out here and checked after the run. The command at the end is what
    // lets DoModal return.
    responder.Then([&](LWindow& window) {
        LWindowGetSize(&window, &width, &height);
        closable = ViewOf(window)->window()->windowFlags() & Qt::WindowCloseButtonHint;
        window.SendCommand(kLCommandCancel);
    });
    WideDialog dialog;
    LDialogSpec spec;
    int built = 0;
    // Adding the flag counts just the calls made with buttons. A call without them adds 0, so the
    // expected 1 says that the buttons were built once, not that the callback ran once.
    spec.Fill("Wide", 100, 50, [&](LWindow*, std::int32_t, std::int32_t, bool withButtons) { built += withButtons; }, 0);
    EXPECT_FALSE(dialog.DoModal(nullptr, spec));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(width, 700);
    // The 37 is the standard height for a dialog unit of 17, that is 16 + 21. It is added to the
    // layout's height alone; the width stays at the layout's 700.
    EXPECT_EQ(height, 300 + 37);
    EXPECT_FALSE(closable);
    EXPECT_STREQ(dialog.title.c_str(), "Wide");
    EXPECT_TRUE(dialog.layoutRoot.rows.empty()) << "the rows go when the run ends";
}

TEST_F(Dialogs, TheTextInputDialogAcceptsTheFieldAndCancelLeavesTheBufferAlone) {
    struct Case {
        const char* label;
        bool accept;
        const char* expectedLabel;
        const char* expectedText;
    };
    // The first case passes no label and expects one made of the word "Rename" and a colon. The
    // second passes its own label, which is shown as given.
    for (const Case& c : {Case{nullptr, true, "Rename:", "new name"}, Case{"New name:", false, "New name:", "old"}}) {
        ScriptedModalResponder responder;
        std::string label, okTitle, title;
        bool selected = false, helpShown = true, buttonsInside = false;
        responder.Then([&](LWindow& window) {
            label = Text(window, LTextInputDialog::kLabelId);
            okTitle = Text(window, kLCommandOK);
            title = window.title.c_str();
            selected = tessary::test::AllTextSelected(window, LTextInputDialog::kFieldId);
            helpShown = LControlIsShown(&window, kLCommandHelp);
            QWidget* ok = LQtWidget(LFindControlView(window.view, kLCommandOK));
            // QRect's bottom() is the last row inside the rectangle, top + height - 1, so the
            // strict comparison is right: a button at 70 with height 30 ends at row 99 and still
            // fits a view of height 100. A missing button leaves the flag false.
            buttonsInside = ok && ok->geometry().bottom() < ViewOf(window)->height();
            // The field is changed in both cases, so the cancelled one shows that an edit in the
            // window does not reach the caller's buffer, which still holds "old".
            window.SetControlText(LTextInputDialog::kFieldId, "new name");
            window.SendCommand(c.accept ? kLCommandOK : kLCommandCancel);
        });
        char text[kLShortStringSize] = "old";
        EXPECT_EQ(LTextInputDialog::Run(text, "Rename", nullptr, c.label, nullptr, nullptr, "Rename"), c.accept);
        EXPECT_STREQ(text, c.expectedText);
        EXPECT_EQ(label, c.expectedLabel);
        EXPECT_EQ(okTitle, "Rename");
        EXPECT_EQ(title, "Rename");
        EXPECT_TRUE(selected);
        EXPECT_FALSE(helpShown) << "no help topic";
        EXPECT_TRUE(buttonsInside) << "the window holds its whole layout";
    }
}

TEST_F(Dialogs, APasswordPromptOfTheWindowAnswererHidesWhatIsTyped) {
    // The installed answerer outlives this test's objects, so it is taken out again at the end;
    // otherwise later tests would have their questions answered by windows.
    LInstallWindowInteraction(true);
    ScriptedModalResponder responder;
    bool hidden = false;
    responder.Then([&](LWindow& window) {
        // qobject_cast gives null for a widget that is not a line edit, and `hidden` then stays
        // false instead of the test crashing.
        auto* field = qobject_cast<QLineEdit*>(LQtWidget(LFindControlView(window.view, LTextInputDialog::kFieldId)));
        hidden = field && field->echoMode() == QLineEdit::Password;
        window.SetControlText(LTextInputDialog::kFieldId, "s3cret");
        window.SendCommand(kLCommandOK);
    });
    LTextPromptParams prompt;
    prompt.title.Set("Password Required");
    prompt.label.Set("Password for a.zip:");
    prompt.secret = true;
    EXPECT_TRUE(LPromptForText(prompt));
    EXPECT_STREQ(prompt.text.c_str(), "s3cret");
    EXPECT_TRUE(hidden);
    LInstallWindowInteraction(false);
}

namespace {

// The position in the table gives a button its command, counted from 200, and the code is what
// DoModal answers. "Keep both" is the second row, so its command is 201 and its code 2. The rows
// from -1 on must have no effect.
const LMessageBoxDialogButton kChoices[] = {
    {1, "Replace", "The file in the folder is replaced."},
    {2, "Keep both", nullptr},
    {-1, "Never shown", "a negative code ends the table"},
    {3, "Never shown either", nullptr},
};

}  // namespace

TEST_F(Dialogs, AChoiceBoxShowsTheRowsBeforeTheFirstNonPositiveCodeAndAnswersTheChosenCode) {
    ScriptedModalResponder responder;
    bool first = false, second = false, third = false, cancel = false;
    std::string note;
    responder.Then([&](LWindow& window) {
        first = LControlIsShown(&window, 200);
        second = LControlIsShown(&window, 201);
        // 202 would be the command of the row with code -1. The control is looked up rather than
        // tested for being shown, because it should not exist at all.
        third = LFindControlView(window.view, 202) != nullptr;
        cancel = LControlIsShown(&window, kLCommandCancel);
        // The box is unchecked before the button command is sent, since the state is taken when
        // the choice is made.
        LButtonSetCheck(&window, kLCheckBoxId, false);
        window.SendCommand(201);
    });
    LMessageBoxDialog box(nullptr, "File Exists", "a.txt already exists.", "What should happen?", kChoices, 2, false);
    box.checkBoxShown = true;
    EXPECT_EQ(box.ButtonCount(), 2);
    EXPECT_EQ(box.DoModal(), 2);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_FALSE(third);
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(box.checkBoxState) << "the state when the button was chosen";
}

TEST_F(Dialogs, AChoiceBoxWithoutCancelIgnoresEscapeAndOneWithoutChoicesOnlyCancels) {
    {
        ScriptedModalResponder responder;
        bool stillUp = false, cancelMade = true;
        responder.Then([&](LWindow& window) {
            window.SendCommand(kLCommandCancel);  // Escape
            // Checked between the two commands: the window must survive the first, so that the
            // second can still choose row 0 and answer its code 1.
            stillUp = window.IsAlive();
            cancelMade = LFindControlView(window.view, kLCommandCancel) != nullptr;
            window.SendCommand(200);
        });
        LMessageBoxDialog box(nullptr, "Disk Full", "The disk is full.", nullptr, kChoices, 0, false);
        box.cancelAllowed = false;
        EXPECT_EQ(box.DoModal(), 1);
        EXPECT_TRUE(stillUp);
        EXPECT_FALSE(cancelMade);
        EXPECT_FALSE(box.checkBoxState) << "no check box: cleared";
    }
    {
        // Zero ends the table just as a negative code does, so the very first row leaves the box
        // without choices.
        const LMessageBoxDialogButton none[] = {{0, "Nothing", nullptr}};
        ScriptedModalResponder responder;
        std::string cancelTitle;
        responder.Then([&](LWindow& window) {
            cancelTitle = Text(window, kLCommandCancel);
            window.SendCommand(kLCommandCancel);
        });
        LMessageBoxDialog box(nullptr, "Notice", "Nothing to choose.", nullptr, none, 0, true);
        EXPECT_EQ(box.ButtonCount(), 0);
        // A cancel answers -1, which cannot be mistaken for a choice because the codes of choices
        // are positive.
        EXPECT_EQ(box.DoModal(), -1);
        EXPECT_EQ(cancelTitle, "Close");
    }
}
