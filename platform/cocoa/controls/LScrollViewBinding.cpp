// The portable scroll view over the window's LCustomCocoaScrollView.
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LCocoaPaintControlImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LScrollView.h"
#include "ui/framework/LWindow.h"

namespace {

// Null for any widget of another class, so callers can pass whatever a lookup found.
LCustomCocoaScrollView* ScrollOf(LNativeView* view) { return dynamic_cast<LCustomCocoaScrollView*>(LQtWidget(view)); }

}  // namespace

// The raw scrollView pointer may be stale, so the anchors are asked first. The back pointer is
// cleared only while it still names this object; another LScrollView may have taken the view over.
LScrollView::~LScrollView() {
    if (Live()) {
        if (LCustomCocoaScrollView* scroll = ScrollOf(scrollView); scroll && scroll->KestScrollView() == this) {
            scroll->SetKestScrollView(nullptr);
        }
    }
}

// Both views have to exist. A scroll view still waiting for its document is not live, so the
// methods that ask here do nothing until SetDocumentView has run.
bool LScrollView::Live() const {
    return scrollAnchor_ && scrollAnchor_->View() && documentAnchor_ && documentAnchor_->View();
}

double LScrollView::Scale() const { return window ? LViewGetBackingScale(window->view) : 1.0; }

// The common end of Adopt and of attaching to an existing view. Each raw pointer is stored
// together with its anchor, because Live judges the pointers by the anchors alone.
void LScrollView::Take(LWindow* target, LNativeView* scroll, LNativeView* document) {
    window = target;
    scrollView = scroll;
    documentView = document;
    scrollAnchor_ = LViewGetAnchor(scroll);
    documentAnchor_ = LViewGetAnchor(document);
    if (LCustomCocoaScrollView* view = ScrollOf(scroll)) {
        view->SetKestScrollView(this);
        hasHorizontalScroller = view->HasHorizontalScroller();
        hasVerticalScroller = view->HasVerticalScroller();
    }
}

void LScrollView::Attach(LWindow* target, std::int32_t id) {
    // Attaches once: with either view already set the call changes nothing.
    if (scrollView || documentView || !target || !target->view) return;
    // An existing scroll view is taken over only if its document is an LCocoaViewBase; otherwise a
    // new one is made with the same id.
    if (LCustomCocoaScrollView* existing = ScrollOf(LFindControlView(target->view, id))) {
        if (qobject_cast<LCocoaViewBase*>(existing->DocumentView())) {
            Take(target, LNativeViewOf(existing), LNativeViewOf(existing->DocumentView()));
            return;
        }
    }
    QWidget* windowView = LWindowWidget(target);
    auto* scroll = new LCustomCocoaScrollView(QRect(QPoint(0, 0), windowView->size()), id, windowView);
    window = target;
    scrollView = LNativeViewOf(scroll);
    scrollAnchor_ = LViewGetAnchor(scrollView);
    scroll->SetKestScrollView(this);
    hasHorizontalScroller = scroll->HasHorizontalScroller();
    hasVerticalScroller = scroll->HasVerticalScroller();
    // An id under 1 gets its document at once; with a positive id the caller has to call
    // SetDocumentView later. The window and scrollView set above are needed by that call.
    if (id < 1) SetDocumentView(id);
    scroll->show();
}

// Accepts only a scroll view that is a direct child of the window's view and already shows the
// given document. Everything is checked before Take, so a refusal leaves this object unchanged.
bool LScrollView::Adopt(LWindow* target, LNativeView* scroll, LNativeView* document) {
    if (scrollView || documentView || !target) return false;
    LCustomCocoaScrollView* view = ScrollOf(scroll);
    if (!view || view->parentWidget() != LWindowWidget(target)) return false;
    if (view->DocumentView() != LQtWidget(document) || !qobject_cast<LCocoaViewBase*>(LQtWidget(document))) return false;
    Take(target, scroll, document);
    return true;
}

