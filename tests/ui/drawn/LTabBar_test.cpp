// The tab bar on a real host view: layout numbers, overflow and scrolling on
// the manual clock, clicks and the commands they send, removal while the
// owner still refers to a tab, and pixel samples.
#include "ui/drawn/LTabBar.h"

#include <QImage>
#include <QTest>
#include <memory>

#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/WindowTestKit.h"
#include "tests/ui/drawn/DrawnTestSupport.h"

using tessary::test::CreateShown;
using tessary::test::ManualClock;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;

namespace {

constexpr std::int32_t kBarId = 3167;
constexpr std::uint16_t kSelect = 3168, kContext = 3169, kClose = 3170;

// A 400 x 30 point bar at the top of a window at scale 1 (dialog units 8 x 17).
class TabBar : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        clock = std::make_unique<ManualClock>();
        CreateShown(window, 600, 300);
        LPaintControlCreate(&window, kBarId, 0, 0, 400, 30, LPaintControlFlags{});
        bar = std::make_unique<LTabBar>();
        ASSERT_TRUE(bar->Attach(&window, kBarId));
        bar->selectCommand = kSelect;
        bar->contextCommand = kContext;
        bar->closeCommand = kClose;
        RunPendingEvents();
        window.commands.clear();
    }
    void TearDown() override {
        bar.reset();
        WindowTest::TearDown();
    }
    // n tabs of a fixed width.
    void AddFixed(int n, int width) {
        bar->fixedWidth = true;
        bar->fixedTabWidth = width;
        for (int i = 0; i < n; ++i) bar->AddTabText("Tab");
    }
    QWidget* View() const { return LQtWidget(bar->hostView); }
    QImage Grab() const { return View()->grab().toImage(); }
    static int Centre(const LPixelRect& r, bool x) { return x ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2; }

    // Made after the platform has started: its start installs the event loop's timers.
    std::unique_ptr<ManualClock> clock;
    RecordingWindow window;
    std::unique_ptr<LTabBar> bar;
};

}  // namespace

TEST_F(TabBar, TabsAreLaidOutFromTheirMeasuredTitles) {
    LTab* a = bar->AddTab("Archive.zip", 7);
    LTab* b = bar->AddTabText("Second");
    bar->SelectTab(b);
    ASSERT_EQ(bar->Height(), 30);
    const int titleA = bar->MeasureText("Archive.zip", 22);  // round(1.3 x 17)
    ASSERT_GT(titleA, 0);
    // Left edge at H / 2; width = DUx + title + DUx; tabs touch.
    EXPECT_EQ(a->rcTab, (LPixelRect{15, 5, 15 + 8 + titleA + 8, 28}));
    EXPECT_EQ(a->rcTitle, (LPixelRect{23, 8, 23 + titleA + 4, 25}));
    EXPECT_EQ(a->userData, 7u);
    // The selected tab stands higher: top R(0.05), text top R(0.1) + R(0.05) + 1.
    EXPECT_EQ(b->rcTab.left, a->rcTab.right);
    EXPECT_EQ(b->rcTab.top, 2);
    EXPECT_EQ(b->rcTab.bottom, 25);
    EXPECT_EQ(b->rcTitle.top, 6);

    // Close buttons add R'(0.2) + R'(0.7) = 3 + 12 and sit DUx from the right.
    const int before = a->width;
    bar->ShowCloseButtons(true);
    EXPECT_EQ(a->width, before + 15);
    EXPECT_EQ(a->rcClose, (LPixelRect{a->rcTab.right - 8 - 15, 8, a->rcTab.right - 8, 25}));
    // A subtitle adds its width and R(0.1).
    std::snprintf(a->subtitle, sizeof a->subtitle, "%s", "ro");
    bar->Relayout();
    EXPECT_EQ(a->width, before + 15 + bar->MeasureText("ro", 14) + 3);
}

