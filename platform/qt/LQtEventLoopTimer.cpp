/*
 * Drives callbacks from heap-allocated entries, each with its own QTimer, and uses the entry's
 * address as the timer's reference. Install, SetNextFireTime and Remove do their work on the main
 * thread, where Fire also runs, so entries_ has no lock. A timeout goes to Fire, which either
 * marks the entry held or re-arms it and calls back; ReleaseHeld sends held entries through Fire
 * again.
 */
#include "platform/qt/LQtEventLoopTimer.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "foundation/threads/LMainQueue.h"

struct LQtEventLoopTimer::Entry {
    QTimer* timer = nullptr;
    std::int64_t interval = 0;
    LEventLoopTimerCallback callback = nullptr;
    void* userData = nullptr;
    bool held = false;
    bool removed = false;
    // How many calls of this entry's callback are on the stack; more than one when a callback runs
    // a nested event loop and the timer fires again.
    int firing = 0;
};

namespace {

// Negative delays become 0, and those above 2147483647 ms, the most an int takes, are cut to it.
int ClampMs(std::int64_t ms) { return static_cast<int>(std::clamp<std::int64_t>(ms, 0, 0x7FFFFFFF)); }

// Runs the call on the main thread, where the timers live.
template <typename Call>
void OnMainThread(Call call) {
    if (LIsMainThread()) {
        call();
    } else {
        LPostToMainQueueAndWait(call);
    }
}

}  // namespace

LQtEventLoopTimer::~LQtEventLoopTimer() {
    for (Entry* entry : entries_) {
        delete entry->timer;
        delete entry;
    }
}

LEventLoopTimerRef LQtEventLoopTimer::Install(std::int64_t firstDelayMs, std::int64_t intervalMs,
                                              LEventLoopTimerCallback callback, void* userData) {
    if (!callback) return nullptr;
    Entry* made = nullptr;
    OnMainThread([&] {
        Entry* entry = new Entry;
        entry->timer = new QTimer;
        entry->timer->setSingleShot(true);
        entry->timer->setTimerType(Qt::PreciseTimer);
        entry->interval = std::max<std::int64_t>(intervalMs, 0);
        entry->callback = callback;
        entry->userData = userData;
        QObject::connect(entry->timer, &QTimer::timeout, [this, entry] { Fire(entry); });
        entries_.insert(entry);
        entry->timer->start(ClampMs(firstDelayMs));
        made = entry;
    });
    return reinterpret_cast<LEventLoopTimerRef>(made);
}

LQtEventLoopTimer::Entry* LQtEventLoopTimer::Find(LEventLoopTimerRef ref) const {
    Entry* entry = reinterpret_cast<Entry*>(ref);
    // The pointer is looked up before any use, so a reference to a removed timer yields null.
    return entries_.count(entry) ? entry : nullptr;
}

bool LQtEventLoopTimer::SetNextFireTime(LEventLoopTimerRef ref, std::int64_t delayMs) {
    bool found = false;
    OnMainThread([&] {
        Entry* entry = Find(ref);
        if (!entry) return;
        entry->held = false;
        entry->timer->start(ClampMs(delayMs));
        found = true;
    });
    return found;
}

void LQtEventLoopTimer::Remove(LEventLoopTimerRef ref) {
    OnMainThread([&] {
        Entry* entry = Find(ref);
        if (!entry) return;
        // From here Find no longer knows the reference, even if the entry outlives this call.
        entries_.erase(entry);
        entry->timer->stop();
        if (entry->firing > 0) {
            entry->removed = true;  // disposed of when its callback returns
        } else {
            Dispose(entry);
        }
    });
}

void LQtEventLoopTimer::Dispose(Entry* entry) {
    // The QTimer may be the sender of the signal being handled: let Qt delete
    // it once that signal has returned.
    entry->timer->disconnect();
    entry->timer->deleteLater();
    delete entry;
}

void LQtEventLoopTimer::Fire(Entry* entry) {
    // Asked again on release, so a timer that still must wait stays held.
    if (holdTest_ && holdTest_(entry->callback, entry->userData)) {
        entry->held = true;
        return;
    }
    entry->held = false;
    // Armed before the callback, so the callback can still change or remove the timer; an interval
    // of 250 ms counts from here, not from the callback's return.
    if (entry->interval > 0) entry->timer->start(ClampMs(entry->interval));
    ++entry->firing;
    entry->callback(reinterpret_cast<LEventLoopTimerRef>(entry), entry->userData);
    // If the inner of two nested calls removes the timer, the count drops to 1 there and the outer
    // call disposes of it.
    if (--entry->firing == 0 && entry->removed) Dispose(entry);
}

void LQtEventLoopTimer::ReleaseHeld() {
    // Collected first, since callbacks may change entries_ during the loop.
    std::vector<Entry*> held;
    for (Entry* entry : entries_) {
        if (entry->held) held.push_back(entry);
    }
    for (Entry* entry : held) {
        // An earlier callback may have removed or re-armed it.
        if (entries_.count(entry) && entry->held) Fire(entry);
    }
}

std::size_t LQtEventLoopTimer::HeldCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](Entry* e) { return e->held; }));
}
