// The drag bar between two panes: limits, placing, dragging and its cursor.
#include <QApplication>
#include <QCursor>
#include <QTest>

#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LVMoveBar.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::ViewOf;

namespace {

class MoveBar : public tessary::test::WindowTest {};

// Looks the bar up by its id among the window's own controls, so Create must have succeeded on
// that window first.
QWidget* BarView(RecordingWindow& window, std::int32_t id) { return LQtWidget(LFindControlView(window.view, id)); }

}  // namespace

TEST_F(MoveBar, LimitsAndPositionsStayInsideTheShares) {
    LVMoveBar bar;
    bar.SetRatioLimits(0.1, 0.9);
    // Limits outside 0.15 to 0.85 are pulled in to those bounds, so 0.1 becomes 0.15 and 0.9
    // becomes 0.85; the pair 0.3 and 0.6 below lies inside and is kept as given.
    EXPECT_DOUBLE_EQ(bar.minRatio, 0.15);
    EXPECT_DOUBLE_EQ(bar.maxRatio, 0.85);
    bar.SetRatioLimits(0.3, 0.6);
    EXPECT_DOUBLE_EQ(bar.minRatio, 0.3);
    bar.SetRatio(0.1);
    EXPECT_DOUBLE_EQ(bar.ratio, 0.3);
    bar.SetRatio(0.9);
    EXPECT_DOUBLE_EQ(bar.ratio, 0.6);

    RecordingWindow window;
    CreateShown(window, 400, 300);
    ASSERT_TRUE(bar.Create(&window, 40, 0, 0));
    EXPECT_EQ(bar.GetTotal(), 400) << "no total: the window's width";
    bar.SetPosition(50);
    EXPECT_EQ(bar.GetPosition(), 120);  // 0.3 x 400
    // 390 of 400 is a share of 0.975, above the upper limit of 0.6, so the bar stops at 0.6 x 400
    // = 240.
    bar.SetPosition(390);
    EXPECT_EQ(bar.GetPosition(), 240);
    bar.Place(200);
    EXPECT_EQ(BarView(window, 40)->geometry(), QRect(200, 0, 8, ViewOf(window)->height()));
}

TEST_F(MoveBar, DraggingMovesTheBarAndShowsTheResizeCursor) {
    RecordingWindow window;
    CreateShown(window, 400, 300);
    LVMoveBar bar;
    ASSERT_TRUE(bar.Create(&window, 41, 0, 0));
    bar.Place(200);
    QWidget* view = BarView(window, 41);

    // The press only takes the capture. The later move is given relative to the bar's view at x
    // 200, so -46 means 200 - 46 = 154 in the window. The bar goes to the pointer itself; the 4
    // pixels between its left edge and the press are not taken off.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 100));
    EXPECT_TRUE(bar.HoldsCapture());
    QTest::mouseMove(view, QPoint(-46, 100));  // to 154 in the window
    EXPECT_EQ(bar.GetPosition(), 154);
    EXPECT_DOUBLE_EQ(bar.ratio, 154.0 / 400);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
    EXPECT_TRUE(bar.resizeCursorShown);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(-46, 100));
    EXPECT_FALSE(bar.HoldsCapture());
    EXPECT_FALSE(bar.resizeCursorShown) << "released off the bar: the arrow again";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
