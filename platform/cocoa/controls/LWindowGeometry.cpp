// Window geometry in framework pixels.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/controls/LTitleBarHeight.h"
#include "platform/qt/LScreenGeometry.h"
#include "platform/qt/LViewTraits.h"
#include "ui/framework/LScrollView.h"
#include "ui/framework/LWindow.h"

namespace {

// Translates between the framework's pixel rectangles and the points in which Qt places widgets:
// incoming pixels are divided by the backing scale of the view's screen, outgoing points are
// multiplied by it. Top-level windows go through screen frames and the current screen list, since
// their pixel position depends on which screen holds them, while embedded windows and controls are
// placed relative to their parent. Scale and screens are read again on each call, so a window that
// moves to another screen is measured with that screen's scale. Operations that place a window
// before its showing also record how it was placed.
std::int32_t Nearest(double value) { return static_cast<std::int32_t>(value + 0.5); }

// A top-level widget has no window handle until its native window exists; until then the primary
// screen stands in. The answer is null when there are no screens at all, so callers check it.
QScreen* ScreenOfWidget(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    QScreen* screen = top && top->windowHandle() ? top->windowHandle()->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

int ScreenIndexOf(const QWidget* widget) {
    const QWidget* top = widget ? widget->window() : nullptr;
    return LScreens::IndexOfWindowScreen(top ? top->windowHandle() : nullptr);
}

// Built from the outer frame, title bar included, and turned from Qt's top-left coordinates into
// the screen coordinates used by the frame helpers.
LScreenRect FrameOf(const LNativeWindowWidget* top) {
    QRect frame = top->FrameRect();
    return LScreens::FromTopLeft(frame.x(), frame.y(), frame.width(), frame.height());
}

QRect QtRectOf(const LScreenRect& frame) {
    double x = 0, y = 0;
    LScreens::ToTopLeft(frame, &x, &y);
    // Coordinates are negative on a screen left of or above the primary one; std::lround rounds
    // halves away from zero, so -10.5 becomes -11.
    return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
}

// A frame in screen coordinates as a Qt rectangle, set on the window.
void SetFrame(LNativeWindowWidget* top, const LScreenRect& frame) { top->SetFrameRect(QtRectOf(frame)); }

// The view that shows an embedded window: its scroll view, or the view.
QWidget* HostOf(const LWindow* window) {
    // With a scroller, the window's view is the scrolled document and its position is relative to
    // the scrolled area, so place and size have to come from the scroll view around it. The result
    // can be null.
    if (window->scrollsHorizontally || window->scrollsVertically) return LHostScrollViewOf(window);
    return LWindowWidget(window);
}

}  // namespace

double LViewGetBackingScale(LNativeView* view) {
    QScreen* screen = ScreenOfWidget(LQtWidget(view));
    double scale = screen ? screen->devicePixelRatio() : 1.0;
    // The lower bound of 1 also lets the callers divide by the scale without a check for zero.
    return scale < 1.0 ? 1.0 : scale;
}

double LMainScreenBackingScale() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->devicePixelRatio() >= 1.0 ? screen->devicePixelRatio() : 1.0;
}

// Measures the content view, without the title bar, and takes off the information strip. A view of
// 400 by 300 points at scale 2 with a strip answers 800 by 540: 600 less 60. Without a view the
// outputs keep their old values.
void LWindowGetSize(LWindow* window, std::int32_t* width, std::int32_t* height) {
    QWidget* view = LWindowWidget(window);
    if (!view) return;
    double scale = LViewGetBackingScale(window->view);
    if (width) *width = Nearest(view->width() * scale);
    if (height) *height = Nearest(view->height() * scale) - LWindowGetStripHeight(window->view);
}

std::int32_t LWindowGetToolbarHeight(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    LNativeWindowWidget* top = LNativeWindowWidget::Of(widget);
    // Just the content view of a top-level window with bars above it has a tool-bar height; an
    // embedded view or a control answers 0.
    if (!top || top->ContentView() != widget || !top->HasBarsAboveContent()) return 0;
    // The bars take what the content view leaves of the widget's height: 600 points less 560 at
    // scale 2 is 80 pixels.
    return static_cast<std::int32_t>((top->height() - widget->height()) * LViewGetBackingScale(view));
}

