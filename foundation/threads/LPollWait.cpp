/*
 * Turns poll into waits that end on a readable stop pipe, on other descriptors or on a time limit.
 * The waits go through LPollRetrying, which measures its deadline with LMonotonicMs, and then look
 * at revents to tell a stop from the rest. Nothing is read from a pipe here, so a stop that was
 * seen stays visible to the next wait.
 */
#include "foundation/threads/LPollWait.h"

#include <cerrno>
#include <ctime>

#include "foundation/threads/LSignalObject.h"

std::int64_t LMonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int LPollRetrying(pollfd* entries, nfds_t count, int timeoutMs) {
    const std::int64_t deadline = timeoutMs < 0 ? -1 : LMonotonicMs() + timeoutMs;
    int wait = timeoutMs;
    for (;;) {
        int result = poll(entries, count, wait);
        if (result >= 0 || errno != EINTR) return result;
        // With a limit of 100 ms and an interruption after 30, poll resumes with 70. Once the
        // deadline has passed it gets 0 and still reports descriptors that are ready.
        if (deadline >= 0) {
            std::int64_t left = deadline - LMonotonicMs();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
    }
}

bool LWaitForStopFd(int stopFd, int timeoutMs) {
    pollfd entry{stopFd, POLLIN, 0};
    return LPollRetrying(&entry, 1, timeoutMs) > 0 && (entry.revents & POLLIN);
}

int LWaitForStopFdOrSignal(int stopFd, const LSignalObject& signal, int timeoutMs) {
    pollfd entries[2] = {{stopFd, POLLIN, 0}, {signal.ReadFd(), POLLIN, 0}};
    if (LPollRetrying(entries, 2, timeoutMs) < 1) return 2;
    return (entries[0].revents & POLLIN) ? 1 : 0;
}

int LWaitForStopFdOrFds(int stopFd, LPollSet* set, int timeoutMs) {
    if (!set) return LWaitForStopFd(stopFd, timeoutMs) ? 1 : 2;
    if (set->count > LPollSet::kCapacity) set->count = LPollSet::kCapacity;
    if (set->count < LPollSet::kCapacity) {
        // The stop entry goes in last: a set of 3 grows to 4 and the stop is read at index 3.
        set->Add(stopFd, POLLIN);
        pollfd* entries = set->entries;
        const nfds_t count = static_cast<nfds_t>(set->count);
        if (LPollRetrying(entries, count, timeoutMs) < 1) return 2;
        return (entries[count - 1].revents & POLLIN) ? 1 : 0;
    }
    pollfd entries[LPollSet::kCapacity + 1];
    for (int i = 0; i < LPollSet::kCapacity; ++i) entries[i] = set->entries[i];
    entries[LPollSet::kCapacity] = {stopFd, POLLIN, 0};
    int result = LPollRetrying(entries, LPollSet::kCapacity + 1, timeoutMs);
    // The caller reads the results from its own set, so they are copied back, on a time-out too.
    for (int i = 0; i < LPollSet::kCapacity; ++i) set->entries[i].revents = entries[i].revents;
    if (result < 1) return 2;
    return (entries[LPollSet::kCapacity].revents & POLLIN) ? 1 : 0;
}
