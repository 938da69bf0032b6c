#pragma once
// LPipeServer: a thread that listens on a local socket and hands every
// accepted connection to OnAccept.
//
// The listening loop (Run):
//   1. takes the socket's lock file ("<socket path>.lock", an LOwnedLockFile):
//      while another live process listens on the path, the loop ends at once
//      and leaves that socket alone;
//   2. deletes a socket left at the path by a listener that did not end
//      normally, binds a new one (close-on-exec, non-blocking), makes it 0600
//      and listens with a backlog of 5;
//   3. waits without time-out on the socket and the stop signal; each
//      connection is accepted (non-blocking, close-on-exec) and, when the
//      process at the other end belongs to this user, handed to OnAccept; a
//      connection from another user is closed at once;
//   4. on stop, or when waiting or accepting fails for good, closes the socket
//      and deletes its path (only while it is still this listener's socket),
//      then gives the lock back.
// `listening` is set once the socket listens, and stays clear when the loop
// ended before.
//
// A derived class whose OnAccept uses its own members stops the thread in its
// own destructor (SignalStopAndWait), as every LThreadOwner does.

#include "foundation/text/LString.h"
#include "foundation/threads/LSignalObject.h"
#include "foundation/threads/LThreadOwner.h"

class LPipeServer : public LThreadOwner {
public:
    LShortString socketPath;
    LSignalObject listening;

    // The socket path of a channel (IpcSocketPath); false when it cannot be had.
    bool SetChannel(const char* channel);

    // Starts the thread and waits until it listens or has given up; answers
    // whether it listens.
    bool StartListening(int priority);

    void Run() override;

    // Receives an accepted connection. A handler that keeps the descriptor
    // sets it to -1; otherwise it is closed afterwards.
    virtual void OnAccept(int& descriptor) = 0;
};
