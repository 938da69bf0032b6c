// Creating, showing, destroying, sizing and placing windows.
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <string>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LTitleBarHeight.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/qt/LNotificationCenter.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::TestControl;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class WindowFunctions : public tessary::test::WindowTest {};

// Records its own deletion, so a test can see when a window frees what it owns. The log is held by
// reference and must outlive the probe.
class OwnedProbe : public LWindowDeleteChildSafeListItemBase {
public:
    OwnedProbe(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~OwnedProbe() override { log_.push_back("delete " + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A unique settings section per use, so tests never see each other's values.
std::string Section(const char* name) {
    // The counter makes names unique within one run of the program: if the first call passes
    // "Restore" it gives "PlacementTest1Restore", and the next call gets 2 whatever name it
    // passes.
    static int count = 0;
    return std::string("PlacementTest") + std::to_string(++count) + name;
}

// A failed ASSERT leaves only this helper. The failure is recorded, but the calling test goes on
// with the value unstored.
void Store(const std::string& section, const char* name, const char* value) {
    ASSERT_TRUE(SettingsWriteStringCurrentUser(section.c_str(), name, value));
}

std::string Read(const std::string& section, const char* name) {
    // Zero-filled, so the text is terminated even if nothing is written into it.
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section.c_str(), name, "", value);
    return value;
}

}  // namespace

TEST_F(WindowFunctions, TheFirstShowingRunsItsStepsInOrder) {
    RecordingWindow window;
    LWindowCreate(&window, 400, 300, kLWindowTitled, false, nullptr);
    ASSERT_NE(window.view, nullptr);
    EXPECT_TRUE(window.topLevel);
    EXPECT_EQ(LGetWindowForView(window.view), &window);
    std::vector<std::string> order;
    // Runs inside LWindowPrepareToShow. The counters read here prove that initialising comes
    // before the first update and before the window is marked shown; otherwise "init late" is
    // logged.
    window.onInit = [&order](RecordingWindow& w) {
        order.push_back(w.updates == 0 && !w.shown ? "init" : "init late");
    };
    LWindowPrepareToShow(&window, kLShowCentredOnScreen, true);
    EXPECT_EQ(window.inits, 1);
    EXPECT_EQ(window.updates, 1);
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.placementState, kLPlacementCentredOnScreen);
    // The ready message must not arrive during the call itself. It is delivered once events run,
    // which is what the wait below allows.
    EXPECT_EQ(window.readies, 0) << "'wrdy' is posted";
    EXPECT_TRUE(LWindowIsVisible(&window));
    ASSERT_TRUE(WaitFor([&] { return window.readies == 1; }));
    // Checked after the wait, so a second initialising while events were handled would show up as
    // an extra entry.
    EXPECT_EQ(order, (std::vector<std::string>{"init"}));

    // A window placed by its OnInitDialog is not centred.
    RecordingWindow placed;
    LWindowCreate(&placed, 200, 100, kLWindowTitled, false, nullptr);
    // Moving the window during initialising changes its placement state, and that wins over the
    // centring requested in the next line: the position stays 10, 20.
    placed.onInit = [](RecordingWindow& w) { LWindowMove(&w, 10, 20, 200, 100); };
    LWindowPrepareToShow(&placed, kLShowCentredOnScreen, true);
    EXPECT_EQ(placed.placementState, kLPlacementPlaced);
    std::int32_t x = 0, y = 0;
    placed.GetWindowPos(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(WindowFunctions, DestroyingNotifiesBeforeOwnedObjectsGoAndEnablesTheOwnerAfterwards) {
    RecordingWindow owner;
    CreateShown(owner);
    RecordingWindow window;
    CreateShown(window, 200, 100);
    LWindowSetOwner(&window, &owner);
    // The owner starts out disabled, as under a modal window, so that finding it enabled at the
    // end can be credited to the destruction.
    LWindowSetEnabled(owner.view, false);
    ASSERT_FALSE(LTopLevelOf(&owner)->Enabled());

    std::vector<std::string> log;
    window.AddOwned(new OwnedProbe(log, "first"));
    window.AddOwned(new OwnedProbe(log, "second"));
    window.onDestroy = [&log](RecordingWindow&) { log.push_back("OnDestroy"); };
    const void* destroyedView = nullptr;
    // The notification centre is shared by the whole process and the callback captures locals by
    // reference, so the observer has to be removed before this test returns.
    int token = LNotificationCenter::Default().AddObserver(kLMacWindowDestroyNotification, nullptr,
                                                           [&](const char*, const void* object) {
                                                               destroyedView = object;
                                                               log.push_back("notification");
                                                           });
    // Destroying clears window.view, so the pointer is kept here. Afterwards it serves only as an
    // address to compare and look up, and must not be dereferenced.
    LNativeView* view = window.view;
    LWindowDestroy(&window);
    LNotificationCenter::Default().RemoveObserver(token);

    // OnDestroy and the observers run while the owned objects still exist, so they may still use
    // them. The owned objects then go in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"OnDestroy", "notification", "delete first", "delete second"}));
    EXPECT_EQ(destroyedView, view);
    EXPECT_EQ(window.view, nullptr);
    EXPECT_EQ(window.nativeWindow, nullptr);
    EXPECT_FALSE(window.shown);
    // The lookup from view to window must forget the old address, or a later view allocated there
    // could be taken for this window's.
    EXPECT_EQ(LGetWindowForView(view), nullptr);
    EXPECT_TRUE(LTopLevelOf(&owner)->Enabled());
}

TEST_F(WindowFunctions, AnOwnedWindowThatHadTheKeyboardHandsItBackToItsOwner) {
    RecordingWindow owner;
    CreateShown(owner);
    RecordingWindow other;
    CreateShown(other);
    RecordingWindow owned;
    CreateShown(owned, 200, 100, &owner);
    LWindowSetOwner(&owned, &owner);

    // Going while another window has the keyboard leaves that window alone.
    RecordingWindow quiet;
    // This window is owned too but does not have the keyboard when it goes, the case in which the
    // owner must not be activated.
    CreateShown(quiet, 200, 100, &owner);
    LWindowSetOwner(&quiet, &owner);
    LTopLevelOf(&other)->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return LTopLevelOf(&other)->isActiveWindow(); }));
    LWindowDestroy(&quiet);
    // An unwanted activation of the owner could arrive late, so pending events are run before
    // checking that the other window kept the keyboard.
    RunPendingEvents();
    EXPECT_TRUE(LTopLevelOf(&other)->isActiveWindow());

