#pragma once
// LThreadOwner: the base of every object that owns a thread.
//
// The thread runs Run(). It is woken and stopped only through signal pipes:
// `stop` asks it to end (every wait of the LWaitable operations includes it),
// `started` is set once the thread runs, `finished` once Run has returned.
// Start resets all three first, so a stop written before Start is forgotten;
// starting an object whose thread still runs does nothing, and starting one
// whose thread has ended joins that thread and starts a new one.
//
// Threads are joined, never left detached: SignalStopAndWait writes stop,
// waits for the thread to end and joins it. The destructor does the same, but
// by then the derived part is gone, so a derived class whose Run uses its own
// members calls SignalStopAndWait in its own destructor.
//
// The progress operations (8-12) do nothing here. Priorities are recorded
// only: the scheduling classes they stand for do not apply on this system.

#include <atomic>
#include <pthread.h>

#include "foundation/threads/LLockObject.h"
#include "foundation/threads/LSignalObject.h"
#include "foundation/threads/LWaitable.h"

class LThreadOwner : public LSilentWaitable {
public:
    LThreadOwner() = default;
    ~LThreadOwner() override;
    LThreadOwner(const LThreadOwner&) = delete;
    LThreadOwner& operator=(const LThreadOwner&) = delete;

    // Starts the thread and returns once it runs (or stop was written).
    void Start(int priority);
    // Writes stop, waits until the thread has ended and joins it.
    void SignalStopAndWait();
    void SetPriority(int priority);
    bool IsRunning();
    // The system thread id of the running thread, -1 when none runs.
    int ThreadId() const { return threadId_; }

    bool IsSignalled() override;
    int WaitForStop(int timeoutMs) override;
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override;
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override;

    // The thread body.
    virtual void Run() = 0;

    LSignalObject stop;
    LSignalObject finished;
    LSignalObject started;

protected:
    // Called on the thread after Run: marks it ended and writes finished.
    virtual void ThreadEnded();
    // Creates the thread (the lock is held); false when that failed.
    bool CreateThread();
    // Joins the thread if one was created and not yet joined.
    void JoinThread();

    LLockObject lock_;
    pthread_t thread_{};
    bool hasThread_ = false;
    bool running_ = false;
    int priority_ = 0;
    std::atomic<int> threadId_{-1};

private:
    static void* ThreadProcedure(void* self);
};
