// The "Password Required" window and the prompt over it, driven as a user
// would: an empty field keeps the window open, a wrong password gives the
// message and the window again, a right one is kept, Cancel keeps nothing.
#include "app/LZipPasswordDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cocoa/controls/LControlBubble.h"
#include "tests/support/LockedArchive.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LHelpTopic.h"

namespace tessary::test {
namespace {

// RecordHelp is a free function and can capture nothing, so the topics go to a global. The test
// clears it first, which keeps topics from an earlier run out of the comparison.
std::vector<std::string> gHelpTopics;
void RecordHelp(void*, const char* topic) { gHelpTopics.emplace_back(topic); }

class ZipPasswordDialog : public WindowTest {};

TEST_F(ZipPasswordDialog, AsksUntilTheArchiveAcceptsAPassword) {
    ScriptedAnswerer answerer;
    answerer.AnswerBox(1);  // "Incorrect Password"
    ScriptedModalResponder responder;
    std::vector<std::string> bubbles;
    // The shower captures the local bubbles by reference, so the previous one is put back before
    // the test ends, and ahead of the ASSERT that could leave early.
    LControlBubbleShower previous = LSetControlBubbleShower(
        [&](LWindow*, std::int32_t id, const char* text) {
            const char* title = LControlBubbleTitle();
            // Joins id, title and text into one string, such as "102:Password Invalid: Please
            // enter a password". Without a title the text follows the id directly.
            bubbles.push_back(std::to_string(id) + ":" + (title != nullptr ? std::string(title) + ": " : "") + text);
        });
    LHelpTopicOpener previousHelp = LSetHelpTopicOpener(&RecordHelp);
    gHelpTopics.clear();
    std::int32_t width = 0, height = 0;
    // One script for each time the window opens. This one measures the window while it exists,
    // then goes on using it after the empty OK, which must not close it; the wrong password does.
    responder.Then([&](LWindow& window) {
        window.GetWindowSize(&width, &height);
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
    LSetControlBubbleShower(previous);
    LSetHelpTopicOpener(previousHelp);

    EXPECT_EQ(responder.titles(), (std::vector<std::string>{"Password Required", "Password Required"}));
    EXPECT_EQ(bubbles, (std::vector<std::string>{"102:Password Invalid: Please enter a password"}));
    EXPECT_EQ(gHelpTopics, (std::vector<std::string>{"encryption"}));
    // The empty entry is missing here: it was refused in the window and never reached the archive.
    EXPECT_EQ(archive.asked, (std::vector<std::string>{"wrong", "right"}));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Incorrect Password");
    EXPECT_EQ(answerer.boxes()[0].text, "The password entered is not valid for this archive.");
    EXPECT_STREQ(archive.password.c_str(), "right");
    EXPECT_TRUE(archive.hasPassword);
    // Lower limits, so a layout that needs more room still passes.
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
    // A value set beforehand tells "left alone" from "cleared": after Cancel it must be neither
    // "typed" nor empty.
    archive.password.Set("before");
    EXPECT_FALSE(LZipPasswordDialog::PromptForArchive(nullptr, archive));
    EXPECT_TRUE(archive.asked.empty());
    EXPECT_STREQ(archive.password.c_str(), "before");
    EXPECT_FALSE(archive.hasPassword);
}

}  // namespace
}  // namespace tessary::test
