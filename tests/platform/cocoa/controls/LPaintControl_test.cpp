// Self-drawn controls in their host views: binding, sizes in pixels, dirty
// rectangles, painting in device pixels, focus, visibility, keys and posted
// commands.
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"
#include "platform/cocoa/controls/LCocoaPaintControlImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LPaintControl.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class PaintControl : public tessary::test::WindowTest {
protected:
    // A window on the second screen (backing scale 2).
    static void MoveToScaleTwo(RecordingWindow& window) {
        LWindowSetRect(&window, 1440 + 200, 100, 800, 600, false);
        // A failed assertion leaves this helper only, not the test that called it. The test would
        // go on at scale 1 and fail in its own checks.
        ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->devicePixelRatioF() == 2.0; }));
        // Lets the events that follow the change of screen pass, so that callers start from a
        // settled window.
        RunPendingEvents();
    }
};

// Records the host's calls; paints its whole area red.
class Recorder : public LPaintControl {
public:
    // One text for each call in the order they came, so tests can compare the whole sequence.
    std::vector<std::string> log;
    // The update rectangles as the painter gets them, in pixels.
    std::vector<LRectD> updates;
    // The alpha of the latest paint; 0 until the first one. Clear leaves it as it is.
    float paintAlpha = 0;

    void OnSize(std::int32_t width, std::int32_t height) override {
        log.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnShow(bool show) override { log.push_back(show ? "show" : "hide"); }
    void OnSetFocus() override { log.push_back("focus"); }
    void OnKillFocus() override { log.push_back("unfocus"); }
    void OnCommand(std::int32_t id, std::int32_t detail) override {
        log.push_back("command " + std::to_string(id) + "," + std::to_string(detail));
    }
    // Not taken, so the same key press goes on to OnChar. A test expects both entries, the key
    // first.
    bool OnKeyDown(std::uint64_t code) override {
        log.push_back("key " + std::to_string(code));
        return false;
    }
    bool OnChar(std::int8_t c) override {
        log.push_back("char " + std::to_string(int(c)));
        return true;
    }
    void OnBackingScaleChanged(double scale) override { log.push_back("scale " + std::to_string(int(scale))); }
    // Fills the whole control whatever the update rectangle is, so the pixels outside it must be
    // kept away by the clip.
    void Paint(LPaintContext& context) override {
        updates.push_back(context.rect);
        paintAlpha = context.globalAlpha;
        LGuiSolidBrush red(LMakeColorAlpha(255, 0, 0));
        context.FillRect(&red, 0, 0, float(Width()), float(Height()));
    }
    void Clear() {
        log.clear();
        updates.clear();
    }
};

// Counts the paint events of a widget; goes with it.
class PaintEventCounter : public QObject {
public:
    explicit PaintEventCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // False lets the event go on to the widget, which still paints as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Null when the view with this id is of another class. That includes a control with scrollers,
// where the id belongs to the scroll view around the host.
LCocoaPaintControlImpl* HostOf(RecordingWindow& window, std::int32_t id) {
    return qobject_cast<LCocoaPaintControlImpl*>(LQtWidget(LFindControlView(window.view, id)));
}

}  // namespace

TEST_F(PaintControl, AtScaleTwoTheControlWorksInPixels) {
    RecordingWindow window;
    CreateShown(window);
    MoveToScaleTwo(window);
    // Created with no size, so the first size the control is told comes from the resize below.
    LPaintControlCreate(&window, 7, 10, 10, 0, 0, LPaintControlFlags{});
    Recorder control;
    ASSERT_TRUE(control.Attach(&window, 7));
    EXPECT_EQ(control.backingScale, 2.0);

    LCocoaPaintControlImpl* host = HostOf(window, 7);
    host->resize(100, 20);
    host->resize(100, 20);  // the same whole-pixel size again
    // 100 x 20 points at scale 2 are 200 x 40 pixels. The repeated size must not be told again.
    EXPECT_EQ(control.log, std::vector<std::string>{"size 200x40"});
    EXPECT_EQ(control.Width(), 200);

    RunPendingEvents();
    control.Clear();
    // Takes x, y, width and height, whereas InvalidateRectInPoints takes left, top, right and
    // bottom.
    control.InvalidateRect(10, 10, 20, 20);  // pixels: points (5, 5, 10, 10)
    ASSERT_TRUE(WaitFor([&] { return !control.updates.empty(); }));
    EXPECT_EQ(control.updates.front().x, 10);
    EXPECT_EQ(control.updates.front().y, 10);
    EXPECT_EQ(control.updates.front().width, 20);
    EXPECT_EQ(control.updates.front().height, 20);

    // The control fills 200 x 40 device pixels: the whole view.
    const QImage shot = host->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(200, 40));
    // The last pixel of the last row: red here shows that the fill reaches the far corner and was
    // not left at half size.
    EXPECT_EQ(shot.pixelColor(199, 39), QColor(Qt::red));
}

