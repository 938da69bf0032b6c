/*
 * Gives an object repeating timers known by small ids on top of the event loop's timer service. A
 * list under lock_ pairs each id with the service's handle; when a timer fires, TimerCallback gets
 * the owner back from the plain pointer and DispatchTimer turns the handle into an id for OnTimer.
 * SetTimer calls KillTimer and SetTimerEntry with the lock held, so it has to be recursive.
 */
#include "foundation/threads/LTimerOwner.h"

LTimerOwner::~LTimerOwner() { KillAllTimers(); }

bool LTimerOwner::SetTimer(int id, std::int64_t intervalMs) {
    // A timer under a negative id could never be killed: none is made.
    if (id < 0) return false;
    if (intervalMs <= 0) {
        KillTimer(id);
        return true;
    }
    LLockHolder hold(lock_);
    KillTimer(id);
    // Installing and recording happen under one lock: a callback on another thread waits in
    // DispatchTimer until the handle is in the list.
    LEventLoopTimerRef timer = LGetEventLoopTimer().Install(intervalMs, intervalMs, &LTimerOwner::TimerCallback, this);
    if (!timer) return false;
    SetTimerEntry(id, timer);
    return true;
}

void LTimerOwner::SetTimerEntry(int id, LEventLoopTimerRef timer) {
    LLockHolder hold(lock_);
    for (Entry* entry = head_; entry; entry = entry->next) {
        if (entry->id == id) {
            entry->timer = timer;
            entry->service = &LGetEventLoopTimer();
            return;
        }
    }
    head_ = new Entry{head_, id, timer, &LGetEventLoopTimer()};
}

void LTimerOwner::KillTimer(int id) {
    if (id < 0) return;
    LLockHolder hold(lock_);
    // link points at the pointer that leads to the entry, so the head and a later entry are
    // unlinked in the same way.
    for (Entry** link = &head_; *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (entry->id != id) continue;
        if (entry->timer) {
            entry->service->Remove(entry->timer);
            *link = entry->next;
            delete entry;
        }
        return;
    }
}

// The service holds a plain pointer to this object, so its timers have to be removed before the
// object goes away.
void LTimerOwner::KillAllTimers() {
    LLockHolder hold(lock_);
    while (head_) {
        Entry* entry = head_;
        head_ = entry->next;
        if (entry->timer) entry->service->Remove(entry->timer);
        delete entry;
    }
}

void LTimerOwner::TimerCallback(LEventLoopTimerRef timer, void* owner) {
    static_cast<LTimerOwner*>(owner)->DispatchTimer(timer);
}

void LTimerOwner::DispatchTimer(LEventLoopTimerRef timer) {
    if (!timer) return;
    int id = -1;
    {
        LLockHolder hold(lock_);
        for (Entry* entry = head_; entry; entry = entry->next) {
            if (entry->timer == timer) {
                id = entry->id;
                break;
            }
        }
    }
    // A timer killed before the lookup has no entry, so id stays -1 and the call is dropped.
    // OnTimer runs after this function has given up its lock, so a slow handler does not hold it.
    if (id != -1) OnTimer(id);
}
