// Window content views, scroll views and the background surface: painting,
// enabling as one, scrolling, and rendering only when needed.
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LCocoaPaintControlImpl.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LOffscreenSurface.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LScrollView.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::TestControl;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class ContentViews : public tessary::test::WindowTest {
protected:
    // Moves the window, waits until its view reports a pixel ratio of 2, then lets the events that
    // the move queued run. A failed ASSERT_TRUE returns from this helper only, not from the test
    // that called it.
    static void MoveToScaleTwo(RecordingWindow& window) {
        LWindowSetRect(&window, 1440 + 200, 100, 800, 600, false);
        ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->devicePixelRatioF() == 2.0; }));
        RunPendingEvents();
    }
};

// Gives null if the window's view is of another class.
LCocoaWindowContentView* ContentOf(RecordingWindow& window) {
    return dynamic_cast<LCocoaWindowContentView*>(ViewOf(window));
}

QColor Grey(int level) { return QColor(level, level, level); }

}  // namespace

TEST_F(ContentViews, TheBackgroundIsDarkGreyOrTheLightWindowColourAtEitherScale) {
    RecordingWindow window;
    CreateShown(window);
    LCocoaWindowContentView* content = ContentOf(window);
    EXPECT_EQ(content->grab().toImage().pixelColor(10, 10), Grey(236));
    content->SetHasDarkBackground(true);
    EXPECT_EQ(content->grab().toImage().pixelColor(10, 10), Grey(75));
    MoveToScaleTwo(window);
    const QImage shot = content->grab().toImage();
    EXPECT_EQ(shot.devicePixelRatio(), 2.0);
    EXPECT_EQ(shot.pixelColor(1, 1), Grey(75));
    // At this scale the image has two pixels for each point. Reading its last pixel shows that the
    // background fills the whole doubled image and not just the quarter that point sizes would
    // cover.
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), Grey(75));
}

TEST_F(ContentViews, AViewThatIsNotOpaqueLeavesWhatLiesBeneath) {
    RecordingWindow window;
    CreateShown(window);
    LCocoaWindowContentView* content = ContentOf(window);
    QWidget* top = content->window();
    QPalette palette = top->palette();
    // A colour that neither background uses, so finding it in the picture proves that it showed
    // through the content view.
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    top->setPalette(palette);
    content->SetOpaque(false);
    const QImage shot = top->grab().toImage();
    // The picture is of the top widget, so the point inside the content view has to be converted
    // to the top widget's coordinates.
    const QPoint inside = content->mapTo(top, QPoint(10, 10));
    EXPECT_EQ(shot.pixelColor(inside), QColor(10, 200, 30));
}

TEST_F(ContentViews, DisablingTheWindowRemembersWhatWasDisabledAlready) {
    RecordingWindow window;
    CreateShown(window);
    auto* a = new TestControl(ViewOf(window), 1);
    auto* checkBox = new TestControl(ViewOf(window), 2);
    auto* b = new TestControl(ViewOf(window), 3);
    // Disabled by itself before the window is, which the later enabling has to respect.
    LViewSetEnabled(LNativeViewOf(checkBox), false);

    LViewSetEnabled(window.view, false);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(ContentOf(window)->IsViewEnabled());
    // Disabling again does nothing: the record stays.
    LViewSetEnabled(LNativeViewOf(a), true);
    // If this call disabled the children again, a would turn off. If it took a new record, b would
    // be noted as disabled beforehand and would stay off after the window is enabled.
    LViewSetEnabled(window.view, false);
    EXPECT_TRUE(a->isEnabled());
    // Turned off again so that finding it enabled below proves that the record brought it back.
    LViewSetEnabled(LNativeViewOf(a), false);

    LViewSetEnabled(window.view, true);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(checkBox->isEnabled()) << "disabled before, disabled after";

    // An embedded window's view answers disabled inside a disabled holder.
    RecordingWindow page;
    LWindowCreateEmbeddedView(&page, &window, false, false);
    auto* pageView = dynamic_cast<LCocoaWindowContentView*>(ViewOf(page));
    ASSERT_NE(pageView, nullptr);
    EXPECT_TRUE(pageView->IsViewEnabled());
    LViewSetEnabled(window.view, false);
    // Nothing was called on the page itself; its answer changes because the view that holds it was
    // disabled.
    EXPECT_FALSE(pageView->IsViewEnabled());
    LViewSetEnabled(window.view, true);
}

