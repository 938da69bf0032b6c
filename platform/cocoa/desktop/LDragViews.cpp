/*
 * Attaches drop handlers to views and converts points between the widgets behind them, with the
 * shared top-level window as the common frame.
 */
#include "platform/cocoa/desktop/LDragViews.h"

#include <QPointF>
#include <QWidget>

#include "platform/cocoa/controls/LCocoaViewBase.h"
#include "platform/qt/LQtViews.h"

void LViewSetDragDropHandler(LNativeView* view, LDragDropHandler* handler) {
    if (LCocoaViewBase* base = LCocoaViewBase::Of(view)) base->SetDragDropHandler(handler);
}

LDragDropHandler* LViewGetDragDropHandler(LNativeView* view) {
    LCocoaViewBase* base = LCocoaViewBase::Of(view);
    return base ? base->DragDropHandler() : nullptr;
}

bool LViewMapPoint(LNativeView* from, LNativeView* to, double* x, double* y) {
    QWidget* source = LQtWidget(from);
    QWidget* target = LQtWidget(to);
    // On failure *x and *y keep their values.
    if (!source || !target || source->window() != target->window()) return false;
    // With source at (10, 20) and target at (4, 5) in the window, (1, 1) becomes (11, 21), then
    // (7, 16).
    const QPointF point = target->mapFrom(source->window(), source->mapTo(source->window(), QPointF(*x, *y)));
    *x = point.x();
    *y = point.y();
    return true;
}

bool LViewMapPointToWindow(LNativeView* view, double* x, double* y) {
    QWidget* widget = LQtWidget(view);
    // The null test must come first, since widget->window() needs a widget.
    return widget && LViewMapPoint(view, LNativeViewOf(widget->window()), x, y);
}
