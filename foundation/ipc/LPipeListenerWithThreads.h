#pragma once
// LPipeListenerWithThreads<T>: a listener that serves each accepted
// connection on a thread of its own.
//
// T is an LPipeConnectionThread made from (descriptor, context), where
// context is T::Context, handed to every connection. OnAccept makes the
// thread, which takes the descriptor over, and starts it at priority 20 on
// the listener's thread list. The destructor stops the listener first, then
// every connection thread still running (LDetachedThread::StopAll).

#include <utility>

#include "foundation/ipc/LPipeServer.h"
#include "foundation/threads/LDetachedThread.h"

template <class T>
class LPipeListenerWithThreads : public LPipeServer {
public:
    using Context = typename T::Context;

    explicit LPipeListenerWithThreads(Context context = Context()) : context_(std::move(context)) {}
    ~LPipeListenerWithThreads() override {
        SignalStopAndWait();
        LDetachedThread::StopAll(&threads_);
    }

    void OnAccept(int& descriptor) override {
        T* thread = new T(descriptor, context_);
        descriptor = -1;
        const int started = thread->Start(&threads_, 20);
        // 0: it runs; 1: it was stopped before it ran and ends by itself;
        // anything else: no thread was made and the object is still ours.
        if (started != 0 && started != 1) delete thread;
    }

private:
    Context context_;
    LDetachedThreadList threads_;
};
