// The "Password Required" window and the prompt over it, driven as a user
// would: an empty field keeps the window open, a wrong password gives the
// message and the window again, a right one is kept, Cancel keeps nothing.
#include "app/dialogs/LZipPasswordDialog.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LTooltipFunctions.h"
#include "platform/cocoa/desktop/LCocoaTooltipImpl.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/LockedArchive.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LHelpTopic.h"

namespace tessary::test {
namespace {

// A global because RecordHelp is a plain function and cannot capture a test's local. It outlives a
// test, so it is cleared before use.
std::vector<std::string> gHelpTopics;
void RecordHelp(void*, const char* topic) { gHelpTopics.emplace_back(topic); }

class ZipPasswordDialog : public WindowTest {};

// Two windows are scripted, as a wrong password ends the first and the prompt opens another. The
// empty OK before it stays in the first window and does not reach the archive, so just two
// passwords are recorded as asked.
TEST_F(ZipPasswordDialog, AsksUntilTheArchiveAcceptsAPassword) {
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);  // "Incorrect Password"
    ScriptedModalResponder responder;
    std::vector<std::string> bubbles;
    // The replacement captures a local by reference, so the previous shower has to be put back
    // before this test returns.
    LControlBubbleShower previous = LSetControlBubbleShower(
        [&](LWindow*, std::int32_t id, const char* text) {
            // The title is fetched separately while the bubble is being shown, and it can be null.
            // An entry then reads id:text, otherwise id:title: text.
            const char* title = LControlBubbleTitle();
            bubbles.push_back(std::to_string(id) + ":" + (title != nullptr ? std::string(title) + ": " : "") + text);
        });
    LHelpTopicOpener previousHelp = LSetHelpTopicOpener(&RecordHelp);
    gHelpTopics.clear();
    std::int32_t width = 0, height = 0;
    responder.Then([&](LWindow& window) {
        window.GetWindowSize(&width, &height);
        // Help must leave the window open, since the same window goes on to take the empty OK and
        // the wrong password.
        window.SendCommand(kLCommandHelp);
        window.SendCommand(kLCommandOK);  // empty: refused at the field
        window.SetControlText(LZipPasswordDialog::kPasswordId, "wrong");
        window.SendCommand(kLCommandOK);
    });
    responder.Then([&](LWindow& window) {
        window.SetControlText(LZipPasswordDialog::kPasswordId, "right");
        window.SendCommand(kLCommandOK);
    });
    LockedArchive archive;
    EXPECT_TRUE(LZipPasswordDialog::PromptForArchive(nullptr, archive));
    // Restored before the checks, so that an ASSERT that leaves the test early cannot leave the
    // recorders installed.
    LSetControlBubbleShower(previous);
    LSetHelpTopicOpener(previousHelp);

    EXPECT_EQ(responder.titles(), (std::vector<std::string>{"Password Required", "Password Required"}));
    EXPECT_EQ(bubbles, (std::vector<std::string>{"102:Password Invalid: Please enter a password"}));
    EXPECT_EQ(gHelpTopics, (std::vector<std::string>{"encryption"}));
    EXPECT_EQ(archive.asked, (std::vector<std::string>{"wrong", "right"}));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Incorrect Password");
    EXPECT_EQ(answerer.boxes()[0].text, "The password entered is not valid for this archive.");
    EXPECT_STREQ(archive.password.c_str(), "right");
    EXPECT_TRUE(archive.hasPassword);
    EXPECT_GE(width, 480);
    EXPECT_GE(height, 149);
}

TEST_F(ZipPasswordDialog, CancelKeepsThePasswordAsItWas) {
    ScriptedAnswerer answerer;
    ScriptedModalResponder responder;
    responder.Then([](LWindow& window) {
        window.SetControlText(LZipPasswordDialog::kPasswordId, "typed");
        window.SendCommand(kLCommandCancel);
    });
    LockedArchive archive;
    // A value that differs from both the typed text and an empty string, so that overwriting and
    // clearing would each be noticed.
    archive.password.Set("before");
    EXPECT_FALSE(LZipPasswordDialog::PromptForArchive(nullptr, archive));
    EXPECT_TRUE(archive.asked.empty());
    EXPECT_STREQ(archive.password.c_str(), "before");
    EXPECT_FALSE(archive.hasPassword);
}

// The real bubble for an empty password, on screen after the next event,
// leaves the window's Cancel and OK uncovered.
TEST_F(ZipPasswordDialog, TheEmptyPasswordBubbleLeavesTheButtonsClear) {
    // No bubble shower is installed here, unlike in the first test, because the position of the
    // real bubble is what counts.
    ScriptedModalResponder responder;
    QRect bubble;
    std::vector<QRect> buttons;
    responder.Then([&](LWindow& window) {
        window.SendCommand(kLCommandOK);
        // The bubble appears only once events have run; without this its rectangle would stay
        // empty.
        RunPendingEvents();
        LCocoaTooltipImpl* tip = LWindowBubbleTip(&window)->ExistingTooltip();
        if (tip != nullptr && tip->isVisible()) bubble = tip->geometry();
        for (std::int32_t id : {kLCommandCancel, kLCommandOK}) {
            // Mapped to screen coordinates, since the bubble is a window of its own and its
            // geometry is given on the screen.
            QWidget* button = LQtWidget(LFindControlView(window.view, id));
            if (button) buttons.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        window.SendCommand(kLCommandCancel);
    });
    LShortString typed;
    EXPECT_FALSE(LZipPasswordDialog::Ask(nullptr, typed));
    // An empty rectangle intersects nothing, so without this check a bubble that was not shown
    // would pass. The count of buttons guards the loop below in the same way.
    ASSERT_FALSE(bubble.isEmpty()) << "the bubble was shown";
    ASSERT_EQ(buttons.size(), 2u);
    for (const QRect& button : buttons)
        EXPECT_FALSE(bubble.intersects(button)) << bubble.x() << "," << bubble.y() << " " << bubble.width() << "x" << bubble.height() << " over " << button.x() << "," << button.y() << " " << button.width() << "x" << button.height();
}

}  // namespace
}  // namespace tessary::test
