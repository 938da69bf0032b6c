// How mouse handlers reach views: attaching to a window's view or through an
// event monitor, detaching, the location of the current event, and the plain
// functions that attach handler objects to framework views.
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "foundation/system/LAssociatedData.h"
#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"
#include "platform/cocoa/controls/LCocoaViewBase.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LMouseHandler.h"
#include "ui/framework/LWindow.h"

namespace {

// Only the address matters: it is the key the mark is stored under and also the non-null value
// stored, so the character itself is never read.
const char kMonitorMarkKey = 0;

}  // namespace

// The event monitor of a handler whose window's view carries the monitor
// mark: it sees every mouse event the application's windows receive and
// passes each on unchanged.
struct LEventMonitor : public QObject {
    // A filter on the application object sees the events of its windows and widgets alike. The
    // handler owns its monitor: Attach makes it and Detach deletes it, so the handler pointer
    // stays valid for as long as the filter is installed.
    explicit LEventMonitor(LMouseHandler* handler) : handler(handler) { qApp->installEventFilter(this); }
    ~LEventMonitor() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void Dispatch(QEvent* event, const QPointF& global);

    LMouseHandler* handler;
};

bool LEventMonitor::eventFilter(QObject* watched, QEvent* event) {
    // Each event reaches a window once; its widgets see it afterwards.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window) return false;
    QPointF global;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            global = static_cast<QMouseEvent*>(event)->globalPosition();
            break;
        case QEvent::Wheel:
            global = static_cast<QWheelEvent*>(event)->globalPosition();
            break;
        case QEvent::Enter:
        case QEvent::Leave:
            // A leave event carries no position, so both crossings take the cursor's, which is in
            // the same global logical coordinates as the other events' positions.
            global = QCursor::pos();
            break;
        default:
            return false;
    }
    // Attach sets the window before it makes the monitor and Detach clears it after deleting the
    // monitor, so it is set whenever the filter runs.
    LWindow* own = handler->window;
    LNativeWindowWidget* ownTop = LTopLevelOf(own);
    if (!ownTop) return false;
    QWidget* eventTop = nullptr;
    // When no top-level widget has this native window, eventTop stays null. Both tests below then
    // fail and the handler hears nothing of the event.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) eventTop = top;
    }
    const bool ownEvent = eventTop == ownTop;
    if (!ownEvent) {
        // The main window also follows the mouse over the other windows
        // while one of them is active, unless that one runs modally.
        const bool others = LWindowIsApplicationMainWindow(own) && eventTop &&
                            eventTop != QApplication::activeModalWidget() && eventTop->isActiveWindow();
        if (!others) return false;
    }
    // Over its own window the handler needs that window to be active. Over another window that
    // test would always fail, as the other one is active then, so only the enabled state counts.
    if (!ownTop->Enabled() || (ownEvent && !ownTop->isActiveWindow())) return false;
    if (!own->IsAlive()) return false;
    Dispatch(event, global);
    return false;
}

// Turns the global point into pixels relative to the primary screen's top left corner, then makes
// at most one handler call. With a scale of 2 and that corner at (0, 0), the point (100.5, 40)
// becomes (201, 80). Points left of or above that screen come out negative, and fractions are cut
// towards zero.
void LEventMonitor::Dispatch(QEvent* event, const QPointF& global) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : 0;
    if (!screen || scale == 0) return;
    const QPointF onScreen = global - QPointF(screen->geometry().topLeft());
    const auto x = static_cast<std::int32_t>(onScreen.x() * scale);
    const auto y = static_cast<std::int32_t>(onScreen.y() * scale);
    // GetEventLocation asks LCurrentMouseEvent for the position, so this object must exist before
    // the handler is called and live until the call returns.
    LCurrentMouseEvent current(global);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool down = event->type() == QEvent::MouseButtonPress;
            // Presses and releases of other buttons, such as the middle one, are not reported.
            if (mouse->button() == Qt::LeftButton) {
                down ? handler->OnLeftDown(x, y) : handler->OnLeftUp(x, y);
            } else if (mouse->button() == Qt::RightButton) {
                down ? handler->OnRightDown(x, y) : handler->OnRightUp(x, y);
            }
            break;
        }
        case QEvent::MouseMove:
            // Drags are not followed here.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) handler->OnMouseMove(x, y);
            break;
        case QEvent::Enter:
            handler->OnMouseEnter();
            break;
        case QEvent::Leave:
            handler->OnMouseLeave();
            break;
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Touchpads give pixel deltas, which are passed on as they are. Wheels give angle
            // deltas of 120 per usual notch, and each notch counts as 8: 120 gives 8 and -240
            // gives -16. Rounding comes before the factor, so wheel amounts are multiples of 8.
            const bool precise = !wheel->pixelDelta().isNull();
            const double dy = precise ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0;
            const double dx = precise ? wheel->pixelDelta().x() : wheel->angleDelta().x() / 120.0;
            const int factor = precise ? 1 : 8;
            // The vertical part wins: a diagonal scroll is reported as vertical only, and its
            // horizontal part is dropped.
            if (dy != 0) {
                handler->OnScrollVertical(x, y, std::int32_t(std::lround(dy)) * factor);
            } else if (dx != 0) {
                handler->OnScrollHorizontal(x, y, std::int32_t(std::lround(dx)) * factor);
            }
            break;
        }
        default:
            break;
    }
}

// --- LMouseHandler ------------------------------------------------------------------

LMouseHandler::~LMouseHandler() {
    // The view or the application's filter list would otherwise keep a pointer to a destroyed
    // handler; the capture below is given up for the same reason, but only if this handler holds
    // it.
    Detach();
    LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::Shared();
    if (capture.GetCapture() == this) capture.ReleaseCapture();
}