std::int32_t LWindowGetStripHeight(LNativeView* view) {
    if (!LFindControlView(view, kLInfoStripId)) return 0;
    return static_cast<std::int32_t>(30 * LViewGetBackingScale(view));
}

std::int32_t LTitleBarHeightOf(const LTitleBarFacts& facts) {
    if (!facts.hasRecord) return 0;
    // An embedded window in a scroll view has no title bar of its own to count.
    if (facts.holdsScrollView && !facts.topLevel) return 0;
    // Both heights are rounded to whole pixels before subtracting, which can differ from rounding
    // the difference. At scale 1.25, a frame of 630 and a content of 601 points give 788 - 751 =
    // 37, while 29 points alone would give 36.
    const auto frame = static_cast<std::int64_t>(facts.frameHeight * facts.scale + 0.5);
    const auto content = static_cast<std::int64_t>(facts.contentHeight * facts.scale + 0.5);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(frame - content));
}

std::int32_t LGetTitleBarHeight(LWindow* window) {
    LTitleBarFacts facts;
    facts.hasRecord = window != nullptr && window->view != nullptr;
    if (!facts.hasRecord) return 0;
    facts.holdsScrollView = window->scrollsHorizontally || window->scrollsVertically || window->hostScrollView;
    facts.topLevel = window->topLevel;
    facts.scale = LViewGetBackingScale(window->view);
    // For an embedded window without a scroll view this is the window that holds it, so the answer
    // is that window's title-bar height.
    if (LNativeWindowWidget* top = LTopLevelOf(window)) {
        // The frame includes the title bar and the widget's own height does not, though it does
        // include the tool bar.
        facts.frameHeight = top->FrameRect().height();
        facts.contentHeight = top->height();
    }
    return LTitleBarHeightOf(facts);
}

void LWindowSetRect(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    bool keepOnScreen) {
    if (!window) return;
    if (!window->topLevel) {
        LEmbeddedWindowSetRect(window, x, y, width, height);
        return;
    }
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    // Recorded before the rectangle is examined, so a call whose frame turns out empty still
    // counts as having placed the window.
    window->placementState = kLPlacementPlaced;
    std::vector<LScreenInfo> screens = LScreens::Current();
    int screenIndex = -1;
    // The rectangle is given by its edges, hence x + width and y + height. The call also reports
    // which screen the frame belongs to; a negative index means none, and the frame is then not
    // adjusted.
    LScreenRect frame = LPixelRectToScreenFrame(screens, LPixelRect{x, y, x + width, y + height}, &screenIndex);
    if (frame.IsEmpty()) return;
    // Keeps to the screen's full frame, whereas LWindowSetSize and the centring on an owner keep
    // to the visible area.
    if (keepOnScreen && screenIndex >= 0) frame = LKeepFrameOnScreen(frame, screens[screenIndex].frame);
    SetFrame(top, frame);
}

void LWindowMove(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    LWindowSetRect(window, x, y, width, height, false);
}

// Width and height are those of the content; the title bar is added below. The last parameter is
// ignored, so the change is not animated here.
void LWindowSetSize(LWindow* window, std::int32_t width, std::int32_t height, bool) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    LMacWindowManager* manager = top ? top->Manager() : nullptr;
    if (!manager) return;
    // Leaving full screen may still be in progress when the new frame is ready, which is why the
    // transition is checked again at the end.
    if (manager->IsWindowInFullScreen()) manager->ToggleFullScreen();
    std::vector<LScreenInfo> screens = LScreens::Current();
    // The starting point is the manager's windowed frame, not the widget's present one, which may
    // still be the full-screen size.
    QRect windowed = manager->WindowedFrame();
    LScreenRect current = LScreens::FromTopLeft(windowed.x(), windowed.y(), windowed.width(), windowed.height());
    const int index = ScreenIndexOf(top);
    LPixelRect rect = LScreenFrameToPixelRect(screens, index, current);
    rect.right = rect.left + std::max(width, 1);
    // The top left corner stays and the frame grows right and down. With a title bar of 56 pixels,
    // a height of 600 puts the bottom at top + 656; a height of 0 or less counts as 1.
    rect.bottom = rect.top + std::max(height, 1) + LGetTitleBarHeight(window);
    LScreenRect frame = LPixelRectToScreenFrame(screens, rect, nullptr);
    // A window that grows in place must not grow off its screen: it moves
    // back inside, and is cut to the screen when larger.
    if (index >= 0 && index < static_cast<int>(screens.size())) {
        frame = LKeepFrameOnScreen(frame, screens[index].visibleFrame);
    }
    if (manager->IsWindowTogglingFullScreen()) {
        // During the transition the frame is left with the manager for the exit instead of being
        // set on the window now.
        manager->SetWindowFrameOnExitingFullScreen(QtRectOf(frame));
    } else {
        SetFrame(top, frame);
    }
}

