#include "net/connection/LSocketWait.h"

#include <algorithm>

#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LWaitResult.h"

std::int64_t LNetDeadline(std::int64_t timeoutMs) {
    if (timeoutMs < 0) return -1;
    return LMonotonicMs() + timeoutMs;
}

int LNetWaitSocket(LWaitable& observer, int fd, short events, std::int64_t deadline) {
    if (fd < 0) return kResultFailed;
    for (;;) {
        if (observer.IsSignalled()) return kResultCancelled;
        std::int64_t slice = kNetSliceMs;
        if (deadline >= 0) {
            std::int64_t left = deadline - LMonotonicMs();
            if (left <= 0) return kResultFailed;
            slice = std::min<std::int64_t>(slice, left);
        }
        LPollSet set;
        set.Add(fd, events);
        int waited = observer.WaitForStopOrFds(&set, static_cast<int>(slice));
        if (waited == kResultCancelled) return kResultCancelled;
        if (set.entries[0].revents & POLLNVAL) return kResultFailed;
        if (set.entries[0].revents != 0) return kResultDone;
    }
}
