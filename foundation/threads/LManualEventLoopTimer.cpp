/*
 * Simulates an event loop with a clock that moves in Advance. Timers are heap objects owned by
 * timers_, and a reference is the object's address, which Find looks up before use, so an address
 * no longer in the list is refused rather than followed. Advance repeatedly picks the earliest due
 * timer, re-arms or disarms it and then calls back.
 */
#include "foundation/threads/LManualEventLoopTimer.h"

#include <algorithm>

struct LManualEventLoopTimer::Timer {
    std::int64_t due;
    std::int64_t interval;
    // False once a one-shot timer has fired; it stays in timers_ until removed, and
    // SetNextFireTime arms it again.
    bool armed;
    std::uint64_t sequence;
    LEventLoopTimerCallback callback;
    void* userData;
};

LManualEventLoopTimer::~LManualEventLoopTimer() {
    for (Timer* timer : timers_) delete timer;
}

LEventLoopTimerRef LManualEventLoopTimer::Install(std::int64_t firstDelayMs, std::int64_t intervalMs,
                                                  LEventLoopTimerCallback callback, void* userData) {
    if (!callback) return nullptr;
    Timer* timer = new Timer{now_ + std::max<std::int64_t>(firstDelayMs, 0), std::max<std::int64_t>(intervalMs, 0), true,
                             sequence_++, callback, userData};
    timers_.push_back(timer);
    return reinterpret_cast<LEventLoopTimerRef>(timer);
}

LManualEventLoopTimer::Timer* LManualEventLoopTimer::Find(LEventLoopTimerRef ref) const {
    for (Timer* timer : timers_) {
        if (reinterpret_cast<LEventLoopTimerRef>(timer) == ref) return timer;
    }
    return nullptr;
}

bool LManualEventLoopTimer::SetNextFireTime(LEventLoopTimerRef ref, std::int64_t delayMs) {
    Timer* timer = Find(ref);
    if (!timer) return false;
    timer->due = now_ + std::max<std::int64_t>(delayMs, 0);
    timer->armed = true;
    return true;
}

void LManualEventLoopTimer::Remove(LEventLoopTimerRef ref) {
    Timer* timer = Find(ref);
    if (!timer) return;
    timers_.erase(std::find(timers_.begin(), timers_.end(), timer));
    delete timer;
}

bool LManualEventLoopTimer::IsInstalled(LEventLoopTimerRef timer) const { return Find(timer) != nullptr; }

void LManualEventLoopTimer::Advance(std::int64_t ms) {
    const std::int64_t target = now_ + std::max<std::int64_t>(ms, 0);
    for (;;) {
        Timer* next = nullptr;
        // Searched afresh for each firing, because the callback may have added, moved or deleted
        // timers.
        for (Timer* timer : timers_) {
            if (!timer->armed || timer->due > target) continue;
            if (!next || timer->due < next->due || (timer->due == next->due && timer->sequence < next->sequence)) {
                next = timer;
            }
        }
        if (!next) break;
        now_ = std::max(now_, next->due);
        // The timer is updated before its callback runs, since the callback may delete it or set
        // another time, which must stand.
        if (next->interval > 0) {
            // Counts from the due time: a first delay of 10, an interval of 30 and Advance(100)
            // from 0 fire at 10, 40, 70 and 100.
            next->due += next->interval;
        } else {
            next->armed = false;
        }
        LEventLoopTimerCallback callback = next->callback;
        void* userData = next->userData;
        callback(reinterpret_cast<LEventLoopTimerRef>(next), userData);
    }
    now_ = target;
}