void LEmbeddedWindowSetSize(LWindow* window, std::int32_t width, std::int32_t height) {
    QWidget* view = LWindowWidget(window);
    if (!view) return;
    // A zero means "as large as the owner", separately for each direction: 0 by 200 under an owner
    // of 800 by 600 becomes 800 by 200. Without an owner the top-level window is measured instead.
    if (width == 0 || height == 0) {
        LWindow* owner = LWindowGetOwner(window);
        if (!owner) owner = LWindowGetTopLevel(window);
        std::int32_t ownerWidth = 0, ownerHeight = 0;
        if (owner) owner->GetWindowSize(&ownerWidth, &ownerHeight);
        if (width == 0) width = ownerWidth;
        if (height == 0) height = ownerHeight;
    }
    double scale = LViewGetBackingScale(window->view);
    // Resizes the view itself; a scroll view around it keeps its size, so this changes the
    // scrolled area.
    view->resize(Nearest(width / scale), Nearest(height / scale));
    view->update();
}

void LEmbeddedWindowSetRect(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height) {
    QWidget* view = LWindowWidget(window);
    if (!view) return;
    double scale = LViewGetBackingScale(window->view);
    QRect rect(Nearest(x / scale), Nearest(y / scale), Nearest(width / scale), Nearest(height / scale));
    LCustomCocoaScrollView* scroll = LHostScrollViewOf(window);
    if (!scroll) {
        view->setGeometry(rect);
        // Controls are laid out in pixels, so the values passed in are used and not the rounded
        // points. Before the first showing the layout is skipped.
        if (window->shown) window->LayoutControls(0, 0, width, height);
        LViewRedrawTree(window->view);
        return;
    }
    // Noted before any resizing, to tell afterwards whether a scroll bar appeared or vanished.
    bool hadHorizontal = scroll->horizontalScrollBar()->isVisible();
    bool hadVertical = scroll->verticalScrollBar()->isVisible();
    scroll->setGeometry(rect);
    int extent = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    QSize content = view->size();
    // In a direction without a scroller the document follows the scroll view, less the bar of the
    // other direction; a direction with one keeps its size. For 400 by 300 points with just a
    // vertical scroller and a bar 15 wide, the width becomes 385 and the height is unchanged.
    if (!scroll->HasHorizontalScroller()) content.setWidth(rect.width() - (scroll->HasVerticalScroller() ? extent : 0));
    if (!scroll->HasVerticalScroller()) content.setHeight(rect.height() - (scroll->HasHorizontalScroller() ? extent : 0));
    // A rectangle narrower than the bar would give a negative size, such as 10 - 15 = -5; this
    // raises it to 0.
    view->resize(content.expandedTo(QSize(0, 0)));
    if (window->shown) {
        window->LayoutControls(0, 0, Nearest(content.width() * scale), Nearest(content.height() * scale));
        bool scrollersChanged = scroll->horizontalScrollBar()->isVisible() != hadHorizontal ||
                                scroll->verticalScrollBar()->isVisible() != hadVertical;
        // The first layout used the computed size. When a bar has come or gone since, the controls
        // are laid out once more in the size the view has now.
        if (scrollersChanged) {
            window->LayoutControls(0, 0, Nearest(view->width() * scale), Nearest(view->height() * scale));
        }
    }
    LViewRedrawTree(window->view);
}

void LWindowSetViewRect(LWindow* window, LNativeView* view, std::int32_t x, std::int32_t y, std::int32_t width,
                        std::int32_t height) {
    QWidget* widget = LQtWidget(view);
    if (!window || !widget) return;
    double scale = LViewGetBackingScale(window->view);
    // The caller's y counts from the top of the window's content area, tool bar included, but the
    // widget's parent begins below the bar. With a bar of 80 pixels, y 100 becomes 20, or 10
    // points at scale 2.
    if (window->topLevel) y -= LWindowGetToolbarHeight(window->view);
    widget->setGeometry(Nearest(x / scale), Nearest(y / scale), Nearest(width / scale), Nearest(height / scale));
    widget->update();
}