TEST_F(TabBar, OverflowBeginsOnlyPastTheVisibleStrip) {
    // The strip runs from 15 to 385: 370 pixels.
    struct Case {
        int tabs, width;
        bool overflowing;
        int maxScroll;
    } cases[] = {{2, 185, false, 0}, {2, 186, true, 2}, {6, 100, true, 230}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs * 1000 + c.width);
        while (bar->TabCount() > 0) bar->RemoveTabAt(0);
        AddFixed(c.tabs, c.width);
        EXPECT_EQ(bar->IsOverflowing(), c.overflowing);
        EXPECT_EQ(bar->MaxScroll(), c.maxScroll);
        EXPECT_FALSE(bar->CanScrollLeft());
        EXPECT_EQ(bar->CanScrollRight(), c.overflowing);
    }
    // Selecting the last tab scrolls it into view.
    bar->SelectTabAt(5);
    EXPECT_EQ(bar->scrollOffset, -230);
    EXPECT_EQ(bar->TabAt(5)->rcTab.right, 385);
    EXPECT_TRUE(bar->CanScrollLeft());
    EXPECT_FALSE(bar->CanScrollRight());
}

TEST_F(TabBar, HoldingTheLeftArrowRepeatsThenReleasingSlidesToAWholeTab) {
    AddFixed(6, 100);
    bar->SelectTabAt(5);
    ASSERT_EQ(bar->scrollOffset, -230);
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(bar->scrollOffset, -220);
    clock->Advance(100);  // ten more steps of 10 pixels
    EXPECT_EQ(bar->scrollOffset, -120);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_FALSE(bar->leftArrowHeld);
    clock->Advance(10);  // the snap: the first well visible tab is tab 1, so slide to tab 0
    EXPECT_EQ(bar->animation.to, 0);
    EXPECT_EQ(bar->animation.steps, 50u);
    clock->Advance(10);  // first eased step: trunc(-120 x (1 - e)), e = 1 - 0.98^3
    EXPECT_EQ(bar->scrollOffset, -112);
    clock->Advance(480);
    EXPECT_EQ(bar->scrollOffset, 0);
    EXPECT_EQ(bar->TabAt(0)->rcTab.left, 15);
}

TEST_F(TabBar, ReleasingAfterTheArrowWentAwayStopsTheRepeat) {
    AddFixed(6, 100);
    bar->SelectTabAt(5);
    bar->scrollOffset = -20;
    bar->Relayout();
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    clock->Advance(30);
    ASSERT_EQ(bar->scrollOffset, 0);
    ASSERT_FALSE(bar->CanScrollLeft());
    // The arrow is gone from under the pointer; the release still ends the hold.
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_FALSE(bar->leftArrowHeld);
    clock->Advance(1000);
    EXPECT_EQ(bar->scrollOffset, 0);
}

TEST_F(TabBar, ClicksSendTheirCommandsAtOnce) {
    LTab* a = bar->AddTabText("One");
    LTab* b = bar->AddTabText("Two");
    bar->SelectTab(a);
    // A click on the selected tab sends nothing.
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(Centre(a->rcTab, true), 15));
    EXPECT_TRUE(window.commands.empty());
    // A click on another tab sends the select command before it is selected.
    int selectedWhenSent = -2;
    window.onCommand = [&](RecordingWindow&, std::int32_t id, std::int32_t) {
        if (id == kSelect) selectedWhenSent = bar->GetSelectedIndex();
    };
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(Centre(b->rcTab, true), 15));
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{kSelect});
    EXPECT_EQ(selectedWhenSent, 0);
    EXPECT_EQ(bar->selected, b);
    EXPECT_EQ(bar->pressed, b);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(Centre(b->rcTab, true), 15));
    EXPECT_EQ(bar->pressed, nullptr);

    // Secondary click: the context tab and its command.
    window.commands.clear();
    QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, QPoint(Centre(a->rcTab, true), 15));
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{kContext});
    EXPECT_EQ(bar->contextTab, a);
}

TEST_F(TabBar, ACloseButtonSendsOnlyWhenReleasedWhereItWasPressed) {
    LTab* a = bar->AddTabText("One");
    bar->AddTabText("Two");
    bar->ShowCloseButtons(true);
    const QPoint onClose(Centre(a->rcClose, true), Centre(a->rcClose, false));
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, onClose);
    EXPECT_EQ(bar->closePressed, a);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(a->rcTab.right + 20, 15));
    EXPECT_TRUE(window.commands.empty());
    EXPECT_EQ(bar->closePressed, nullptr);

    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, onClose);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, onClose);
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{kClose});
    EXPECT_EQ(bar->closeRequested, a);
}

