#pragma once
// LMainQueue: hands work to the main thread, where every window, control and
// painting object lives.
//
// Post queues a task and returns at once, on every thread (the main thread
// included: the task runs in a later pass, never inside the call). Tasks run
// in the order they were posted. PostAndWait runs the task on the main thread
// and returns when it has run; called on the main thread it runs the task at
// once. A waiting caller must not hold anything the main thread waits for.
//
// The platform layer installs the queue of its event loop at start-up. Until
// one is installed LManualMainQueue serves: its tasks run when the main thread
// calls RunPending, so code without an event loop (the worker process, the
// foundation tests) can still post.

#include <functional>

class LMainQueue {
public:
    virtual ~LMainQueue() = default;
    virtual void Post(std::function<void()> task) = 0;
    virtual void PostAndWait(std::function<void()> task) = 0;
};

// Installs a queue (null: the default one) and answers the one it replaces.
LMainQueue* LSetMainQueue(LMainQueue* queue);
LMainQueue& LGetMainQueue();

// True on the thread that started the program (the thread that ran the
// static initialisers and main).
bool LIsMainThread();
