#pragma once
// LCocoaMouseCaptureImpl: the application's one mouse capture. While a
// handler holds it, every mouse press, release and move of the application
// goes to the capturing view (as its mouse-down, mouse-up, dragged and moved
// events), wherever the pointer is; enter and leave reach only that view.
// Clicks in other applications are not seen (no global monitor on this
// desktop). Platform code only; main thread.
//
// The capture never outlives what it names: it is released when its view is
// destroyed and when its handler is destroyed.

#include <QObject>
#include <QPointer>
#include <QWidget>

class LMouseHandler;

class LCocoaMouseCaptureImpl : public QObject {
    Q_OBJECT
public:
    static LCocoaMouseCaptureImpl& Shared();

    // Captures for the handler, delivering to the view; answers the handler
    // that held the capture before (null when none).
    LMouseHandler* SetCapture(LMouseHandler* handler, QWidget* view);
    LMouseHandler* GetCapture() const { return handler_; }
    QWidget* CaptureView() const { return view_; }
    // Removes the event filter and clears the handler.
    void ReleaseCapture();
    // Whether the event filter is installed.
    bool HasMonitor() const { return monitor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LCocoaMouseCaptureImpl() = default;

    LMouseHandler* handler_ = nullptr;
    QPointer<QWidget> view_;
    QMetaObject::Connection viewGone_;
    bool monitor_ = false;
};