TEST_F(TabBar, RemovingATabForgetsEveryPointerToIt) {
    LTab* a = bar->AddTabText("One");
    LTab* b = bar->AddTabText("Two");
    bar->ShowCloseButtons(true);
    bar->SelectTab(a);
    bar->SetCurrentTab(a);
    bar->closeRequested = a;
    bar->contextTab = a;
    bar->closeHot = a;
    bar->RemoveTab(a);
    for (LTab* pointer : {bar->selected, bar->hot, bar->pressed, bar->closeHot, bar->closePressed,
                          bar->closeRequested, bar->contextTab})
        EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(bar->GetSelectedIndex(), -1);
    // An owner that closes the tab while handling its close command.
    window.onCommand = [&](RecordingWindow&, std::int32_t id, std::int32_t) {
        if (id == kClose) bar->RemoveTab(bar->closeRequested);
    };
    const QPoint onClose(Centre(b->rcClose, true), Centre(b->rcClose, false));
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, onClose);
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, onClose);
    EXPECT_EQ(bar->TabCount(), 0);
    EXPECT_EQ(bar->closeRequested, nullptr);
    // Index lookups past the end do nothing.
    bar->RemoveTabAt(3);
    bar->SelectTabAt(3);
}

TEST(TabBarConstruction, HoldsTheTwoHoverTexts) {
    LTabBar bar;
    EXPECT_STREQ(bar.closeToolTip.c_str(), "Close this tab");
    EXPECT_STREQ(bar.newTabToolTip.c_str(), "Open a new tab");
}

TEST_F(TabBar, HoverShowsTheTabsTooltipAndTheCloseText) {
    LTab* a = bar->AddTabText("One");
    std::snprintf(a->toolTip, sizeof a->toolTip, "%s", "/home/user/One.zip");
    bar->AddTabText("Two");
    QTest::mouseMove(View(), QPoint(Centre(a->rcTab, true) - 10, 15));
    ASSERT_TRUE(tessary::test::WaitFor([&] { return bar->hot == a; }));
    LString tip;
    LViewGetToolTip(bar->hostView, tip);
    EXPECT_STREQ(tip.c_str(), "/home/user/One.zip");
    bar->ShowCloseButtons(true);
    bar->OnMouseMove(Centre(a->rcClose, true), Centre(a->rcClose, false));
    EXPECT_EQ(bar->closeHot, a);
    EXPECT_EQ(bar->hot, nullptr);
    LViewGetToolTip(bar->hostView, tip);
    EXPECT_STREQ(tip.c_str(), "Close this tab");
    bar->OnMouseLeave();
    LViewGetToolTip(bar->hostView, tip);
    EXPECT_STREQ(tip.c_str(), "");
}

TEST_F(TabBar, LightPixels) {
    LTab* a = bar->AddTabText("One");
    LTab* b = bar->AddTabText("Two");
    bar->SelectTab(a);
    bar->SetCurrentTab(b);
    bar->pressed = nullptr;
    RunPendingEvents();
    QImage image = Grab();
    // Bar background: the control background (white).
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));
    // The hot tab's gradient starts at (163, 201, 248) just inside its top edge.
    const QColor hotTop = image.pixelColor(b->rcTab.right - 3, b->rcTab.top + 1);
    EXPECT_NEAR(hotTop.red(), 163, 6);
    EXPECT_NEAR(hotTop.blue(), 248, 3);
    // The outline is grey 128, along the baseline right of the selected tab.
    EXPECT_EQ(image.pixelColor(390, 27), QColor(128, 128, 128));
    // Pressed look.
    bar->pressed = b;
    bar->Invalidate();
    RunPendingEvents();
    image = Grab();
    const QColor pressedTop = image.pixelColor(b->rcTab.right - 3, b->rcTab.top + 1);
    EXPECT_NEAR(pressedTop.red(), 210, 3);
    EXPECT_NEAR(pressedTop.green(), 231, 3);
}

TEST_F(TabBar, AnOwnerThatRemovesTheClickedTabWhileSelectingStopsTheClick) {
    bar->AddTabText("One");
    LTab* b = bar->AddTabText("Two");
    bar->SelectTabAt(0);
    const int x = Centre(b->rcTab, true);
    window.onCommand = [&](RecordingWindow&, std::int32_t id, std::int32_t) {
        if (id == kSelect) bar->RemoveTab(b);
    };
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 15));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 15));
    EXPECT_EQ(bar->TabCount(), 1);
    EXPECT_EQ(bar->GetSelectedIndex(), 0);
    EXPECT_EQ(bar->pressed, nullptr);
}
