#pragma once
// LManualEventLoopTimer: an event-loop timer service whose clock moves only
// when Advance is called, so timing is tested without sleeping. Advance fires
// every timer that comes due, in order of due time (equal times in order of
// installation), re-arming repeating timers; a callback may install, move or
// remove timers, its own included.

#include <cstdint>
#include <vector>

#include "foundation/threads/LEventLoopTimer.h"

class LManualEventLoopTimer final : public LEventLoopTimer {
public:
    LManualEventLoopTimer() = default;
    ~LManualEventLoopTimer() override;
    LManualEventLoopTimer(const LManualEventLoopTimer&) = delete;
    LManualEventLoopTimer& operator=(const LManualEventLoopTimer&) = delete;

    LEventLoopTimerRef Install(std::int64_t firstDelayMs, std::int64_t intervalMs, LEventLoopTimerCallback callback,
                               void* userData) override;
    bool SetNextFireTime(LEventLoopTimerRef timer, std::int64_t delayMs) override;
    void Remove(LEventLoopTimerRef timer) override;

    // Moves the clock forward, firing what comes due on the way.
    void Advance(std::int64_t ms);
    std::int64_t Now() const { return now_; }
    // Whether the timer is still installed.
    bool IsInstalled(LEventLoopTimerRef timer) const;
    std::size_t InstalledCount() const { return timers_.size(); }

private:
    struct Timer;
    Timer* Find(LEventLoopTimerRef timer) const;

    std::int64_t now_ = 0;
    std::uint64_t sequence_ = 0;
    std::vector<Timer*> timers_;
};
