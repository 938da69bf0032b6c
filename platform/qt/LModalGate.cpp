/*
 * Keeps a stack of modal runs, newest last, and judges from it which windows may receive work.
 * Begin and End change the stack. A non-empty then_ means the runs are being ended: timers then
 * drive Step, which asks the newest run to end, waits, forces it and goes on to the next. Runs
 * leave the stack only through End, so an ender has to lead there before the continuation can run.
 */
#include "platform/qt/LModalGate.h"

#include <QApplication>
#include <QWindow>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/cocoa/controls/LCocoaPanelImpl.h"

LModalGate& LModalGate::Instance() {
    static LModalGate gate;
    return gate;
}

namespace {

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long a run asked to end has before it is made to end.
constexpr std::int64_t kForceAfterMs = 1000;

}  // namespace

void LModalGate::Begin(QWidget* modalWindow, Ender ender) {
    // The -1 marks the run as not yet asked, so Step gives it a full second of its own.
    runs_.push_back(Run{QPointer<QWidget>(modalWindow), std::move(ender), nextSerial_++, -1});
    if (then_) ScheduleStep(0);
}

void LModalGate::End(QWidget* modalWindow) {
    // Searched newest first, removing one run at most; a run whose window was destroyed also
    // matches, since its pointer reads null.
    for (auto it = runs_.end(); it != runs_.begin();) {
        --it;
        if (it->window.data() == modalWindow || it->window.isNull()) {
            runs_.erase(it);
            break;
        }
    }
    // Listeners may start or end runs themselves: work on a copy.
    std::vector<std::function<void()>> listeners;
    for (const auto& entry : listeners_) listeners.push_back(entry.second);
    for (const auto& listener : listeners) listener();
    if (then_) ScheduleStep(0);
}

void LModalGate::EndRunsThen(std::function<void()> then) {
    if (then_) return;
    if (runs_.empty()) {
        if (then) then();
        return;
    }
    // An empty continuation becomes a no-op, because then_ also serves as the flag that runs are
    // being ended.
    then_ = then ? std::move(then) : [] {};
    ScheduleStep(0);
}

void LModalGate::ScheduleStep(int delayMs) {
    if (delayMs == 0) {
        // Immediate steps are merged into one; delayed ones are not, so Step may come early and
        // checks the time itself.
        if (stepPending_) return;
        stepPending_ = true;
    }
    QTimer::singleShot(delayMs, qApp, [this, delayMs] {
        if (delayMs == 0) stepPending_ = false;
        Step();
    });
}

void LModalGate::Step() {
    if (!then_) return;
    if (runs_.empty()) {
        // Emptied before the call, so the continuation can itself call EndRunsThen.
        std::function<void()> then = std::move(then_);
        then_ = nullptr;
        then();
        return;
    }
    Run& run = runs_.back();
    // Kept by value, since the ender may erase the run and leave the reference dangling.
    const std::uint64_t serial = run.serial;
    if (run.askedAt < 0) {
        run.askedAt = NowMs();
        // The ender may end the run at once, which changes the list.
        if (Ender ender = run.ender) ender(false);
        ScheduleStep(static_cast<int>(kForceAfterMs));
        return;
    }
    const std::int64_t waited = NowMs() - run.askedAt;
    if (waited < kForceAfterMs) {
        // A step 400 ms after the ask waits 600 more.
        ScheduleStep(static_cast<int>(kForceAfterMs - waited));
        return;
    }
    if (Ender ender = run.ender) ender(true);
    // A run that cannot be made to end (a task finishing its work) is looked
    // at again until it has ended.
    if (!runs_.empty() && runs_.back().serial == serial) ScheduleStep(static_cast<int>(kForceAfterMs));
}

QWidget* LModalGate::Current() const {
    for (auto it = runs_.rbegin(); it != runs_.rend(); ++it) {
        if (!it->window.isNull()) return it->window.data();
    }
    return nullptr;
}

bool LModalGate::Admits(const QWidget* target) const {
    const QWidget* modal = Current();
    if (!modal || !target) return true;
    const QWidget* window = target->window();
    // A panel that works while another window is modal takes its work too.
    if (auto* panel = qobject_cast<const LCocoaPanelImpl*>(window); panel && panel->WorksWhenModal()) return true;
    while (window) {
        if (window == modal) return true;
        // The widget parent comes first; without one, the native transient parent is mapped back
        // to its top-level widget.
        const QWidget* next = nullptr;
        if (window->parentWidget()) next = window->parentWidget()->window();
        if (!next && window->windowHandle() && window->windowHandle()->transientParent()) {
            QWindow* parent = window->windowHandle()->transientParent();
            for (QWidget* candidate : QApplication::topLevelWidgets()) {
                if (candidate->windowHandle() == parent) {
                    next = candidate;
                    break;
                }
            }
        }
        window = next;
    }
    return false;
}

int LModalGate::AddReleaseListener(std::function<void()> listener) {
    int token = nextToken_++;
    listeners_[token] = std::move(listener);
    return token;
}

void LModalGate::RemoveReleaseListener(int token) { listeners_.erase(token); }
