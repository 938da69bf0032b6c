#include "platform/cocoa/desktop/LDragViews.h"

#include <QPointF>
#include <QWidget>

#include "foundation/system/LAssociatedData.h"
#include "platform/qt/LQtViews.h"

namespace {

const char kDragDropHandlerKey = 0;

}  // namespace

void LViewSetDragDropHandler(LNativeView* view, LDragDropHandler* handler) {
    QWidget* widget = LQtWidget(view);
    if (!widget) return;
    LAssociatedData::SetData(handler, widget, &kDragDropHandlerKey);
    widget->setAcceptDrops(handler != nullptr);
}

LDragDropHandler* LViewGetDragDropHandler(LNativeView* view) {
    QWidget* widget = LQtWidget(view);
    return widget ? static_cast<LDragDropHandler*>(LAssociatedData::GetData(widget, &kDragDropHandlerKey)) : nullptr;
}

bool LViewMapPoint(LNativeView* from, LNativeView* to, double* x, double* y) {
    QWidget* source = LQtWidget(from);
    QWidget* target = LQtWidget(to);
    if (!source || !target || source->window() != target->window()) return false;
    const QPointF point = target->mapFrom(source->window(), source->mapTo(source->window(), QPointF(*x, *y)));
    *x = point.x();
    *y = point.y();
    return true;
}

bool LViewMapPointToWindow(LNativeView* view, double* x, double* y) {
    QWidget* widget = LQtWidget(view);
    return widget && LViewMapPoint(view, LNativeViewOf(widget->window()), x, y);
}
