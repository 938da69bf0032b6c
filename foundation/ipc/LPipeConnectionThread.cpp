/*
 * Closes the connection's descriptor when the thread object is destroyed, however Run ended.
 */
#include "foundation/ipc/LPipeConnectionThread.h"

#include <unistd.h>

LPipeConnectionThread::~LPipeConnectionThread() {
    if (descriptor >= 0) close(descriptor);
    descriptor = -1;
}
