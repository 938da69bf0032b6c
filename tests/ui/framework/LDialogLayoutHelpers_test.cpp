// The dialog window and layout helpers: the bottom button row, placing
// controls exactly where they are asked for, and the resizable key-handling
// dialog.
#include <QRect>
#include <QSize>
#include <vector>

#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LDialog.h"
#include "ui/framework/LKeyHandlerDialog.h"
#include "ui/framework/LScrollView.h"

namespace {

using namespace tessary::test;

QRect Geometry(LWindow& window, std::int32_t id) { return LQtWidget(LFindControlView(window.view, id))->geometry(); }

class DialogLayoutHelpers : public WindowTest {};

TEST_F(DialogLayoutHelpers, TheBottomRowOverAWholeClientArea) {
    LDialog dialog;
    CreateShown(dialog, 400, 300);
    ASSERT_EQ(LViewGetBackingScale(dialog.view), 1.0);
    dialog.dialogUnitX = 8;
    dialog.dialogUnitY = 17;
    LSeparatorCreate(&dialog, kLSeparatorId, 0, 0, 10);
    LButtonCreateHelp(&dialog, 0, 0);
    LButtonCreateCancel(&dialog, 0, 0, 50);
    LButtonCreateOK(&dialog, 0, 0, 50, "OK");
    dialog.LayoutDialogButtons(0, 0, 400, 300);
    EXPECT_EQ(Geometry(dialog, kLSeparatorId), QRect(16, 246, 368, 2));
    EXPECT_EQ(Geometry(dialog, kLCommandHelp), QRect(16, 263, 21, 21));
    EXPECT_EQ(Geometry(dialog, kLCommandOK), QRect(288, 263, 96, 21));
    EXPECT_EQ(Geometry(dialog, kLCommandCancel), QRect(288 - 10 - 96, 263, 96, 21));
    // Placed controls keep exactly the rectangle asked for: Qt draws every
    // bezel at the control's frame, so no margins are added.
    for (std::int32_t id : {kLCommandOK, kLSeparatorId}) {
        dialog.PlaceControl(id, 30, 40, 120, 22);
        EXPECT_EQ(Geometry(dialog, id), QRect(30, 40, 120, 22)) << id;
    }
    LButtonCreateCheckBox(&dialog, 77, "Check", 0, 0, 10, 10);
    LComboBoxCreate(&dialog, 78, 0, 0, 10);
    LGroupCreateInRect(&dialog, 79, "Group", 0, 0, 10, 10);
    for (std::int32_t id : {77, 78, 79}) {
        dialog.PlaceControl(id, 20, 20, 200, 100);
        EXPECT_EQ(Geometry(dialog, id), QRect(20, 20, 200, 100)) << id;
    }
    dialog.EndDialog(kLCommandCancel);
    RunPendingEvents();
}

TEST_F(DialogLayoutHelpers, OnlyOkOrOnlyCancelTakesTheRightMostPlace) {
    for (std::int32_t only : {kLCommandOK, kLCommandCancel}) {
        LDialog dialog;
        CreateShown(dialog, 400, 300);
        dialog.dialogUnitX = 8;
        dialog.dialogUnitY = 17;
        if (only == kLCommandOK) {
            LButtonCreateOK(&dialog, 0, 0, 50, "OK");
        } else {
            LButtonCreateCancel(&dialog, 0, 0, 50);
        }
        dialog.LayoutDialogButtons(0, 0, 400, 300);
        EXPECT_EQ(Geometry(dialog, only), QRect(288, 263, 96, 21));
        dialog.EndDialog(kLCommandCancel);
        RunPendingEvents();
    }
}

class NamedDialog : public LKeyHandlerDialog {
public:
    void OnInitDialog() override { LButtonCreateOK(this, 10, 10, 80, "OK"); }
};

TEST_F(DialogLayoutHelpers, KeyHandlerDialogIsResizableWithAMinimumAndRunsOnce) {
    ScriptedModalResponder responder;
    NamedDialog dialog;
    std::int32_t width = 0, height = 0;
    bool secondOpen = true;
    QSize minimum;
    responder.Then([&](LWindow& window) {
        LWindowGetSize(&window, &width, &height);
        minimum = LQtWidget(window.view)->window()->minimumSize();
        // Already open: brought forward, nothing new made.
        secondOpen = dialog.DoModal(nullptr, "NamedDialogPlacement", 10, 10, 5, 5);
        window.SendCommand(kLCommandOK);
    });
    EXPECT_TRUE(dialog.DoModal(nullptr, "NamedDialogPlacement", 50, 20, 40, 10));
    // About the default size (the placement keeps it inside the work area).
    EXPECT_NEAR(width, 400, 8);
    EXPECT_NEAR(height, 340, 8);
    EXPECT_EQ(minimum, QSize(320, 170));
    EXPECT_FALSE(secondOpen);
    EXPECT_STREQ(dialog.windowName, "NamedDialogPlacement");
    EXPECT_EQ(dialog.LKeyHandler::window, &dialog);
    EXPECT_EQ(dialog.limitWidth, 320);
}

// A scroll view of the framework is placed by itself: the rectangle goes to
// it unchanged, and it keeps its document at least that large.
class RecordingScrollView final : public LScrollView {
public:
    void SetContentSize(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
        asked.push_back(QRect(x, y, width, height));
        LScrollView::SetContentSize(x, y, width, height);
    }
    std::vector<QRect> asked;
};

TEST_F(DialogLayoutHelpers, AScrollViewIsPlacedThroughItsFrameworkScrollView) {
    LDialog dialog;
    CreateShown(dialog, 400, 300);
    RecordingScrollView scroll;
    scroll.Attach(&dialog, 0);
    ASSERT_NE(scroll.scrollView, nullptr);
    dialog.PlaceControl(0, 10, 20, 300, 150);
    EXPECT_EQ(scroll.asked, std::vector<QRect>{QRect(10, 20, 300, 150)});
    EXPECT_EQ(LQtWidget(scroll.scrollView)->geometry(), QRect(10, 20, 300, 150));
    const QSize document = LQtWidget(scroll.documentView)->size();
    EXPECT_GE(document.width(), 300);
    EXPECT_GE(document.height(), 150);
    dialog.EndDialog(kLCommandCancel);
    RunPendingEvents();
}

// The points of a 200 x 200 dialog window over an owner at the place given
// (none: where it opens), on the screen of the expected scale.
QSize DialogWindowPoints(std::int32_t ownerX, double ownerScale) {
    LWindow owner;
    CreateShown(owner);
    if (ownerX) LWindowMove(&owner, ownerX, 200, 800, 600);
    RunPendingEvents();
    EXPECT_EQ(LViewGetBackingScale(owner.view), ownerScale);
    ScriptedModalResponder responder;
    QSize points;
    responder.Then([&](LWindow& window) {
        points = LQtWidget(window.view)->size();
        window.SendCommand(kLCommandCancel);
    });
    LDialog dialog;
    EXPECT_FALSE(dialog.CreateDialogWindow(owner.view, 200, 200));
    return points;
}

// The dialog window's size is in units of two points of the main screen,
// whatever the screen of its owner.
TEST_F(DialogLayoutHelpers, ADialogWindowIsSizedByTheMainScreen) {
    ASSERT_EQ(LMainScreenBackingScale(), 1.0);
    EXPECT_EQ(DialogWindowPoints(0, 1.0), QSize(400, 400));
    EXPECT_EQ(DialogWindowPoints(1440 + 200, 2.0), QSize(400, 400));
}

// With the main screen at scale 2 the same 400 x 400 points, also with an
// owner on a screen at scale 1 (run as ui_framework_main_screen_scale_2,
// with the screens of "screens-main-scale-2.json").
TEST_F(DialogLayoutHelpers, ADialogWindowIsSizedByAMainScreenOfScale2) {
    if (LMainScreenBackingScale() != 2.0) GTEST_SKIP() << "needs the main screen at scale 2";
    EXPECT_EQ(DialogWindowPoints(0, 2.0), QSize(400, 400));
    // Beyond the main screen, in its pixels.
    EXPECT_EQ(DialogWindowPoints(2 * (1280 + 200), 1.0), QSize(400, 400));
}

}  // namespace