void LScrollView::SetDocumentView(std::int32_t id) {
    LCustomCocoaScrollView* scroll = ScrollOf(scrollView);
    if (!scroll || !window) return;
    LCocoaViewBase* document = nullptr;
    // Ids under 1 are not looked up: a new paint-control view is made, 500 x 30 until a content
    // size is set. A positive id that finds no LCocoaViewBase leaves the present document in
    // place.
    if (id < 1) {
        document = new LCocoaPaintControlImpl(QRect(0, 0, 500, 30), id, window);
    } else {
        document = qobject_cast<LCocoaViewBase*>(LQtWidget(LFindControlView(window->view, id)));
        if (!document) return;
    }
    scroll->SetSubView(document);
    document->show();
    documentView = LNativeViewOf(document);
    documentAnchor_ = LViewGetAnchor(documentView);
}

void LScrollView::GetFrame(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) const {
    // Asks the scroll view's anchor instead of Live, so the frame can be read before there is a
    // document.
    QWidget* scroll = scrollAnchor_ ? LQtWidget(scrollAnchor_->View()) : nullptr;
    const QRect frame = scroll ? scroll->geometry() : QRect();
    const double s = Scale();
    // Rounds halves up for negative values too: 10.5 gives 11 and -1.5 gives -1, where a cast
    // would cut toward zero.
    auto half_up = [](double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); };
    std::int32_t top = half_up(frame.y() * s);
    // Added after the rounding and only for top-level windows, so y then counts from above the
    // title bar.
    if (window && window->topLevel) top += LGetTitleBarHeight(window);
    if (x) *x = half_up(frame.x() * s);
    if (y) *y = top;
    if (width) *width = half_up(frame.width() * s);
    if (height) *height = half_up(frame.height() * s);
}

void LScrollView::SetContentExtent(std::int32_t width, std::int32_t height) {
    // Kept even when the views are not live, since SetContentSize reads the extent again later.
    contentWidth = width;
    contentHeight = height;
    if (!Live()) return;
    LCustomCocoaScrollView* scroll = ScrollOf(scrollView);
    const double s = Scale();
    // Rounded up so the last pixels can still be scrolled to: 301 pixels at scale 2 need 151
    // points.
    const QSize content(static_cast<int>(std::ceil(width / s)), static_cast<int>(std::ceil(height / s)));
    const QSize visible = scroll->ContentSizeFor(content);
    // Never smaller than the visible area, so a short document still fills it.
    LQtWidget(documentView)->resize(std::max(content.width(), visible.width()),
                                    std::max(content.height(), visible.height()));
    Redraw();
}

// Places the scroll view itself at the rectangle, then makes the document as large as the greater
// of that size and the last extent. With an extent of 300 and a width of 500 at scale 2, the
// document is 250 points wide.
void LScrollView::SetContentSize(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (!window || !Live()) return;
    LWindowSetViewRect(window, scrollView, x, y, width, height);
    const double s = Scale();
    LQtWidget(documentView)->resize(static_cast<int>(std::max(contentWidth, width) / s),
                                    static_cast<int>(std::max(contentHeight, height) / s));
    Redraw();
}

void LScrollView::Redraw() {
    if (!Live()) return;
    LCustomCocoaScrollView* scroll = ScrollOf(scrollView);
    scroll->update();
    LQtWidget(documentView)->update();
    scroll->horizontalScrollBar()->update();
    scroll->verticalScrollBar()->update();
}

void LScrollView::ScrollToY(std::int32_t y) {
    if (!Live()) return;
    // The bar counts points and clamps to its range. Fractions are cut off, so at scale 2 a
    // request for 101 sets 50, and GetScrollY then answers 100.
    ScrollOf(scrollView)->verticalScrollBar()->setValue(static_cast<int>(y / Scale()));
}

std::int32_t LScrollView::GetVisibleWidth() const {
    if (!window || !Live()) return 0;
    // Measures the viewport, the part that shows the document, not the scroll view around it.
    return static_cast<std::int32_t>(ScrollOf(scrollView)->viewport()->width() * Scale());
}