// A rectangle {left, top, right, bottom} in drawing-target pixels is marked
// in points: divided by the backing scale.
TEST_F(PaintControl, RectanglesInPixelsAreMarkedInPointsAtEveryScale) {
    for (const bool scaleTwo : {false, true}) {
        SCOPED_TRACE(scaleTwo ? "scale 2" : "scale 1");
        RecordingWindow window;
        CreateShown(window);
        if (scaleTwo) MoveToScaleTwo(window);
        LPaintControlCreate(&window, 7, 10, 10, 0, 0, LPaintControlFlags{});
        Recorder control;
        EXPECT_EQ(control.ScaleToPixels(2.0f), 0) << "no parent window";
        control.InvalidateRectInPoints(0, 0, 10, 10);  // nothing without a parent
        ASSERT_TRUE(control.Attach(&window, 7));
        // The factor is multiplied by the vertical dialog unit and rounded to the nearest whole
        // number: a unit of 1.75 would give 3.5 and so 4.
        EXPECT_EQ(control.ScaleToPixels(2.0f), int(std::lround(2.0f * window.dialogUnitY)));
        LCocoaPaintControlImpl* host = HostOf(window, 7);
        host->resize(100, 40);
        RunPendingEvents();
        control.Clear();
        // 12 to 32 and 8 to 28 are 20 x 20 pixels. At scale 2 the mark is (6, 4, 10, 10) in points
        // and comes back to the painter as (12, 8, 20, 20). All four numbers are even, so halving
        // them loses nothing.
        control.InvalidateRectInPoints(12, 8, 32, 28);
        ASSERT_TRUE(WaitFor([&] { return !control.updates.empty(); }));
        // The painter gets pixels back: the marked points times the scale.
        EXPECT_EQ(control.updates.front().x, 12);
        EXPECT_EQ(control.updates.front().y, 8);
        EXPECT_EQ(control.updates.front().width, 20);
        EXPECT_EQ(control.updates.front().height, 20);
    }
}

TEST_F(PaintControl, AViewOfAnotherKindLeavesTheControlUnbound) {
    RecordingWindow window;
    CreateShown(window);
    // A child of the content view, which deletes it. It has the right id but is not a host for a
    // paint control.
    auto* plain = new tessary::test::TestControl(ViewOf(window), 8);
    Recorder control;
    EXPECT_FALSE(control.Attach(&window, 8));
    EXPECT_FALSE(control.IsBound());
    // A control without a host must bear every such call: this one does nothing, and the
    // conversion below answers 0.
    control.Invalidate();
    EXPECT_EQ(control.DialogUnitsX(4), 0);
    (void)plain;
}

