// The window manager: metrics, close requests, Esc, live resizing and full
// screen.
#include <QAction>
#include <QApplication>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <vector>

#include "platform/cocoa/controls/LLiveWindows.h"
#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/qt/LScreenGeometry.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LInterWinMessageHandler.h"
#include "ui/framework/LKeyHandler.h"
#include "ui/framework/LResizable.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class WindowManager : public tessary::test::WindowTest {};

// A content view whose key handler may take the Escape key.
class KeyTakingView : public QWidget, public LViewTraits {
public:
    explicit KeyTakingView(bool takesEscape) : LViewTraits(this), takesEscape_(takesEscape) {}
    // Compares the whole code, so a code with any further bit set is not taken.
    bool HandleKeyCode(std::uint64_t code) override { return takesEscape_ && code == 0x35000000; }

private:
    bool takesEscape_;
};

// A window that widens the rectangle of its sizing event by 50 pixels.
class SizingWindow : public RecordingWindow {
public:
    class Handler : public LInterWinMessageHandler {
    public:
        explicit Handler(SizingWindow* owner) : owner_(owner) {}
        // The second value carries the address of a rectangle that belongs to the sender. The
        // handler changes it in place, and the sender reads the result from there.
        void HandleMessage(std::uint32_t id, std::int64_t edge, std::int64_t rect) override {
            // Must come before the cast: the value of another event need not be an address.
            if (id != kSizingEvent) return;
            owner_->edges.push_back(static_cast<int>(edge));
            auto* pixels = reinterpret_cast<LPixelRect*>(static_cast<std::intptr_t>(rect));
            // Moves the right side only. The left one stays, so the width grows by the same 50
            // pixels.
            if (owner_->widen) pixels->right += 50;
        }

    private:
        SizingWindow* owner_;
    };
    static constexpr std::uint32_t kSizingEvent = 4000;

    // The id set here is the one the handler compares with; if the two differed, the sizing events
    // would be dropped unseen.
    SizingWindow() : resizable(this) { resizable.sizingEventId = kSizingEvent; }
    // Runs before the members go, so no record is left pointing to the handler.
    ~SizingWindow() override { LRemoveLiveWindowRecord(this); }
    // Notes the client size and places nothing, so an entry shows that a layout was asked for.
    void LayoutControls(std::int32_t, std::int32_t, std::int32_t width, std::int32_t height) override {
        layouts.emplace_back(width, height);
    }

    LResizable resizable;
    Handler handler{this};
    bool registered = false;
    // Off at first, so that a resize can be watched without being changed.
    bool widen = false;
    std::vector<int> edges;
    std::vector<std::pair<int, int>> layouts;
};

// Counts the keys that reach the window's key handler; takes none.
class KeyDownRecorder : public LKeyHandler {
public:
    // False means not taken. The test relies on it to show that the space is consumed even so.
    bool OnKeyDown(std::uint64_t code) override {
        downs.push_back(code);
        return false;
    }
    std::vector<std::uint64_t> downs;
};