std::int32_t LScrollView::GetVisibleHeight() const {
    if (!window || !Live()) return 0;
    return static_cast<std::int32_t>(ScrollOf(scrollView)->viewport()->height() * Scale());
}

std::int32_t LScrollView::GetScrollX() const {
    if (!window || !Live()) return 0;
    return static_cast<std::int32_t>(ScrollOf(scrollView)->horizontalScrollBar()->value() * Scale());
}

std::int32_t LScrollView::GetScrollY() const {
    if (!window || !Live()) return 0;
    return static_cast<std::int32_t>(ScrollOf(scrollView)->verticalScrollBar()->value() * Scale());
}

bool LScrollView::IsVerticallyScrollable() const {
    if (!Live()) return false;
    LCustomCocoaScrollView* scroll = ScrollOf(scrollView);
    // Being visible relative to the scroll view does not depend on the window being shown, so the
    // answer also holds before the window opens. The document must also be taller than the
    // viewport; an equal height does not scroll.
    return scroll->HasVerticalScroller() && scroll->verticalScrollBar()->isVisibleTo(scroll) &&
           LQtWidget(documentView)->height() > scroll->viewport()->height();
}

bool LScrollView::IsHorizontallyScrollable() const {
    if (!Live()) return false;
    LCustomCocoaScrollView* scroll = ScrollOf(scrollView);
    return scroll->HasHorizontalScroller() && scroll->horizontalScrollBar()->isVisibleTo(scroll) &&
           LQtWidget(documentView)->width() > scroll->viewport()->width();
}

// --- Scrolling paint control ---------------------------------------------------------

void LScrollingPaintControl::SetContentSize(std::int32_t x, std::int32_t y, std::int32_t width,
                                            std::int32_t height) {
    // The base places the views first; then a measuring pass of Paint finds how much room the
    // content needs, and that becomes the extent. In a frame of 400 x 300, a measured 350 x 900
    // gives 400 x 900.
    LScrollView::SetContentSize(x, y, width, height);
    controlWidth = width;
    controlHeight = height;
    LPaintContext measuring;
    std::int32_t measuredWidth = 0, measuredHeight = 0;
    // Paint takes the height before the width; the last argument asks for measuring. The context
    // has not been bound to a painter.
    Paint(measuring, &measuredHeight, &measuredWidth, true);
    measuredWidth = std::max(measuredWidth, width);
    measuredHeight = std::max(measuredHeight, height);
    if (measuredWidth >= 1 && measuredHeight >= 1) SetContentExtent(measuredWidth, measuredHeight);
}

void LScrollingPaintControl::OnScroll() {
    // Stored at each scroll, so the origin is current before the repaint is requested.
    originX = GetScrollX();
    originY = GetScrollY();
    if (parent) Invalidate();
}

void LScrollingPaintControl::PaintScrolled(LPaintContext& context, std::int32_t width, std::int32_t height) {
    const LCustomCocoaScrollView* scroll = ScrollOf(scrollView);
    // Zero without live views, so no room is then set aside for scrollers.
    const std::int32_t extent =
        scroll && Live() ? static_cast<std::int32_t>(scroll->ScrollerWidth() * Scale()) : 0;
    // The vertical scroller costs width and the horizontal one height: a width of 400 with a
    // scroller of 15 points at scale 2 leaves 370.
    std::int32_t visibleWidth = width - (IsVerticallyScrollable() ? extent : 0);
    std::int32_t visibleHeight = height - (IsHorizontallyScrollable() ? extent : 0);
    context.PushTransform();
    // Elements 12 and 13 carry the shift, which moves the drawing right and down by the scroll
    // offsets. The push and pop around it keep the shift from reaching later drawing in the same
    // context.
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(GetScrollX()), float(GetScrollY()), 0, 1};
    context.ConcatMatrix(translate);
    // Height goes before width here as well. Both are local copies, so whatever Paint writes into
    // them is dropped.
    Paint(context, &visibleHeight, &visibleWidth, false);
    context.PopTransform();
}
