#pragma once
// LTimerOwner: a mix-in for objects that own numbered event-loop timers.
//
// Each entry maps an id to a timer of the event-loop timer service; the
// service calls TimerCallback with the owner as user data and the owner calls
// OnTimer(id). The lock is never held while OnTimer runs, so a handler may set
// or kill timers, its own included. An entry whose timer is null stays until
// KillAllTimers; a dispatched timer that belongs to no entry, or to the id -1,
// calls no handler.

#include <cstdint>

#include "foundation/threads/LEventLoopTimer.h"
#include "foundation/threads/LLockObject.h"

class LTimerOwner {
public:
    LTimerOwner() = default;
    virtual ~LTimerOwner();
    LTimerOwner(const LTimerOwner&) = delete;
    LTimerOwner& operator=(const LTimerOwner&) = delete;

    // Creates (or restarts with the new interval) a repeating timer with this
    // id on the current service; an interval of 0 kills it. False when the
    // service could not make the timer. A negative id is ignored (false).
    bool SetTimer(int id, std::int64_t intervalMs);
    // Records a timer made by the caller with TimerCallback and this owner:
    // an entry with the id gets the new timer, else a new entry goes first.
    void SetTimerEntry(int id, LEventLoopTimerRef timer);
    // Ids below 0 are ignored. Removes the entry's timer and the entry.
    void KillTimer(int id);
    void KillAllTimers();

    static void TimerCallback(LEventLoopTimerRef timer, void* owner);
    void DispatchTimer(LEventLoopTimerRef timer);

    virtual void OnTimer(int id) = 0;

private:
    struct Entry {
        Entry* next;
        int id;
        LEventLoopTimerRef timer;
        LEventLoopTimer* service;  // the service that made the timer
    };
    LLockObject lock_;
    Entry* head_ = nullptr;
};