    LTopLevelOf(&owned)->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return LTopLevelOf(&owned)->isActiveWindow(); }));
    LWindowDestroy(&owned);
    // The other window was active just before the owned one, so this also shows that the keyboard
    // goes to the owner and not simply to the window used last.
    EXPECT_TRUE(WaitFor([&] { return LTopLevelOf(&owner)->isActiveWindow(); }));
}

TEST_F(WindowFunctions, SizesArePixelsOfTheScreenTheWindowIsOn) {
    RecordingWindow window;
    CreateShown(window, 400, 300);
    std::int32_t width = 0, height = 0;
    LWindowGetSize(&window, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);

    // The second screen (scale 2) starts after the primary's 1440 pixels. A
    // rectangle places the frame; the view is the frame less the decorations.
    LWindowSetRect(&window, 1440 + 200, 100, 600, 400, false);
    // The scale changes only once the window has arrived on the other screen, and the pixel sizes
    // below depend on it.
    ASSERT_TRUE(WaitFor([&] { return LViewGetBackingScale(window.view) == 2.0; }));
    QWidget* top = ViewOf(window)->window();
    EXPECT_EQ(top->frameGeometry().size(), QSize(300, 200));
    std::int32_t x = 0, y = 0;
    window.GetWindowPos(&x, &y);
    EXPECT_EQ(x, 1640);
    EXPECT_EQ(y, 100);
    window.GetPlacementSize(&width, &height);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 400);
    // GetPlacementSize measures the frame, LWindowGetSize the view inside it. The decorations'
    // size varies with the platform, so the expected values come from the actual view.
    LWindowGetSize(&window, &width, &height);
    EXPECT_EQ(width, 2 * ViewOf(window)->width());
    EXPECT_EQ(height, 2 * ViewOf(window)->height());

    // The information strip counts out of the height.
    new TestControl(ViewOf(window), kLInfoStripId);
    EXPECT_EQ(LWindowGetStripHeight(window.view), 60);
    LWindowGetSize(&window, &width, &height);
    EXPECT_EQ(height, 2 * ViewOf(window)->height() - 60);
}

