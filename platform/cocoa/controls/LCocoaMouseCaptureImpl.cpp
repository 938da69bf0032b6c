/*
 * Redirects the application's mouse events to one view through an event filter on the application
 * object. SetCapture installs the filter, eventFilter translates each event and calls the matching
 * handler of the view, and ReleaseCapture undoes it all.
 */
#include "platform/cocoa/controls/LCocoaMouseCaptureImpl.h"

#include <QApplication>
#include <QMouseEvent>

#include "platform/cocoa/controls/LCocoaViewBase.h"

LCocoaMouseCaptureImpl& LCocoaMouseCaptureImpl::Shared() {
    static auto* capture = new LCocoaMouseCaptureImpl;  // lives for the whole process
    return *capture;
}

LMouseHandler* LCocoaMouseCaptureImpl::SetCapture(LMouseHandler* handler, QWidget* view) {
    LMouseHandler* previous = handler_;
    // Releasing first also drops the link to the old view's destruction, which would otherwise end
    // the new capture.
    if (previous) ReleaseCapture();
    handler_ = handler;
    view_ = view;
    if (view) viewGone_ = connect(view, &QObject::destroyed, this, [this] { ReleaseCapture(); });
    if (!monitor_) {
        qApp->installEventFilter(this);
        monitor_ = true;
    }
    return previous;
}

void LCocoaMouseCaptureImpl::ReleaseCapture() {
    // A repeated call changes nothing: the filter is removed only while installed, and
    // disconnecting a dead connection has no effect.
    if (monitor_) qApp->removeEventFilter(this);
    monitor_ = false;
    QObject::disconnect(viewGone_);
    handler_ = nullptr;
    view_ = nullptr;
}

bool LCocoaMouseCaptureImpl::eventFilter(QObject* watched, QEvent* event) {
    // Qt passes a mouse event to the native window object before the widget. Taking only the
    // widget's copy keeps one press from being handled twice.
    if (!watched->isWidgetType()) return false;
    auto* view = qobject_cast<LCocoaViewBase*>(view_.data());
    // A captured view of another class gets no redirection, and events take their normal way.
    if (!view) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const LViewMouseEvent e = LMakeViewMouseEvent(mouse);
            QPointer<LCocoaViewBase> guard(view);
            if (event->type() == QEvent::MouseMove) {
                // A move with a button held is a drag.
                if (mouse->buttons() == Qt::NoButton) {
                    view->MouseMoved(e);
                } else {
                    view->MouseDraggedCommon(e);
                }
            } else if (event->type() == QEvent::MouseButtonRelease) {
                if (mouse->button() == Qt::RightButton) {
                    view->RightMouseUp(e);
                } else {
                    view->MouseUp(e);
                }
            } else if (mouse->button() == Qt::RightButton) {
                view->RightMouseDown(e);
            } else {
                view->MouseDown(e);
            }
            // Keeps the widget under the pointer from handling the event too.
            return true;
        }
        case QEvent::Enter:
        case QEvent::Leave:
            return watched != view;
        default:
            return false;
    }
}