void LMouseHandler::Attach(LWindow* target) {
    // A handler serves one window at a time. Detaching comes before the test of the target, so
    // attaching to null, or to a window without a view, simply leaves the handler detached.
    Detach();
    if (!target || !target->view) return;
    window = target;
    view = target->view;
    // The mark is read only here, so it must be set on the view before the handler is attached;
    // changing it later does not switch an attached handler over.
    if (LViewHasMonitorMark(view)) {
        eventMonitor = new LEventMonitor(this);
    } else {
        LViewSetMouseHandler(view, this);
    }
}

void LMouseHandler::Detach() {
    // The monitor goes first because its filter reads the window cleared below. A second Detach
    // finds nothing set and does nothing.
    delete eventMonitor;
    eventMonitor = nullptr;
    if (window || view) {
        // Only this handler leaves the view; another one attached since stays.
        if (LViewGetMouseHandler(view) == this) LViewSetMouseHandler(view, nullptr);
        view = nullptr;
        window = nullptr;
    }
}

// Works only while a mouse event is being delivered; otherwise it returns false and leaves the
// outputs untouched. Either output may be null.
bool LMouseHandler::GetEventLocation(std::int32_t* x, std::int32_t* y) const {
    QWidget* widget = LQtWidget(view);
    QPointF global;
    if (!widget || !LCurrentMouseEvent::Get(&global)) return false;
    const double scale = LViewGetBackingScale(view);
    LNativeWindowWidget* top = LNativeWindowWidget::Of(widget);
    if (top && top->ContentView() == widget) {
        // In window pixels: the tool bar above the content view counts.
        const QPointF local = widget->mapFromGlobal(global);
        const auto px = static_cast<std::int32_t>(local.x() * scale);
        // With a scale of 2 and a tool bar 80 pixels high, a point 30 above the content view gives
        // -60 + 80 = 20, which lies in the tool bar. A point 50 above gives -20: the outputs are
        // still written, but the answer is false.
        const auto py = static_cast<std::int32_t>(local.y() * scale) + LWindowGetToolbarHeight(view);
        if (x) *x = px;
        if (y) *y = py;
        return py >= 0;
    }
    QWidget* into = widget;
    // Inside a scroll view the location is measured from the scroll view, not from the view that
    // it holds. Negative results are not refused here, unlike those of a content view.
    if (LCustomCocoaScrollView* scroll = LCustomCocoaScrollView::EnclosingOf(widget)) into = scroll;
    const QPointF local = into->mapFromGlobal(global);
    if (x) *x = static_cast<std::int32_t>(local.x() * scale);
    if (y) *y = static_cast<std::int32_t>(local.y() * scale);
    return true;
}

// --- Plain functions -------------------------------------------------------------------

void LViewSetMouseHandler(LNativeView* view, LMouseHandler* handler) {
    // A view without an LCocoaViewBase is passed over in silence, here and in the setters below;
    // the getters answer null for it.
    if (LCocoaViewBase* base = LCocoaViewBase::Of(view)) base->SetMouseHandler(handler);
}

LMouseHandler* LViewGetMouseHandler(LNativeView* view) {
    LCocoaViewBase* base = LCocoaViewBase::Of(view);
    return base ? base->MouseHandler() : nullptr;
}

void LViewSetKeyHandler(LNativeView* view, LKeyHandler* handler) {
    if (LCocoaViewBase* base = LCocoaViewBase::Of(view)) base->SetKeyHandler(handler);
}

LKeyHandler* LViewGetKeyHandler(LNativeView* view) {
    LCocoaViewBase* base = LCocoaViewBase::Of(view);
    return base ? base->KeyHandler() : nullptr;
}

void LViewSetDragSource(LNativeView* view, LDragSource* source) {
    if (LCocoaViewBase* base = LCocoaViewBase::Of(view)) base->SetDragSource(source);
}

void LViewSetDropTarget(LNativeView* view, LDropTarget* target) {
    if (LCocoaViewBase* base = LCocoaViewBase::Of(view)) base->SetDropTarget(target);
}

void LViewSetOpaque(LNativeView* view, bool opaque) {
    if (LCocoaViewBase* base = LCocoaViewBase::Of(view)) base->SetOpaque(opaque);
}

void LViewSetMonitorMark(LNativeView* view, bool marked) {
    // Unmarking stores null, which LViewHasMonitorMark reads as no mark.
    if (view) LAssociatedData::SetData(marked ? const_cast<char*>(&kMonitorMarkKey) : nullptr, view, &kMonitorMarkKey);
}

bool LViewHasMonitorMark(LNativeView* view) {
    return view && LAssociatedData::GetData(view, &kMonitorMarkKey) != nullptr;
}

LMouseHandler* LMouseCaptureHolder() { return LCocoaMouseCaptureImpl::Shared().GetCapture(); }

// The outputs are zeroed first, so a view without a widget or without an enclosing window view
// reports (0, 0).
void LViewOriginInWindow(LNativeView* view, std::int32_t* x, std::int32_t* y) {
    if (x) *x = 0;
    if (y) *y = 0;
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    QWidget* windowView = nullptr;
    // The search starts at the parent, so a view that is itself a window's view is measured
    // against the next window view around it.
    for (QWidget* up = widget->parentWidget(); up && !windowView; up = up->parentWidget()) {
        if (LWindowForWidget(up)) windowView = up;
    }
    if (!windowView) return;
    const QPoint origin = widget->mapTo(windowView, QPoint(0, 0));
    const double scale = LViewGetBackingScale(view);
    if (x) *x = static_cast<std::int32_t>(origin.x() * scale);
    if (y) *y = static_cast<std::int32_t>(origin.y() * scale);
}
