#include "foundation/threads/LSignalObject.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

LSignalObject::LSignalObject() {
    if (pipe2(filedes, O_NONBLOCK | O_CLOEXEC) != 0) {
        filedes[0] = -1;
        filedes[1] = -1;
    }
}

LSignalObject::~LSignalObject() {
    if (filedes[0] >= 0) close(filedes[0]);
    if (filedes[1] >= 0) close(filedes[1]);
}

void LSignalObject::Signal() const {
    if (filedes[1] < 0) return;
    const char one = 1;
    // A full pipe (EAGAIN) is already set; nothing else can go wrong that a
    // caller could act on.
    while (write(filedes[1], &one, 1) < 0 && errno == EINTR) {
    }
}

bool LSignalObject::IsSet() const {
    if (filedes[0] < 0) return false;
    pollfd p{filedes[0], POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void LSignalObject::Reset() {
    if (filedes[0] < 0) return;
    char buffer[64];
    for (;;) {
        ssize_t n = read(filedes[0], buffer, sizeof buffer);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        break;  // EAGAIN: empty
    }
}
