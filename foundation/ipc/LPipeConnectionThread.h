#pragma once
// LPipeConnectionThread: a self-deleting thread that serves one accepted
// connection of a local socket. It owns the descriptor and closes it when it
// is destroyed; Run is the derived class's.

#include "foundation/threads/LDetachedThread.h"

class LPipeConnectionThread : public LDetachedThread {
public:
    explicit LPipeConnectionThread(int connection) : descriptor(connection) {}
    ~LPipeConnectionThread() override;

    int descriptor = -1;
};
