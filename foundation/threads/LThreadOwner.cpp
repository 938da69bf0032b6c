/*
 * Runs one joinable thread at a time for a derived object and reports its life through three
 * signal pipes and the state under lock_. Start creates the thread and waits for started; the
 * thread calls Run, then ThreadEnded clears the state and writes finished, which SignalStopAndWait
 * waits for before it joins. Start keeps lock_ while JoinThread takes it again, so the lock has to
 * be recursive.
 */
#include "foundation/threads/LThreadOwner.h"

#include <unistd.h>

#include "foundation/threads/LPollWait.h"

LThreadOwner::~LThreadOwner() { SignalStopAndWait(); }

void LThreadOwner::Start(int priority) {
    {
        LLockHolder hold(lock_);
        if (hasThread_) {
            if (running_) return;
            // The join comes before the resets: the old thread writes finished after clearing
            // running_, and a late write would make the new run look ended.
            JoinThread();
        }
        stop.Reset();
        finished.Reset();
        started.Reset();
        running_ = true;
        priority_ = priority;
        if (CreateThread()) {
            LWaitForStopFdOrSignal(stop.ReadFd(), started, -1);
        } else {
            running_ = false;
        }
    }
    SetPriority(priority);
}

bool LThreadOwner::CreateThread() {
    if (pthread_create(&thread_, nullptr, &LThreadOwner::ThreadProcedure, this) != 0) return false;
    hasThread_ = true;
    return true;
}

void LThreadOwner::JoinThread() {
    pthread_t thread{};
    {
        LLockHolder hold(lock_);
        if (!hasThread_) return;
        thread = thread_;
        // Cleared under the lock, so that of two callers one joins; a thread may be joined once.
        hasThread_ = false;
    }
    pthread_join(thread, nullptr);
}

void* LThreadOwner::ThreadProcedure(void* self) {
    LThreadOwner* owner = static_cast<LThreadOwner*>(self);
    // The id is stored before started is written, so it is there when that signal wakes Start.
    owner->threadId_ = static_cast<int>(gettid());
    owner->started.Signal();
    owner->Run();
    owner->ThreadEnded();
    return nullptr;
}

void LThreadOwner::ThreadEnded() {
    {
        LLockHolder hold(lock_);
        running_ = false;
        threadId_ = -1;
    }
    finished.Signal();
}

void LThreadOwner::SignalStopAndWait() {
    stop.Signal();
    // Without a started thread nobody would write finished, and the wait would not end. For the
    // same reason the owned thread must not call this itself: finished comes after Run has
    // returned.
    if (started.IsSet()) LWaitForStopFd(finished.ReadFd(), -1);
    JoinThread();
}

void LThreadOwner::SetPriority(int priority) {
    LLockHolder hold(lock_);
    if (hasThread_) priority_ = priority;
}

bool LThreadOwner::IsRunning() {
    LLockHolder hold(lock_);
    return running_;
}

bool LThreadOwner::IsSignalled() { return stop.IsSet(); }

int LThreadOwner::WaitForStop(int timeoutMs) { return LWaitForStopFd(stop.ReadFd(), timeoutMs) ? 1 : 0; }

int LThreadOwner::WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) {
    return LWaitForStopFdOrSignal(stop.ReadFd(), signal, timeoutMs);
}

int LThreadOwner::WaitForStopOrFds(LPollSet* set, int timeoutMs) {
    return LWaitForStopFdOrFds(stop.ReadFd(), set, timeoutMs);
}
