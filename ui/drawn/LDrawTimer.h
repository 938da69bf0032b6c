#pragma once
// LDrawTimer: a one-shot event-loop timer that its owner re-arms (caret
// blinking, scroll-bar repeats). Arming installs the timer on the event-loop
// timer service when there is none and otherwise moves its next firing;
// installing, re-arming and removing happen under a recursive lock, which is
// not held while the timer's handler runs.

#include <cstdint>
#include <functional>

#include "foundation/threads/LEventLoopTimer.h"
#include "foundation/threads/LLockObject.h"

class LDrawTimer {
public:
    explicit LDrawTimer(std::function<void()> handler) : handler_(std::move(handler)) {}
    // Removes the timer.
    ~LDrawTimer();
    LDrawTimer(const LDrawTimer&) = delete;
    LDrawTimer& operator=(const LDrawTimer&) = delete;

    // Fires once after delayMs (from now).
    void Arm(std::int64_t delayMs);
    void Remove();
    bool Installed();

private:
    static void Fire(LEventLoopTimerRef timer, void* self);

    std::function<void()> handler_;
    LLockObject lock_;
    LEventLoopTimerRef timer_ = nullptr;
    LEventLoopTimer* service_ = nullptr;  // the service that made the timer
};
