#pragma once
// The event-loop timer service over Qt: each timer is a single-shot precise
// QTimer, armed again by hand for a repeat interval (an interval of 0 fires
// once and stays installed until removed). Timers live on the main thread;
// calls from other threads are carried there and wait.
//
// A hold test decides at each firing whether the timer must wait (a window
// timer while another window runs modally); a held timer fires once when
// ReleaseHeld is called and then keeps its interval.

#include <cstdint>
#include <functional>
#include <unordered_set>

#include "foundation/threads/LEventLoopTimer.h"

class LQtEventLoopTimer final : public LEventLoopTimer {
public:
    LQtEventLoopTimer() = default;
    ~LQtEventLoopTimer() override;
    LQtEventLoopTimer(const LQtEventLoopTimer&) = delete;
    LQtEventLoopTimer& operator=(const LQtEventLoopTimer&) = delete;

    LEventLoopTimerRef Install(std::int64_t firstDelayMs, std::int64_t intervalMs, LEventLoopTimerCallback callback,
                               void* userData) override;
    bool SetNextFireTime(LEventLoopTimerRef timer, std::int64_t delayMs) override;
    void Remove(LEventLoopTimerRef timer) override;

    using HoldTest = std::function<bool(LEventLoopTimerCallback callback, void* userData)>;
    void SetHoldTest(HoldTest test) { holdTest_ = std::move(test); }
    // Fires every held timer that is still installed, once.
    void ReleaseHeld();
    std::size_t HeldCount() const;

private:
    struct Entry;
    Entry* Find(LEventLoopTimerRef timer) const;
    void Fire(Entry* entry);
    void Dispose(Entry* entry);

    std::unordered_set<Entry*> entries_;
    HoldTest holdTest_;
};
