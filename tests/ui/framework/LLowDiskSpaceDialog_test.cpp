// The "Low Disk Space" window shown for a failed save once the window
// interaction is installed, answered by a scripted responder.
#include "ui/framework/LLowDiskSpaceDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/interaction/LLowDiskSpace.h"
#include "platform/cocoa/controls/LCocoaCommandLinkButton.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "platform/qt/LQtViews.h"
#include "foundation/interaction/LProgressTask.h"
#include "ui/framework/LDialog.h"
#include "ui/framework/LModalDialog.h"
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

// Every choice is a command link with its title, description and id in the
// table's order, and each is drawn whole: the link is at least as large as
// its texts need where it draws them, and lies inside the window. The same
// with a wider font (the monospaced family) than the desktop's.
TEST_F(LowDiskSpace, EveryChoiceIsShownWholeInOrderAtEveryFont) {
    LInstallWindowInteraction(true);
    const QFont desktop = QApplication::font();
    for (const char* family : {"", "DejaVu Sans Mono"}) {
        SCOPED_TRACE(family);
        if (*family) {
            QFont wider = desktop;
            wider.setFamily(family);
            QApplication::setFont(wider);
        }
        ScriptedModalResponder responder;
        std::vector<std::tuple<std::string, std::string>> shown;
        responder.Then([&](LWindow& window) {
            QWidget* content = LQtWidget(window.view);
            for (int i = 0; i < kSaveFailureChoiceCount - 1; ++i) {
                const std::int32_t id = kLFirstGeneratedButtonId + i;
                auto* link = dynamic_cast<LCocoaCommandLinkButton*>(LQtWidget(LFindControlView(window.view, id)));
                ASSERT_NE(link, nullptr) << i;
                ASSERT_NE(link->CmdLinkBtn(), nullptr);
                shown.emplace_back(link->CmdLinkBtn()->Title(), link->CmdLinkBtn()->Note());
                std::int32_t idealWidth = 0, idealHeight = 0;
                LCommandLinkButtonGetIdealSize(&window, id, &idealWidth, &idealHeight);
                EXPECT_GE(link->width(), idealWidth) << link->CmdLinkBtn()->Note();
                EXPECT_GE(link->height(), idealHeight) << link->CmdLinkBtn()->Note();
                const QRect inWindow(link->mapTo(content, QPoint(0, 0)), link->size());
                EXPECT_TRUE(content->rect().contains(inWindow)) << link->CmdLinkBtn()->Note();
            }
            window.SendCommand(kLFirstGeneratedButtonId + 3);  // "Explore your hard drive"
        });
        // The answer of the chosen row is its id.
        LSaveFailureHandler handler(nullptr, "/tmp/out.zip");
        EXPECT_EQ(handler.ShowChoices(), 302);
        std::vector<std::tuple<std::string, std::string>> expected;
        for (int i = 0; i < kSaveFailureChoiceCount - 1; ++i)
            expected.emplace_back(kSaveFailureChoices[i].choice, kSaveFailureChoices[i].description);
        EXPECT_EQ(shown, expected);
    }
    QApplication::setFont(desktop);
    LInstallWindowInteraction(false);
}

namespace {

// Runs each task through the progress window it replaced and notes the
// cursor the window shows once the work is done, before the window closes.
class CursorAtTheWorksEnd final : public LProgressTaskRunner {
public:
    CursorAtTheWorksEnd() : window_(LSetProgressTaskRunner(this)) {}
    ~CursorAtTheWorksEnd() override { LSetProgressTaskRunner(window_); }
    LTaskResult RunProgressTask(void* owner, const char* title, int width, const LProgressWork& work) override {
        return window_->RunProgressTask(owner, title, width, [&](LWaitable& progress) {
            const LTaskResult result = work(progress);
            const QCursor* shown = QApplication::overrideCursor();
            shape = shown ? shown->shape() : Qt::ArrowCursor;
            return result;
        });
    }
    Qt::CursorShape shape = Qt::ArrowCursor;

private:
    LProgressTaskRunner* window_;
};

}  // namespace

// The trash is emptied under the busy cursor (picture 350) in the progress
// window; the arrow is back once the window has closed.
TEST_F(LowDiskSpace, TheTrashIsEmptiedUnderTheBusyCursor) {
    LInstallProgressWindowRunner(true);
    {
        CursorAtTheWorksEnd runner;
        LEmptyTrash(nullptr);
        EXPECT_EQ(runner.shape, Qt::BitmapCursor) << "the picture cursor while the work runs";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the arrow once the window closed";
    LInstallProgressWindowRunner(false);
}
