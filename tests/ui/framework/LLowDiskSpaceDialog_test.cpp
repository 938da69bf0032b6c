// The "Low Disk Space" window shown for a failed save once the window
// interaction is installed, answered by a scripted responder.
#include "ui/framework/LLowDiskSpaceDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/interaction/LLowDiskSpace.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDialog.h"
#include "ui/framework/LWindowInteraction.h"

using tessary::test::ScriptedModalResponder;

namespace {

class LowDiskSpace : public tessary::test::WindowTest {};

}  // namespace

TEST_F(LowDiskSpace, TheWindowOffersTheChoicesAndTheHandlerActsOnTheChosenOne) {
    LInstallWindowInteraction(true);
    struct Case {
        int row;      // the choice button pressed (from 0), -1 Cancel
        int handled;  // what LHandleSaveFailure answers
    } cases[] = {{4, 1}, {2, 3}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ScriptedModalResponder responder;
        std::string title;
        int buttons = 0;
        responder.Then([&](LWindow& window) {
            title = window.title.c_str();
            for (std::int32_t id = kLFirstGeneratedButtonId; id < kLFirstGeneratedButtonId + 10; ++id)
                if (LFindControlView(window.view, id)) ++buttons;
            window.SendCommand(c.row >= 0 ? kLFirstGeneratedButtonId + c.row : kLCommandCancel);
        });
        LSaveFailureHandler handler(nullptr, "/tmp/out.zip");
        EXPECT_EQ(LHandleSaveFailure(handler), c.handled);
        EXPECT_EQ(title, "Low Disk Space");
        EXPECT_EQ(buttons, kSaveFailureChoiceCount - 1) << "every choice but Cancel is a button";
    }
    LInstallWindowInteraction(false);

    // Without windows nobody is asked: the handler gives up.
    LSaveFailureHandler headless(nullptr, "/tmp/out.zip");
    EXPECT_EQ(headless.ShowChoices(), -1);
}