namespace {

// A scroll view's portable side that counts its scroll notices.
class CountingScrollView : public LScrollView {
public:
    void OnScroll() override { ++scrolls; }
    int scrolls = 0;
};

}  // namespace

TEST_F(ContentViews, ContentThatFitsShowsNoScrollerAndScrollsNothing) {
    RecordingWindow window;
    CreateShown(window, 400, 300);
    CountingScrollView scroll;
    scroll.Attach(&window, 0);
    ASSERT_NE(scroll.scrollView, nullptr);
    ASSERT_NE(scroll.documentView, nullptr);
    LNativeView* first = scroll.scrollView;
    scroll.Attach(&window, 0);  // only once
    EXPECT_EQ(scroll.scrollView, first);
    auto* view = dynamic_cast<LCustomCocoaScrollView*>(LQtWidget(scroll.scrollView));
    // Makes the visible area 200 by 100, the size on which the numbers below rest. The event pass
    // lets the layout settle before anything is measured.
    view->resize(200, 100);
    RunPendingEvents();

    // Smaller than the visible area both ways, so the document view is stretched to 200 by 100
    // instead of shrinking to 50 by 40.
    scroll.SetContentExtent(50, 40);
    RunPendingEvents();
    EXPECT_EQ(LQtWidget(scroll.documentView)->size(), QSize(200, 100)) << "as large as the visible area";
    EXPECT_FALSE(scroll.IsVerticallyScrollable());
    EXPECT_FALSE(view->CornerView()->isVisibleTo(view));

    // Without shown scrollers a scroll brings no notice.
    view->SetScrollers(false, false);
    scroll.SetContentExtent(500, 400);
    RunPendingEvents();
    scroll.ScrollToY(10);
    // The position does change with the scrollers off; it is just the notice that is left out.
    EXPECT_EQ(scroll.GetScrollY(), 10);
    EXPECT_EQ(scroll.scrolls, 0);

    view->SetScrollers(true, true);
    scroll.SetContentExtent(500, 400);
    RunPendingEvents();
    EXPECT_TRUE(scroll.IsVerticallyScrollable());
    EXPECT_TRUE(scroll.IsHorizontallyScrollable());
    // The corner fills the last scroller-wide square at the bottom right.
    const int s = view->ScrollerWidth();
    EXPECT_TRUE(view->CornerView()->isVisibleTo(view));
    EXPECT_EQ(view->CornerView()->mapTo(view, QPoint(0, 0)), QPoint(200 - s, 100 - s));
    // The vertical scroller takes its width from the visible area: with a scroller 15 wide, 185 of
    // the 200 would remain.
    EXPECT_EQ(scroll.GetVisibleWidth(), 200 - s);
    scroll.ScrollToY(30);
    EXPECT_EQ(scroll.GetScrollY(), 30);
    // The counter still stood at 0, so changing the scrollers and the extent brought no notice of
    // its own.
    EXPECT_EQ(scroll.scrolls, 1);
}

