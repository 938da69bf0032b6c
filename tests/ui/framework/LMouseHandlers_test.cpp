// Mouse handlers attached to windows: through the window's view, through an
// event monitor, and the hot-spot handler that turns regions into commands.
#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LHotSpotMouseHandler.h"
#include "ui/framework/LMouseHandler.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class MouseHandlers : public tessary::test::WindowTest {};

class Downs : public LMouseHandler {
public:
    void OnLeftDown(std::int32_t x, std::int32_t y) override {
        downs.emplace_back(x, y);
        std::int32_t ex = -1, ey = -1;
        located = GetEventLocation(&ex, &ey);
        location = {ex, ey};
    }
    std::vector<std::pair<int, int>> downs;
    bool located = false;
    std::pair<int, int> location;
};

Qt::CursorShape ShownCursor() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

}  // namespace

TEST_F(MouseHandlers, AttachedToAWindowThroughItsViewOrAMonitor) {
    RecordingWindow window;
    CreateShown(window);
    Downs direct;
    direct.Attach(&window);
    EXPECT_EQ(LViewGetMouseHandler(window.view), &direct);
    EXPECT_EQ(direct.eventMonitor, nullptr);
    QTest::mouseClick(ViewOf(window), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    ASSERT_EQ(direct.downs.size(), 1u);
    EXPECT_EQ(direct.downs[0], std::make_pair(30, 40));
    EXPECT_TRUE(direct.located);
    EXPECT_EQ(direct.location, std::make_pair(30, 40)) << "in window pixels";
    direct.Detach();
    EXPECT_EQ(LViewGetMouseHandler(window.view), nullptr);
    EXPECT_FALSE(direct.GetEventLocation(nullptr, nullptr));

    // A marked view: the handler watches the window's events through a
    // monitor, in pixels of the primary screen.
    LViewSetMonitorMark(window.view, true);
    Downs monitored;
    monitored.Attach(&window);
    EXPECT_NE(monitored.eventMonitor, nullptr);
    EXPECT_EQ(LViewGetMouseHandler(window.view), nullptr);
    ViewOf(window)->window()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->isActiveWindow(); }));
    // Clicks as the desktop delivers them: to the window first.
    QWindow* native = ViewOf(window)->window()->windowHandle();
    const QPoint inWindow = ViewOf(window)->mapTo(ViewOf(window)->window(), QPoint(30, 40));
    QTest::mouseClick(native, Qt::LeftButton, Qt::NoModifier, inWindow);
    ASSERT_EQ(monitored.downs.size(), 1u);
    const QPoint global = ViewOf(window)->mapToGlobal(QPoint(30, 40));
    EXPECT_EQ(monitored.downs[0], std::make_pair(global.x(), global.y()));

    // A disabled window's events do not reach it.
    LWindowSetEnabled(window.view, false);
    QTest::mouseClick(native, Qt::LeftButton, Qt::NoModifier, inWindow);
    EXPECT_EQ(monitored.downs.size(), 1u);
    LWindowSetEnabled(window.view, true);
    monitored.Detach();
    EXPECT_EQ(monitored.eventMonitor, nullptr);
}

TEST_F(MouseHandlers, HotSpotsPostTheirCommandsAndShowTheHand) {
    RecordingWindow window;
    CreateShown(window);
    LHotSpotMouseHandler handler;
    handler.Attach(&window);
    handler.AddRegion({1, 10, 10, 50, 20, 501, 0});
    handler.AddRegion({2, 100, 10, 50, 20, 502, 602});

    handler.OnMouseMove(20, 15);  // into region 1: no hover command
    EXPECT_EQ(ShownCursor(), Qt::PointingHandCursor);
    handler.OnMouseMove(120, 15);  // into region 2
    handler.OnMouseMove(125, 16);  // within it: nothing more
    handler.OnLeftDown(130, 20);
    handler.OnLeftDown(300, 20);   // no region
    handler.OnMouseMove(300, 200);  // out of every region
    EXPECT_EQ(ShownCursor(), Qt::ArrowCursor);
    EXPECT_EQ(handler.HoveredRegion(), 0);
    RunPendingEvents();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{602, 502}));
}
