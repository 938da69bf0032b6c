#pragma once
// LEventLoopTimer: the event-loop timer service that timers of the program
// run on (LTimerOwner and the window framework's timers).
//
// A timer fires on the thread that runs the event loop: first after the
// given delay, then every interval (an interval of 0 fires once and stays
// installed until removed). The platform layer installs the service of its
// event loop at start-up; tests install LManualEventLoopTimer and drive time
// by hand. Until one is installed a manual service whose time never moves
// serves, so code without an event loop can still install and remove timers.

#include <cstdint>

struct LEventLoopTimerOpaque;
using LEventLoopTimerRef = LEventLoopTimerOpaque*;
using LEventLoopTimerCallback = void (*)(LEventLoopTimerRef timer, void* userData);

class LEventLoopTimer {
public:
    virtual ~LEventLoopTimer() = default;
    // Answers the new timer, or null when it could not be made.
    virtual LEventLoopTimerRef Install(std::int64_t firstDelayMs, std::int64_t intervalMs,
                                       LEventLoopTimerCallback callback, void* userData) = 0;
    // Moves the next firing to delayMs from now; false for an unknown timer.
    virtual bool SetNextFireTime(LEventLoopTimerRef timer, std::int64_t delayMs) = 0;
    // Removes the timer; it never fires again and its reference is void.
    virtual void Remove(LEventLoopTimerRef timer) = 0;
};

// Installs a service (null: the default one) and answers the one it replaces.
LEventLoopTimer* LSetEventLoopTimer(LEventLoopTimer* service);
LEventLoopTimer& LGetEventLoopTimer();