void LWindowSetMinSize(LWindow* window, std::int32_t width, std::int32_t height) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return;
    double scale = LViewGetBackingScale(window->view);
    top->SetMinSize(QSize(Nearest(width / scale), Nearest(height / scale)));
}

void LWindowGetViewScreenPos(LWindow* window, LNativeView* view, std::int32_t* x, std::int32_t* y) {
    QWidget* content = LWindowWidget(window);
    QWidget* widget = LQtWidget(view);
    if (!content || !widget) return;
    double scale = LViewGetBackingScale(window->view);
    // QWidget::mapTo needs the view to lie inside the window's view; a view from another window
    // must not be passed.
    QPoint inContent = widget->mapTo(content, QPoint(0, 0));
    LPixelRect rect;
    rect.left = Nearest(inContent.x() * scale);
    // Adds the tool bar back, the reverse of LWindowSetViewRect, because LWindowRectToScreen
    // counts from above it.
    rect.top = Nearest(inContent.y() * scale) + (window->topLevel ? LWindowGetToolbarHeight(window->view) : 0);
    rect.right = rect.left;
    rect.bottom = rect.top;
    LWindowRectToScreen(window, view, &rect);
    if (x) *x = rect.left;
    if (y) *y = rect.top;
}

void LWindowRectToScreen(LWindow* window, LNativeView*, LPixelRect* rect) {
    QWidget* content = LWindowWidget(window);
    if (!content || !rect) return;
    // Window pixels count from the top of the window's content area (its tool
    // bar included), which is the top-level widget's own origin.
    QWidget* origin = window->topLevel ? content->window() : content;
    double scale = LViewGetBackingScale(window->view);
    QPoint global = origin->mapToGlobal(QPoint(0, 0));
    // Pixel offsets become points before they are added to the origin: with the origin at 100
    // points and scale 2, a left edge of 40 pixels lies at 120. The sum is then converted to
    // framework screen pixels and replaces the caller's rectangle.
    LScreenRect frame = LScreens::FromTopLeft(global.x() + rect->left / scale, global.y() + rect->top / scale,
                                              rect->Width() / scale, rect->Height() / scale);
    *rect = LScreenFrameToPixelRect(LScreens::Current(), ScreenIndexOf(content), frame);
}

void LWindowPixelToScreenPoint(LWindow* window, std::int32_t x, std::int32_t y, double* screenX, double* screenY) {
    QWidget* content = LWindowWidget(window);
    if (!content) return;
    QWidget* origin = window->topLevel ? content->window() : content;
    double scale = LViewGetBackingScale(window->view);
    QPoint global = origin->mapToGlobal(QPoint(0, 0));
    // An empty rectangle serves as a point, so the same flip of the vertical axis applies as for
    // frames; the result stays in points.
    LScreenRect point = LScreens::FromTopLeft(global.x() + x / scale, global.y() + y / scale, 0, 0);
    if (screenX) *screenX = point.x;
    if (screenY) *screenY = point.y;
}

void LGetWorkAreaForView(LNativeView* view, LPixelRect* rect) {
    if (!rect) return;
    *rect = LPixelRect{};
    // The rectangle has been cleared by now, so without screens the caller gets zeros.
    std::vector<LScreenInfo> screens = LScreens::Current();
    if (screens.empty()) return;
    int index = ScreenIndexOf(LQtWidget(view));
    *rect = LScreenFrameToPixelRect(screens, index, screens[index].visibleFrame);
}

void LWindow::GetWindowPos(std::int32_t* x, std::int32_t* y) const {
    // Set first, so that the early returns below answer 0, 0.
    if (x) *x = 0;
    if (y) *y = 0;
    if (!topLevel) {
        // An embedded window answers its position within its parent, a top-level one the position
        // of its frame on the screens.
        QWidget* host = HostOf(this);
        if (!host || !host->parentWidget()) return;
        double scale = LViewGetBackingScale(view);
        if (x) *x = Nearest(host->x() * scale);
        if (y) *y = Nearest(host->y() * scale);
        return;
    }
    LNativeWindowWidget* top = LTopLevelOf(this);
    if (!top) return;
    int px = 0, py = 0;
    LScreenFramePosition(LScreens::Current(), ScreenIndexOf(top), FrameOf(top), &px, &py);
    if (x) *x = px;
    if (y) *y = py;
}

