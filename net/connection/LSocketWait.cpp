/*
 * Turns a time-out into a fixed point on the monotonic clock and waits for one descriptor in
 * slices, checking for a cancel and for expiry before each.
 */
#include "net/connection/LSocketWait.h"

#include <algorithm>

#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LTaskResult.h"

std::int64_t LNetDeadline(std::int64_t timeoutMs) {
    if (timeoutMs < 0) return -1;
    return LMonotonicMs() + timeoutMs;
}

LTaskResult LNetWaitSocket(LWaitable& observer, int fd, short events, std::int64_t deadline) {
    if (fd < 0) return LTaskResult::Failed;
    for (;;) {
        if (observer.IsSignalled()) return LTaskResult::Cancelled;
        std::int64_t slice = kNetSliceMs;
        if (deadline >= 0) {
            std::int64_t left = deadline - LMonotonicMs();
            // A time-out of 0 fails here without polling, even when data is ready.
            if (left <= 0) return LTaskResult::Failed;
            // With 50 ms left the slice is 50, not 200.
            slice = std::min<std::int64_t>(slice, left);
        }
        LPollSet set;
        set.Add(fd, events);
        // The wait answers 1 when the observer stopped, like a cancelled task.
        LTaskResult waited = static_cast<LTaskResult>(observer.WaitForStopOrFds(&set, static_cast<int>(slice)));
        if (waited == LTaskResult::Cancelled) return LTaskResult::Cancelled;
        // Must precede the next test, which would report a closed descriptor as Done.
        if (set.entries[0].revents & POLLNVAL) return LTaskResult::Failed;
        if (set.entries[0].revents != 0) return LTaskResult::Done;
    }
}