TEST_F(WindowFunctions, KeepOnScreenPullsAWindowBackOntoItsScreen) {
    struct Case {
        std::int32_t x, y, wantX, wantY;
    };
    // Frames of 300 x 200 on the primary screen (1440 x 900).
    const Case cases[] = {{1300, 100, 1440 - 300, 100}, {100, 850, 100, 900 - 200}, {-40, -30, 0, 0}};
    for (const Case& c : cases) {
        RecordingWindow window;
        CreateShown(window);
        // The last argument asks for the window to be kept on screen; calls that want the
        // rectangle taken as given pass false.
        LWindowSetRect(&window, c.x, c.y, 300, 200, true);
        std::int32_t x = 0, y = 0;
        window.GetWindowPos(&x, &y);
        EXPECT_EQ(x, c.wantX) << c.x;
        EXPECT_EQ(y, c.wantY) << c.y;
    }
}

TEST_F(WindowFunctions, RestoringPlacementKeepsTheWindowInsideTheWorkArea) {
    struct Case {
        const char* name;
        const char* width;
        const char* height;
        const char* x;
        const char* y;
        const char* maximized;
        bool maximiseByDefault;
        std::int32_t wantX, wantY, wantWidth, wantHeight;
        bool wantZoomed;
    };
    // The primary screen's work area is 1440 x 900; defaults 500 x 400,
    // minimum 300 x 200.
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, nullptr, nullptr, nullptr, false, 200, 200, 500, 400, false},
        {"too wide", "2000", "300", "0", "0", nullptr, false, 0, 0, 1440, 300, false},
        {"past the right edge", "600", "300", "1200", "50", "0", false, 840, 50, 600, 300, false},
        {"below the minimum", "100", "50", "10", "10", nullptr, false, 10, 10, 300, 200, false},
        {"\"0\" beats maximise by default", "600", "300", "20", "30", "0", true, 20, 30, 600, 300, false},
        {"\"1\" zooms", "600", "300", "20", "30", "1", false, 0, 0, 0, 0, true},
        {"empty means the default", "600", "300", "20", "30", "", true, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        std::string section = Section("Restore");
        // A null pointer leaves the value out of the section altogether, which is a different case
        // from storing an empty string, as the last row does.
        if (c.width) Store(section, "Width", c.width);
        if (c.height) Store(section, "Height", c.height);
        if (c.x) Store(section, "X", c.x);
        if (c.y) Store(section, "Y", c.y);
        if (c.maximized) Store(section, "Maximized", c.maximized);
        RecordingWindow window;
        CreateShown(window, 500, 400);
        LWindowRestorePlacement(&window, section.c_str(), 500, 400, 300, 200, c.maximiseByDefault);
        LNativeWindowWidget* top = LTopLevelOf(&window);
        if (c.wantZoomed) {
            // Maximising may finish only after events have run, so it is waited for. The frame is
            // then the platform's choice, and the row ends here.
            EXPECT_TRUE(WaitFor([&] { return top->isMaximized(); })) << c.name;
            continue;
        }
        EXPECT_FALSE(top->isMaximized()) << c.name;
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        window.GetWindowPos(&x, &y);
        window.GetPlacementSize(&width, &height);
        EXPECT_EQ(x, c.wantX) << c.name;
        EXPECT_EQ(y, c.wantY) << c.name;
        EXPECT_EQ(width, c.wantWidth) << c.name;
        EXPECT_EQ(height, c.wantHeight) << c.name;
    }
}