// Measures the outside of the window: the frame with its title bar, or the scroll view around an
// embedded window. LWindowGetSize gives the content instead.
void LWindow::GetPlacementSize(std::int32_t* width, std::int32_t* height) const {
    double scale = LViewGetBackingScale(view);
    QSize size;
    if (topLevel) {
        if (LNativeWindowWidget* top = LTopLevelOf(this)) size = top->FrameRect().size();
    } else if (QWidget* host = HostOf(this)) {
        size = host->size();
    }
    if (width) *width = Nearest(size.width() * scale);
    if (height) *height = Nearest(size.height() * scale);
}

void LWindow::GetWindowSize(std::int32_t* width, std::int32_t* height) const { GetPlacementSize(width, height); }

void LWindow::CenterOnScreen() {
    LNativeWindowWidget* top = LTopLevelOf(this);
    if (!top) return;
    placementState = kLPlacementCentredOnScreen;
    std::vector<LScreenInfo> screens = LScreens::Current();
    LScreenRect frame = FrameOf(top);
    int index = ScreenIndexOf(top);
    LScreenRect area = index >= 0 && index < static_cast<int>(screens.size()) ? screens[index].visibleFrame
                                                                               : LScreenRect{};
    // Half the spare room goes on either side: a width of 600 in an area 1440 wide starting at 0
    // gives x 420.
    frame.x = area.x + (area.width - frame.width) / 2;
    frame.y = area.y + (area.height - frame.height) / 2;
    double scale = index >= 0 && index < static_cast<int>(screens.size()) ? screens[index].scale : 1.0;
    // Halving can leave half a point: a width of 601 in 1440 gives 419.5, a whole pixel at scale 2
    // but not at scale 1, so the screen's scale goes into the alignment.
    SetFrame(top, LBackingAlignNearest(frame, scale));
}

void LWindow::CenterOnOwner() {
    LNativeWindowWidget* top = LTopLevelOf(this);
    if (!top) return;
    LWindow* owner = LWindowGetOwner(this);
    LNativeWindowWidget* ownerTop = LTopLevelOf(owner);
    // Without an owner window the placement is recorded as centred on the screen, since
    // CenterOnScreen sets the state itself.
    if (!ownerTop) {
        CenterOnScreen();
        return;
    }
    // A minimised owner is restored before its frame is read for the centring.
    if (ownerTop->isMinimized()) ownerTop->showNormal();
    placementState = kLPlacementCentredOnOwner;
    std::vector<LScreenInfo> screens = LScreens::Current();
    LScreenRect frame = FrameOf(top);
    LScreenRect ownerFrame = FrameOf(ownerTop);
    // A window wider than its owner sticks out equally on both sides: 600 over an owner of 400 at
    // x 100 gives x 0. Keeping it on the screen afterwards may move it off the centre.
    frame.x = ownerFrame.x + (ownerFrame.width - frame.width) / 2;
    frame.y = ownerFrame.y + (ownerFrame.height - frame.height) / 2;
    int index = ScreenIndexOf(top);
    if (index >= 0 && index < static_cast<int>(screens.size())) {
        frame = LKeepFrameOnScreen(frame, screens[index].visibleFrame);
    }
    SetFrame(top, frame);
}

// An id without a control passes null on, which LViewSetVisible ignores.
void LWindow::ShowControl(std::int32_t id, bool show) { LViewSetVisible(LFindControlView(view, id), show); }

void LWindow::PlaceControl(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    QWidget* control = LQtWidget(LFindControlView(view, id));
    // A scroll view that holds its framework scroll view is placed by it,
    // which also keeps its document at least as large as the rectangle.
    if (auto* scroll = qobject_cast<LCustomCocoaScrollView*>(control); scroll && scroll->KestScrollView()) {
        scroll->KestScrollView()->SetContentSize(x, y, width, height);
        return;
    }
    // A control without these traits is left where it is; the others receive the rectangle in
    // points through them, not by a direct setGeometry.
    LViewTraits* traits = LViewTraits::Of(control);
    if (!traits) return;
    double scale = LViewGetBackingScale(view);
    traits->SetLWindowRect(QRect(Nearest(x / scale), Nearest(y / scale), Nearest(width / scale),
                                 Nearest(height / scale)));
}