// Counts its paints.
class PaintCountingChild : public QWidget {
public:
    explicit PaintCountingChild(QWidget* parent) : QWidget(parent) { setGeometry(10, 10, 40, 40); show(); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

// A space typed without modifiers is never a shortcut: it reaches the
// window's key handling once and is consumed there even when nobody takes
// it. With a modifier it is a shortcut as any other key.
TEST_F(WindowManager, APlainSpaceGoesToTheKeyHandlingAndIsConsumed) {
    RecordingWindow window;
    CreateShown(window);
    QWidget* top = LTopLevelOf(&window);
    QWidget* content = ViewOf(window);
    // Declared after the window and so destroyed before it, which is why the view has to let go of
    // it at the end of the test.
    KeyDownRecorder keys;
    LViewSetKeyHandler(window.view, &keys);
    int plainShortcuts = 0, controlShortcuts = 0;
    // Children of the top widget but on the stack. They are destroyed before the window and leave
    // their parent by themselves, so they are not deleted a second time.
    QAction plain(top), control(top);
    plain.setShortcut(QKeySequence(Qt::Key_Space));
    control.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    top->addAction(&plain);
    top->addAction(&control);
    QObject::connect(&plain, &QAction::triggered, [&] { ++plainShortcuts; });
    QObject::connect(&control, &QAction::triggered, [&] { ++controlShortcuts; });
    // Shortcuts of a window fire only while it is active; without this wait a count of 0 would
    // prove nothing.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == top; }));
    for (QWidget* focus : {content, top}) {
        SCOPED_TRACE(focus == top ? "the window focused" : "the content view focused");
        focus->setFocus();
        keys.downs.clear();
        // Offers the press to the shortcuts before delivering it, as typing does, so the plain
        // action had its chance to fire.
        QTest::simulateEvent(focus, true, Qt::Key_Space, Qt::NoModifier, " ", false);
        QTest::simulateEvent(focus, false, Qt::Key_Space, Qt::NoModifier, " ", false);
        EXPECT_EQ(plainShortcuts, 0);
        EXPECT_EQ(keys.downs.size(), 1u);
        // Sent directly, past the shortcuts, so that the accepted flag can be read from the event
        // itself. It adds a second key to the recorder, which the next round clears.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(focus, &press);
        EXPECT_TRUE(press.isAccepted());
    }
    QTest::keyClick(content, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(controlShortcuts, 1);
    // The recorder goes before the window, so the view must not keep its address.
    LViewSetKeyHandler(window.view, nullptr);
}

// The window is drawn again when the window system tells that what shows of
// it changed; not while it is hidden.
TEST_F(WindowManager, AChangeOfWhatShowsOfTheWindowRedrawsIt) {
    RecordingWindow window;
    CreateShown(window);
    QWidget* top = LTopLevelOf(&window);
    auto* counter = new PaintCountingChild(ViewOf(window));
    ASSERT_TRUE(WaitFor([&] { return counter->paints > 0; }));
    // Lets the remaining paints of the first showing pass, so that they are not counted as the
    // answer to the event below.
    tessary::test::RunPendingEvents();
    QWindow* handle = top->windowHandle();
    ASSERT_NE(handle, nullptr);
    counter->paints = 0;
    QExposeEvent uncovered{QRegion(0, 0, 100, 100)};
    QCoreApplication::sendEvent(handle, &uncovered);
    EXPECT_TRUE(WaitFor([&] { return counter->paints > 0; }));
    top->hide();
    tessary::test::RunPendingEvents();
    counter->paints = 0;
    // An empty region tells that nothing of the window shows.
    QExposeEvent hidden{QRegion()};
    QCoreApplication::sendEvent(handle, &hidden);
    // There is nothing to wait for when no paint is expected, so the pending events are run once
    // and the count is read after that.
    tessary::test::RunPendingEvents();
    EXPECT_EQ(counter->paints, 0);
}

TEST_F(WindowManager, CharacterMetricsAreWholePointsTimesTheBackingScale) {
    RecordingWindow window;
    CreateShown(window);
    EXPECT_GT(window.charWidthPoints, 0);
    // The cast to int drops a fraction: 7.0 stays 7.0 and passes, while 7.5 would become 7.0 and
    // fail.
    EXPECT_EQ(window.charWidthPoints, static_cast<float>(static_cast<int>(window.charWidthPoints)));
    EXPECT_EQ(window.charHeightPoints, static_cast<float>(static_cast<int>(window.charHeightPoints)));
    // The window is still on the first screen, of scale 1, where points and pixels are the same.
    EXPECT_EQ(window.charWidthPixels, window.charWidthPoints);

    // Onto the screen of scale 2: the pixel metrics double.
    LWindowMove(&window, 1440 + 100, 100, 400, 300);
    // For example, a width of 7 points gives 14 pixels here, while the width in points stays as it
    // was.
    ASSERT_TRUE(WaitFor([&] { return window.charWidthPixels == 2 * window.charWidthPoints; }));
    EXPECT_EQ(window.charHeightPixels, 2 * window.charHeightPoints);
}

TEST_F(WindowManager, EscapeSendsCancelUnlessTheKeyHandlerTakesIt) {
    for (bool takes : {false, true}) {
        RecordingWindow window;
        window.callBase = false;
        LWindowCreate(&window, 300, 200, kLWindowTitled, false, nullptr);
        LNativeWindowWidget* top = LTopLevelOf(&window);
        // A content view with a key handler of its own.
        auto* content = new KeyTakingView(takes);
        // The order matters: the window is unbound while the old view still exists, then the view
        // is deleted and replaced, and the window gets the new view before it is bound again.
        LUnbindWindowFromView(ViewOf(window));
        delete top->ContentView();
        top->SetContentView(content);
        window.view = LNativeViewOf(content);
        LBindWindowToView(content, &window);
        LWindowPrepareToShow(&window, kLShowCentredOnScreen, true);
        tessary::test::RunPendingEvents();
        // Showing may already have sent commands; just those caused by the key are to be counted.
        window.commands.clear();
        LWindowSetCloseByEsc(&window, true);
        // The key goes to the top widget, not to the content view, so the content's handler sees
        // it only because the window asks it first.
        QTest::keyClick(top, Qt::Key_Escape);
        EXPECT_EQ(window.commands.size(), takes ? 0u : 1u) << takes;
        if (!takes) {
            EXPECT_EQ(window.commands[0].id, kLCommandCancel);
        }
    }

    // Closing by Esc was not switched on for this window, so the key must send no command.
    RecordingWindow notClosing;
    notClosing.callBase = false;
    CreateShown(notClosing);
    QTest::keyClick(LTopLevelOf(&notClosing), Qt::Key_Escape);
    EXPECT_TRUE(notClosing.commands.empty());
}

TEST_F(WindowManager, ACloseRequestAsksOnCancelAndThenCloses) {
    RecordingWindow refusing;
    CreateShown(refusing);
    refusing.cancelAnswer = false;
    // OnCancel says no, so the close event is refused and the view stays in place.
    EXPECT_FALSE(LTopLevelOf(&refusing)->close());
    EXPECT_NE(refusing.view, nullptr);

    RecordingWindow closing;
    CreateShown(closing);
    LTopLevelOf(&closing)->close();
    EXPECT_EQ(closing.view, nullptr) << "Close ended the window";
    EXPECT_EQ(closing.destroys, 1);
}

TEST_F(WindowManager, ALiveResizeNamesTheDraggedEdgeAndTakesTheRectangleTheHandlerAsks) {
    SizingWindow window;
    CreateShown(window, 400, 300);
    // The sizing event is delivered through the window's record, so the window has to be
    // registered before a resize can be noticed.
    LRegisterLiveWindow(&window, &window.handler, &window.registered);
    // Tells the manager which event id to send while the window is resized.
    LTopLevelOf(&window)->Manager()->SetResizableHandler(&window.resizable);
    LNativeWindowWidget* top = LTopLevelOf(&window);
    QRect start = top->FrameRect();

    // The left edge: x and width change.
    top->SetFrameRect(start.adjusted(-30, 0, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return !window.edges.empty(); }));
    EXPECT_EQ(window.edges.back(), 1);
    EXPECT_FALSE(window.layouts.empty()) << "the client size changed";

    // The handler widens the rectangle: the window takes the wider frame.
    window.widen = true;
    // Read again, because the first resize has changed the frame.
    QRect before = top->FrameRect();
    top->SetFrameRect(before.adjusted(0, 0, 20, 0));  // the right edge
    // 20 from the drag and 50 from the handler make 70; at scale 1 the handler's pixels equal
    // points.
    ASSERT_TRUE(WaitFor([&] { return top->FrameRect().width() == before.width() + 70; }));
    EXPECT_EQ(window.edges.back(), 2);
}

TEST_F(WindowManager, EdgeCodesFollowTheFramesBeforeAndAfter) {
    // Frames have their origin at the bottom left.
    const LScreenRect before{100, 100, 400, 300};
    struct Case {
        LScreenRect after;
        int code;
    };
    // Only sides that move count. A height of 340 at y 100 lifts the top from 400 to 440, code 3.
    // The same height at y 60 keeps the top at 400 and moves the bottom, code 6.
    const Case cases[] = {
        {{70, 100, 430, 300}, 1},   // left edge
        {{100, 100, 450, 300}, 2},  // right edge
        {{100, 100, 400, 340}, 3},  // top edge
        {{70, 100, 430, 340}, 4},   // top-left corner
        {{100, 100, 450, 340}, 5},  // top-right corner
        {{100, 60, 400, 340}, 6},   // bottom edge
        {{70, 60, 430, 340}, 7},    // bottom-left corner (origin and both sizes)
        {{100, 60, 450, 340}, 8},   // bottom-right corner
    };
    // The new frame comes first and the old one second; swapped, growing would look like
    // shrinking.
    for (const Case& c : cases) EXPECT_EQ(LDraggedEdgeCode(c.after, before), c.code) << c.code;
}

TEST_F(WindowManager, RequestsDuringALeaveFullScreenTransitionWaitForItsEnd) {
    // Hide and close asked during the same transition: it closes.
    RecordingWindow window;
    CreateShown(window);
    LMacWindowManager* manager = LTopLevelOf(&window)->Manager();
    manager->ToggleFullScreen();
    ASSERT_TRUE(WaitFor([&] { return manager->IsWindowInFullScreen(); }));
    window.ShowWindow(false);  // leaves full screen, hides at its end
    EXPECT_TRUE(manager->IsWindowTogglingFullScreen());
    window.Close();
    // The view is given up at once, while the destroy count may follow later and is waited for. It
    // must end at 1 although a hide was pending too.
    EXPECT_EQ(window.view, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window.destroys == 1; }));