TEST_F(WindowFunctions, SavingRestoringAndSavingAgainStoresTheSameValuesWithAToolBar) {
    std::string section = Section("ToolBar");
    RecordingWindow first;
    CreateShown(first, 700, 500);
    auto* toolBar = new QToolBar;
    // A fixed height keeps the sums independent of the widget style: the 500-pixel frame less 40
    // gives the 460 expected below.
    toolBar->setFixedHeight(40);
    LTopLevelOf(&first)->SetToolBar(toolBar);
    LWindowSetRect(&first, 100, 120, 700, 500, false);
    ASSERT_EQ(LWindowGetToolbarHeight(first.view), 40);
    first.SavePlacement(section.c_str());
    const std::string saved[] = {Read(section, "X"), Read(section, "Y"), Read(section, "Width"),
                                 Read(section, "Height"), Read(section, "Maximized")};
    EXPECT_EQ(saved[3], "460") << "the stored height leaves the tool bar out";

    // Saving takes the tool bar's 40 off, so restoring has to add it back. If it did not, the
    // stored height would shrink at each launch, from 460 to 420 to 380; repeating the round trip
    // exposes such drift.
    for (int launch = 0; launch < 3; ++launch) {
        RecordingWindow next;
        // Deliberately another size than the saved one, so equal values afterwards must have come
        // from the settings.
        CreateShown(next, 640, 480);
        auto* bar = new QToolBar;
        bar->setFixedHeight(40);
        // The tool bar is attached before restoring, as it was before the first saving, so that
        // both count the same 40 pixels.
        LTopLevelOf(&next)->SetToolBar(bar);
        LWindowRestorePlacement(&next, section.c_str(), 640, 480, 100, 100, false);
        next.SavePlacement(section.c_str());
        EXPECT_EQ(Read(section, "X"), saved[0]) << launch;
        EXPECT_EQ(Read(section, "Y"), saved[1]) << launch;
        EXPECT_EQ(Read(section, "Width"), saved[2]) << launch;
        EXPECT_EQ(Read(section, "Height"), saved[3]) << launch;
        EXPECT_EQ(Read(section, "Maximized"), saved[4]) << launch;
    }
}

TEST_F(WindowFunctions, EmbeddedWindowsLiveInTheirParentsView) {
    RecordingWindow parent;
    CreateShown(parent);
    RecordingWindow pane;
    LNativeView* view = LWindowCreateEmbeddedView(&pane, &parent, false, false);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(pane.topLevel);
    EXPECT_EQ(LQtWidget(view)->parentWidget(), ViewOf(parent));
    // An embedded window is not a top level itself, so the search goes up to the window that holds
    // it.
    EXPECT_EQ(LWindowGetTopLevel(&pane), &parent);
    EXPECT_EQ(pane.charHeightPoints, parent.charHeightPoints);
    // For an embedded window the rectangle is relative to the parent's view, not to the screen.
    LWindowSetRect(&pane, 20, 40, 200, 100, false);
    EXPECT_EQ(LQtWidget(view)->geometry(), QRect(20, 40, 200, 100));
    pane.ShowWindow(false);
    EXPECT_FALSE(LWindowIsVisible(&pane));
    pane.ShowWindow(true);
    EXPECT_TRUE(LWindowIsVisible(&pane));

    RecordingWindow scrolling;
    // The last argument asks for vertical scrolling, which puts the view inside a scroll view;
    // visibility then has to be judged by that outer widget.
    LWindowCreateEmbeddedView(&scrolling, &parent, false, true);
    EXPECT_TRUE(scrolling.scrollsVertically);
    ASSERT_NE(LHostScrollViewOf(&scrolling), nullptr);
    scrolling.ShowWindow(false);
    EXPECT_TRUE(LHostScrollViewOf(&scrolling)->isHidden()) << "show and hide act on the scroll view";
    EXPECT_FALSE(LWindowIsVisible(&scrolling));
}

TEST_F(WindowFunctions, TheTitleBarHeightFollowsTheWindowRecord) {
    struct Case {
        const char* what;
        LTitleBarFacts facts;
        std::int32_t height;
    } cases[] = {
        {"no window record", {false, false, true, 500, 478, 2}, 0},
        {"in a scroll view, second flag clear", {true, true, false, 500, 478, 2}, 0},
        {"in a scroll view, second flag set", {true, true, true, 500, 478, 2}, 44},
        {"500-point frame, 478-point titled content, scale 2", {true, false, false, 500, 478, 2}, 44},
        {"halves round up on each side", {true, false, true, 100.25, 80.25, 2}, 40},
        {"scale 1", {true, false, true, 300, 272, 1}, 28},
    };
    // The height is frame less content, in pixels: (500 - 478) x 2 = 44. Each side is scaled and
    // rounded before subtracting, so 100.25 and 80.25 give 200.5 and 160.5, then 201 - 161 = 40.
    // The third flag matters only in a scroll view: there a clear one gives 0, while outside one
    // the height is 44 even when it is clear.
    for (const Case& c : cases) EXPECT_EQ(LTitleBarHeightOf(c.facts), c.height) << c.what;
    // Neither a null window nor a record without a view has a frame to measure, and both must give
    // 0.
    EXPECT_EQ(LGetTitleBarHeight(nullptr), 0);
    RecordingWindow detached;  // a record without a view
    EXPECT_EQ(LGetTitleBarHeight(&detached), 0);
}