TEST_F(PaintControl, TheHostTellsShowingFocusKeysAndPostedCommands) {
    RecordingWindow window;
    CreateShown(window);
    LPaintControlCreate(&window, 9, 0, 0, 50, 30, LPaintControlFlags{});
    Recorder control;
    ASSERT_TRUE(control.Attach(&window, 9));
    LCocoaPaintControlImpl* host = HostOf(window, 9);
    // Drops what attaching has logged, so the list compared at the end starts with the hide.
    control.Clear();

    host->hide();
    host->show();
    host->setFocus();
    QTest::keyClick(host, Qt::Key_A);
    // Posted and not sent, so it arrives when the event loop runs, after the key has been handled.
    LViewPostCommandToView(40, 2, LNativeViewOf(host));
    ASSERT_TRUE(WaitFor([&] { return !control.log.empty() && control.log.back() == "command 40,2"; }));
    // Done after the command was seen, so that losing the focus is surely the last entry.
    ViewOf(window)->setFocus();
    // Key_A without Shift gives the key code 65 and then the character 97, a small a.
    const std::vector<std::string> expected = {"hide", "show", "focus", "key 65", "char 97", "command 40,2",
                                               "unfocus"};
    EXPECT_EQ(control.log, expected);
}

TEST_F(PaintControl, ADocumentViewTakesTheSizeOfItsScrollView) {
    RecordingWindow window;
    CreateShown(window);
    LPaintControlFlags flags;
    flags.verticalScroller = 1;
    LPaintControlCreate(&window, 11, 0, 0, 120, 80, flags);
    // With a scroller the view found by the id is the scroll view, and the host that draws is its
    // document.
    auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(LQtWidget(LFindControlView(window.view, 11)));
    ASSERT_NE(scroll, nullptr);
    auto* document = qobject_cast<LCocoaPaintControlImpl*>(scroll->DocumentView());
    ASSERT_NE(document, nullptr);
    // The document does not carry the id 11 itself, so a search by id cannot find it in place of
    // the scroll view.
    EXPECT_EQ(document->Tag(), -1);

    Recorder control;
    // Makes the control take its size from the visible part. Otherwise the 500 of the document
    // would become its height.
    control.scrollHosted = true;
    ASSERT_TRUE(control.Attach(&window, 11));
    control.Clear();
    document->resize(120, 500);  // a tall document
    EXPECT_EQ(control.Width(), 120);
    EXPECT_EQ(control.Height(), 80) << "the visible size, not the document's";
}

TEST_F(PaintControl, DimmedRoundedAndDetached) {
    RecordingWindow window;
    CreateShown(window);
    LPaintControlCreate(&window, 12, 0, 0, 50, 30, LPaintControlFlags{});
    Recorder control;
    ASSERT_TRUE(control.Attach(&window, 12));
    LCocoaPaintControlImpl* host = HostOf(window, 12);

    control.cornerRadius = 4;
    control.dimWhenDisabled = true;
    // Disabled through the view, as any other control would be; the dimming must follow from that
    // state.
    LViewSetEnabled(LNativeViewOf(host), false);
    // The grab paints at once, so the alpha can be checked without running the event loop.
    const QImage shot = host->grab().toImage();
    EXPECT_FLOAT_EQ(control.paintAlpha, 0.5f);
    // Half-transparent red over the light background inside the clip; the
    // clip runs from 1 to 49 and 1 to 29 with round corners.
    // Half-transparent red over the light background (236) inside the clip;
    // the clip runs from 1 to 49 and 1 to 29 with round corners.
    const QColor inside = shot.pixelColor(25, 15);
    // Half of each colour: red is (236 + 255) / 2 = 245 and green is 236 / 2 = 118, as the fill
    // has no green. The 2 allows for rounding.
    EXPECT_NEAR(inside.red(), (236 + 255) / 2, 2);
    EXPECT_NEAR(inside.green(), 236 / 2, 2);
    EXPECT_EQ(shot.pixelColor(0, 15), QColor(236, 236, 236)) << "outside the clip";
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(236, 236, 236)) << "a round corner";
    // Column 48 is the last one inside a clip that ends at 49, so it must be painted like the
    // middle.
    EXPECT_NEAR(shot.pixelColor(48, 15).green(), 236 / 2, 2);

    control.Detach();
    EXPECT_FALSE(control.IsBound());
    // Both ways from the host back to the control must be cut, or a later paint or mouse event
    // would still reach it.
    EXPECT_EQ(host->PaintControl(), nullptr);
    EXPECT_EQ(host->MouseHandler(), nullptr);
    // Nothing was captured in this test, so releasing must work without a holder.
    LCocoaMouseCaptureImpl::Shared().ReleaseCapture();
}

