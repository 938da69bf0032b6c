#pragma once
// LMainQueue: hands work from any thread to the program's main thread.
//
// Threads never touch windows or other state of the main thread: they post a
// piece of work, which runs later on the main thread (never inside the posting
// call, also when posted on the main thread). Work posted by one thread runs
// in the order it was posted. A poster that needs the result waits with
// LPostToMainQueueAndWait; it must not hold anything the main thread waits
// for.
//
// The desktop layer installs the queue of its event loop. Until one is
// installed the default queue keeps the work until the main thread runs it
// with LRunMainQueue, so programs and tests without an event loop work too.

#include <functional>

using LMainQueueWork = std::function<void()>;

class LMainQueue {
public:
    virtual ~LMainQueue() = default;
    // Queues the work; it runs on the main thread after what was queued
    // before. Safe from any thread.
    virtual void Post(LMainQueueWork work) = 0;
    // Runs the work on the main thread and returns once it has run: at once
    // on the main thread, else posted and waited for.
    virtual void PostAndWait(LMainQueueWork work);
};

// Installs a queue (null: the default one) and answers the one it replaces
// (null for the default). The caller keeps ownership.
LMainQueue* LSetMainQueue(LMainQueue* queue);

// Posts through the installed queue.
void LPostToMainQueue(LMainQueueWork work);
void LPostToMainQueueAndWait(LMainQueueWork work);

// For the default queue: runs, on the calling thread, the work queued so far;
// when none is queued, first waits up to timeoutMs (-1 without limit) for
// some. Answers how many pieces ran.
int LRunMainQueue(int timeoutMs);

// True on the thread that started the program (the thread that ran the static
// initialisers and main).
bool LIsMainThread();
