#include "platform/cocoa/controls/LModalSession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LWaitable.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/qt/LEventPump.h"
#include "platform/qt/LModalGate.h"
#include "ui/framework/LWindow.h"

struct LModalSessionRecord {
    QPointer<QWidget> window;
};

LNativeView* LCurrentModalWindowView() {
    LNativeWindowWidget* top = LNativeWindowWidget::Of(LModalGate::Instance().Current());
    return top ? LNativeViewOf(top->ContentView()) : nullptr;
}

LModalSessionRecord* LModalSessionBegin(LWindow* window) {
    LNativeWindowWidget* top = LTopLevelOf(window);
    if (!top) return nullptr;
    if (top->windowModality() != Qt::ApplicationModal) {
        // Qt takes modality from the showing: show the window again with it.
        const bool visible = top->isVisible();
        if (visible) top->hide();
        top->setWindowModality(Qt::ApplicationModal);
        if (visible) top->show();
    }
    auto* session = new LModalSessionRecord{QPointer<QWidget>(top)};
    // Ended for a quit by the window's Cancel: its task stops and its session
    // ends once the work is left whole; nothing can end it sooner.
    LModalGate::Instance().Begin(top, [life = window->Life()](bool force) {
        if (!force && life && life->window) life->window->PostCommand(kLCommandCancel);
    });
    LModalSessionPass(session);
    return session;
}

void LModalSessionPass(LModalSessionRecord*) { LProcessPendingEvents(); }

void LModalSessionEnd(LModalSessionRecord* session) {
    if (!session) return;
    LModalGate::Instance().End(session->window);
    delete session;
}

namespace {

// Whether a descriptor of the set is ready now.
bool AnyReady(LPollSet* set) {
    if (!set || set->count == 0) return false;
    const nfds_t count = static_cast<nfds_t>(std::min<std::uint64_t>(set->count, LPollSet::kCapacity));
    for (nfds_t i = 0; i < count; ++i) set->entries[i].revents = 0;
    return LPollRetrying(set->entries, count, 0) > 0;
}

}  // namespace

int LModalSessionWait(LPollSet* set, std::int64_t timeoutMs, const std::function<bool()>& done) {
    const std::int64_t start = LMonotonicMs();
    // A notifier per descriptor wakes the wait when it becomes ready.
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    if (set) {
        const std::uint64_t count = std::min<std::uint64_t>(set->count, LPollSet::kCapacity);
        for (std::uint64_t i = 0; i < count; ++i) {
            const pollfd& entry = set->entries[i];
            if (entry.fd < 0) continue;
            if (entry.events & (POLLIN | POLLPRI)) {
                notifiers.push_back(std::make_unique<QSocketNotifier>(entry.fd, QSocketNotifier::Read));
            }
            if (entry.events & POLLOUT) {
                notifiers.push_back(std::make_unique<QSocketNotifier>(entry.fd, QSocketNotifier::Write));
            }
        }
    }
    for (;;) {
        if (done && done()) return 1;
        LProcessPendingEvents();
        if (done && done()) return 1;
        if (AnyReady(set)) return 0;
        const std::int64_t elapsed = LMonotonicMs() - start;
        if (timeoutMs >= 0 && elapsed >= timeoutMs) return 2;
        // Sleeps until an event (a descriptor, a timer, input) or the end of
        // the time left.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        if (timeoutMs >= 0) wake.start(static_cast<int>(std::min<std::int64_t>(timeoutMs - elapsed, 0x7FFFFFFF)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (AnyReady(set)) return 0;
    }
}