TEST_F(PaintControl, ScaleChangesReachABoundControlOnly) {
    RecordingWindow window;
    CreateShown(window);
    LPaintControlCreate(&window, 13, 0, 0, 50, 30, LPaintControlFlags{});
    Recorder bound, detached;
    ASSERT_TRUE(bound.Attach(&window, 13));
    LPaintControlCreate(&window, 14, 0, 40, 50, 30, LPaintControlFlags{});
    ASSERT_TRUE(detached.Attach(&window, 14));
    // The host of this control stays in the window and goes through the change of scale with no
    // control bound to it.
    detached.Detach();
    bound.Clear();
    MoveToScaleTwo(window);
    // Searched for and not compared as a whole list, since the move may log other calls as well.
    EXPECT_NE(std::find(bound.log.begin(), bound.log.end(), "scale 2"), bound.log.end());
    // The size in points is still 50 x 30, but the control counts in pixels and so must be told
    // 100 x 60.
    EXPECT_NE(std::find(bound.log.begin(), bound.log.end(), "size 100x60"), bound.log.end());
    EXPECT_EQ(bound.backingScale, 2.0);
    EXPECT_EQ(std::find(detached.log.begin(), detached.log.end(), "scale 2"), detached.log.end());
}

TEST_F(PaintControl, ADestroyedHostLeavesTheControlUnbound) {
    RecordingWindow window;
    CreateShown(window);
    LPaintControlCreate(&window, 15, 0, 0, 50, 30, LPaintControlFlags{});
    Recorder control;
    ASSERT_TRUE(control.Attach(&window, 15));
    ASSERT_TRUE(control.CaptureMouse());
    // Deleted directly, while its control is bound and holds the mouse. The capture is shared by
    // all controls, so it must not keep a control whose host is gone.
    delete HostOf(window, 15);
    EXPECT_FALSE(control.IsBound());
    EXPECT_EQ(LCocoaMouseCaptureImpl::Shared().GetCapture(), nullptr);
    control.Invalidate();
    // Detaching a control that is already unbound must do nothing.
    control.Detach();
}

// A host can be painted after the window object it belongs to went: the
// widgets of a window deleted in full screen stay up, and are laid out and
// painted anew, until full screen has been left. Whether the window ended
// first or was just deleted, such a paint draws nothing.
TEST_F(PaintControl, AHostPaintedAfterItsWindowWentDrawsNothing) {
    for (const bool endedFirst : {false, true}) {
        SCOPED_TRACE(endedFirst ? "ended, then deleted" : "deleted");
        auto* gone = new RecordingWindow;
        CreateShown(*gone);
        LPaintControlCreate(gone, 16, 0, 0, 50, 30, LPaintControlFlags{});
        Recorder control;
        ASSERT_TRUE(control.Attach(gone, 16));
        // A guarded pointer, because the host belongs to the widgets and not to the window object,
        // and goes at a time of their own.
        QPointer<LCocoaPaintControlImpl> host = HostOf(*gone, 16);
        QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
        ASSERT_FALSE(top.isNull());
        ASSERT_TRUE(WaitFor([&] { return !control.updates.empty(); })) << "drawn while its window exists";

        // Ends the window in order first; in the other round the destructor has to do everything.
        if (endedFirst) gone->Close();
        delete gone;
        // The host is still there because the window has not left full screen yet; without this
        // the repaint below would have no widget.
        ASSERT_FALSE(host.isNull());
        ASSERT_TRUE(host->isVisible());
        // Forgets the paints made while the window existed, so any update found later came after
        // it went.
        control.Clear();
        auto* counter = new PaintEventCounter(host);
        host->repaint();
        // Shows that the paint event did reach the host; otherwise an empty list of updates could
        // simply mean that nothing was painted.
        EXPECT_EQ(counter->paints, 1);
        // The host and the counter go together with the top widget, so neither may be used after
        // this wait. The check that follows also covers paints made while full screen was being
        // left.
        ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
        EXPECT_TRUE(control.updates.empty());
        control.Detach();
    }
}