TEST_F(ContentViews, AScrollViewIgnoringTheWheelLetsTheEnclosingViewScroll) {
    RecordingWindow window;
    CreateShown(window, 400, 300);
    CountingScrollView outer;
    outer.Attach(&window, 0);
    // Far taller than the 300 high window, so the outer view has room to move when a wheel event
    // reaches it.
    outer.SetContentExtent(400, 2000);
    auto* outerView = dynamic_cast<LCustomCocoaScrollView*>(LQtWidget(outer.scrollView));
    // Placed inside the outer view's document, which makes the outer view the next one up for a
    // wheel event that the inner view passes on.
    auto* inner = new LCustomCocoaScrollView(QRect(0, 0, 100, 100), 5, LQtWidget(outer.documentView));
    auto* content = new QWidget;
    content->resize(100, 1000);
    inner->SetSubView(content);
    inner->show();
    RunPendingEvents();

    // Sends one downward wheel step to the inner viewport, at a point given in that viewport's own
    // coordinates.
    auto wheel = [&] {
        const QPointF at(50, 50);
        QWheelEvent event(at, inner->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Only wheel events from the desktop travel up to enclosing views;
        // sending would mark it as the program's own.
        QSpontaneKeyEvent::setSpontaneous(&event);
        // Calls notify directly because sendEvent would clear the mark just set.
        qApp->notify(inner->viewport(), &event);
    };
    wheel();
    EXPECT_GT(inner->verticalScrollBar()->value(), 0);
    // The inner view had room to scroll and used up the event, so the outer one stays put.
    EXPECT_EQ(outerView->verticalScrollBar()->value(), 0);
    inner->SetIgnoreScrollWheel(true);
    wheel();
    EXPECT_GT(outerView->verticalScrollBar()->value(), 0);
}

namespace {

// A surface that counts its renders.
class CountingSurface : public LOffscreenSurface {
public:
    // Counts, then lets the base class draw as usual, so a test can tell a paint that reuses the
    // cached image from one that renders anew.
    void Render(std::int32_t width, std::int32_t height) override {
        ++renders;
        LOffscreenSurface::Render(width, height);
    }
    int renders = 0;
};

}  // namespace

TEST_F(ContentViews, AGradientSurfaceRendersOnceForItsSize) {
    RecordingWindow window;
    CreateShown(window, 200, 100);
    CountingSurface surface;
    surface.kind = kLSurfaceGradientDown;
    surface.gradientColors[0] = LMakeRGBColor(255, 0, 0);
    surface.gradientColors[1] = LMakeRGBColor(0, 0, 255);
    surface.AttachView(&window);
    LCocoaWindowContentView* content = ContentOf(window);
    QImage shot = content->grab().toImage();
    content->grab();
    EXPECT_EQ(surface.renders, 1) << "two paints, one render";
    // Row 1 lies slightly inside the fade, so the check is a limit and not an exact 255: an even
    // fade over 100 rows would leave about 251 there.
    EXPECT_GT(shot.pixelColor(100, 1).red(), 240);
    EXPECT_GT(shot.pixelColor(100, 98).blue(), 240);

    LWindowSetSize(&window, 300, 150, false);
    RunPendingEvents();
    content->grab();
    EXPECT_EQ(surface.renders, 2) << "a new size renders again";
    // The cached size is in pixels. Here it equals the view's width; after the move to scale two
    // it must be double, so 800 points would give 1600.
    EXPECT_EQ(surface.cachedWidth, content->width());

    MoveToScaleTwo(window);
    content->grab();
    EXPECT_EQ(surface.cachedWidth, content->width() * 2) << "the pixel size of the new screen";
    // Takes the surface off the window, so that the one made below can be attached in its place.
    surface.DetachView();
    EXPECT_EQ(LOffscreenSurface::Of(window.view), nullptr);

    // Across: red at the left edge, blue at the right.
    LOffscreenSurface across;
    across.kind = kLSurfaceGradientAcross;
    across.gradientColors[0] = LMakeRGBColor(255, 0, 0);
    across.gradientColors[1] = LMakeRGBColor(0, 0, 255);
    across.AttachView(&window);
    // Taken at scale two, hence positions worked out from the image's own size and not from the
    // view's.
    shot = content->grab().toImage();
    EXPECT_GT(shot.pixelColor(1, shot.height() / 2).red(), 240);
    EXPECT_GT(shot.pixelColor(shot.width() - 2, shot.height() / 2).blue(), 240);
    // Comparing the middle with the quarter shows that blue grows from left to right between the
    // edges as well.
    EXPECT_GT(shot.pixelColor(shot.width() / 2, 1).blue(), shot.pixelColor(shot.width() / 4, 1).blue());
}

TEST_F(ContentViews, SurfacesOfColoursAndMissingImages) {
    RecordingWindow window;
    CreateShown(window, 200, 100);
    LCocoaWindowContentView* content = ContentOf(window);

    LOffscreenSurface windowColour;
    windowColour.kind = kLSurfaceWindowBackground;
    QPalette palette = content->window()->palette();
    palette.setColor(QPalette::Window, Grey(75));  // what a dark window sets
    content->window()->setPalette(palette);
    windowColour.AttachView(&window);
    // The colour comes from the window's palette, since none was set on the surface itself.
    EXPECT_EQ(content->grab().toImage().pixelColor(5, 5), Grey(75));
    windowColour.DetachView();

    LOffscreenSurface solid;
    // No kind is set here: giving the colour is enough to get a plain fill.
    solid.SetBackgroundColor(LMakeRGBColor(0, 128, 0));
    solid.AttachView(&window);
    EXPECT_EQ(content->grab().toImage().pixelColor(5, 5), QColor(0, 128, 0));
    solid.DetachView();

    LOffscreenSurface picture;
    // No image is given, so painting has to get by without one and leave the cache empty.
    picture.kind = kLSurfaceImage;
    picture.AttachView(&window);
    content->grab();
    EXPECT_TRUE(picture.cachedImage.IsEmpty());
}

namespace {

// Content 100 pixels wide and 1000 high; paints where it is told.
class Column : public LScrollingPaintControl {
public:
    // Serves two calls. When measuring, it writes the content's natural size through the pointers;
    // when painting, it reads the size of the visible part from them. Height comes before width in
    // the parameters, while `painted` holds width first.
    void Paint(LPaintContext& context, std::int32_t* height, std::int32_t* width, bool measure) override {
        if (measure) {
            *width = 100;
            *height = 1000;
            return;
        }
        painted = {*width, *height};
        LGuiSolidBrush red(LMakeColorAlpha(255, 0, 0));
        context.FillRect(&red, 0, 0, 10, 10);  // the top left of what is visible
    }
    std::pair<int, int> painted;
};

}  // namespace

TEST_F(ContentViews, AScrollingPaintControlPaintsTheVisiblePart) {
    RecordingWindow window;
    CreateShown(window, 400, 300);
    Column column;
    // Both the scroll view and the paint control side have an Attach, so each call names its base.
    // The scroll view is attached and scrollHosted set before the paint control attaches.
    column.LScrollView::Attach(&window, 0);
    column.scrollHosted = true;
    auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(LQtWidget(column.LScrollView::scrollView));
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(column.LPaintControl::Attach(&window, 0));
    // The column measures 100 by 1000. Its width is raised to the 200 given here, while its height
    // exceeds the 100 given and so can be scrolled.
    column.SetContentSize(0, 0, 200, 100);
    RunPendingEvents();
    EXPECT_EQ(column.contentWidth, 200) << "raised to the visible width";
    EXPECT_EQ(column.contentHeight, 1000);
    EXPECT_TRUE(column.IsVerticallyScrollable());

    column.ScrollToY(400);
    RunPendingEvents();
    EXPECT_EQ(column.GetY(), 400);
    QWidget* document = LQtWidget(column.LScrollView::documentView);
    const QImage shot = document->grab(QRect(0, 400, 50, 50)).toImage();
    // The grab starts at document row 400, so pixel (5, 5) is document point (5, 405). It is red
    // because the square painted at (0, 0) lands at the top of the visible part, not of the
    // document.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::red)) << "drawn at the scrolled-to place";
    // Painting is given the visible width, which the vertical scroller has narrowed, and not the
    // content width of 200.
    EXPECT_EQ(column.painted.first, 200 - scroll->ScrollerWidth());
}
