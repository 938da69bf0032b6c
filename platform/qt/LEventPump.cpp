#include "platform/qt/LEventPump.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdint>

#include "foundation/system/LAssociatedData.h"
#include "foundation/threads/LWaitable.h"
#include "platform/qt/LModalGate.h"

namespace {

const char kBusyKey = 0;

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

const QWidget* WidgetOf(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget;
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == window) return top;
        }
    }
    return nullptr;
}

// Drops input for windows other than the modal one while a pump runs.
class ModalInputFilter : public QObject {
public:
    explicit ModalInputFilter(QWidget* modal) : modal_(modal) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!modal_ || !IsInputEvent(event->type())) return false;
        const QWidget* target = WidgetOf(receiver);
        if (!target) return false;
        const QWidget* window = target->window();
        return window != modal_ && !LModalGate::Instance().Admits(target);
    }

private:
    QWidget* modal_;
};

void SetBusyMarker(std::intptr_t value) {
    LAssociatedData::SetDataDirect(std::make_shared<std::intptr_t>(value), QCoreApplication::instance(), &kBusyKey);
}

}  // namespace

int LEventPumpBusyMarker() {
    auto value = std::static_pointer_cast<std::intptr_t>(
        LAssociatedData::GetDataDirect(QCoreApplication::instance(), &kBusyKey));
    return value ? static_cast<int>(*value) : -1;
}

void LProcessPendingEvents() {
    if (!QCoreApplication::instance()) return;
    SetBusyMarker(0);
    QWidget* modal = LModalGate::Instance().Current();
    if (!modal) modal = QApplication::activeModalWidget();
    ModalInputFilter filter(modal);
    if (modal) QCoreApplication::instance()->installEventFilter(&filter);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (modal) QCoreApplication::instance()->removeEventFilter(&filter);
    SetBusyMarker(1);
}

void LPaintShownWindows() { LPaintShownWindowsUntil({}, 0); }

void LPaintShownWindowsUntil(const std::function<bool()>& ready, int timeoutMs) {
    if (!QCoreApplication::instance()) return;
    // The pass runs as under a modal run of a window of no one's: the
    // windows' posted commands and timers wait for its end, and a close the
    // desktop asks for meanwhile is dropped, as for a window a modal run
    // blocks. The caller is in the middle of its work.
    class DesktopCloseFilter : public QObject {
    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() != QEvent::Close || !event->spontaneous()) return false;
            event->ignore();
            return true;
        }
    } closes;
    QWidget nobody;
    LModalGate::Instance().Begin(&nobody);
    QCoreApplication::instance()->installEventFilter(&closes);
    SetBusyMarker(0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (ready) {
        // The time-out wakes the wait for events even when none comes.
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(timeoutMs);
        while (!ready() && deadline.isActive()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    SetBusyMarker(1);
    QCoreApplication::instance()->removeEventFilter(&closes);
    LModalGate::Instance().End(&nobody);
}

int LWaitPumpingEvents(LWaitable* waitable, bool useTimeout, std::int64_t timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // Whole milliseconds since this call: counted from the clock's own epoch,
    // both ends would be cut down to the millisecond and a wait could end up
    // to a millisecond short of its time.
    const Clock::time_point origin = Clock::now();
    return LWaitPumpingEvents(waitable, useTimeout, timeoutMs, [origin] {
        return static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - origin).count());
    });
}

int LWaitPumpingEvents(LWaitable* waitable, bool useTimeout, std::int64_t timeoutMs,
                       const std::function<std::int64_t()>& nowMs) {
    const std::int64_t start = nowMs();
    if (!waitable || waitable->IsSignalled()) return 1;
    for (;;) {
        if (useTimeout) {
            std::int64_t left = timeoutMs - (nowMs() - start);
            if (left <= 0) return 2;
            // Wakes the wait at the end of the time left.
            QTimer wake;
            wake.setSingleShot(true);
            wake.setTimerType(Qt::PreciseTimer);
            wake.start(static_cast<int>(std::min<std::int64_t>(left, 0x7FFFFFFF)));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        LProcessPendingEvents();
        if (useTimeout && nowMs() - start >= timeoutMs) return 2;
        if (waitable->IsSignalled()) return 1;
    }
}
