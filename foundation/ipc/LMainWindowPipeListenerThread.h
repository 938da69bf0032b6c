#pragma once
// LMainWindowPipeListenerThread: serves one connection of the application's
// single-instance socket.
//
// It reads one argument record (LArgumentRecord) and nothing more, waiting
// on the socket and its own stop signal. A connection that closes before the
// record is complete, a read error, or a stop ends it without a message. A
// complete record is checked (LDecodeArgumentRecord, LParseInstanceRequest);
// a refused one is reported on standard error and dropped. An accepted
// request goes to the main queue (LPostToMainQueue), where the context's
// handler runs it: the thread itself touches no window. Nothing is written
// back to the other process.
//
// LMainWindowPipeListener is the application's listener.

#include <memory>

#include "foundation/ipc/LInstanceRequest.h"
#include "foundation/ipc/LPipeConnectionThread.h"
#include "foundation/ipc/LPipeListenerWithThreads.h"

class LMainWindowPipeListenerThread : public LPipeConnectionThread {
public:
    struct Context {
        // Shared with every request still queued, so that a request may run
        // after the listener has gone.
        std::shared_ptr<const LInstanceRequestHandler> handler;
    };

    LMainWindowPipeListenerThread(int connection, const Context& context)
        : LPipeConnectionThread(connection), context_(context) {}

    void Run() override;

private:
    Context context_;
};

using LMainWindowPipeListener = LPipeListenerWithThreads<LMainWindowPipeListenerThread>;