    // A size set while leaving is applied once the transition has ended.
    RecordingWindow sized;
    CreateShown(sized, 400, 300);
    LNativeWindowWidget* top = LTopLevelOf(&sized);
    // The first window has ended, so its manager must not be used any further.
    manager = top->Manager();
    manager->ToggleFullScreen();
    ASSERT_TRUE(WaitFor([&] { return manager->IsWindowInFullScreen(); }));
    manager->ToggleFullScreen();
    ASSERT_TRUE(manager->IsWindowTogglingFullScreen());
    LWindowSetSize(&sized, 500, 250, false);  // frame width, content height
    // Still the old width: the request is kept and not applied in the middle of the transition.
    EXPECT_NE(top->FrameRect().width(), 500);
    // Two different measures, as in the call: the width of the whole frame, but the height of the
    // content without the title bar.
    ASSERT_TRUE(WaitFor([&] { return top->FrameRect().width() == 500 && top->height() == 250; }))
        << top->FrameRect().width() << " x " << top->height();
    EXPECT_FALSE(manager->IsWindowTogglingFullScreen());
}

TEST_F(WindowManager, ClosingAFullScreenWindowLeavesFullScreenFirst) {
    auto* window = new RecordingWindow;
    CreateShown(*window);
    // The widget deletes itself some time after the window object has gone; the guarded pointer
    // turns null then and can be waited for.
    QPointer<LNativeWindowWidget> top = LTopLevelOf(window);
    top->Manager()->ToggleFullScreen();
    ASSERT_TRUE(WaitFor([&] { return top->isFullScreen(); }));
    window->cancelAnswer = true;
    top->close();
    // The full screen state is dropped within close(), while the window itself ends later, from
    // the event loop.
    EXPECT_FALSE(top->isFullScreen());
    EXPECT_NE(window->view, nullptr) << "closed only once full screen is left";
    ASSERT_TRUE(WaitFor([&] { return window->view == nullptr; }));
    // Deletes the window object alone; its top widget is expected to follow on its own.
    delete window;
    ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
}
