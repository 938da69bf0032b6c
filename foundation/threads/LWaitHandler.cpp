/*
 * Waits that nothing can cancel: each one hands its whole time to a single LPollRetrying call
 * without a stop descriptor, so the answer 1 never comes back.
 */
#include "foundation/threads/LWaitHandler.h"

#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LSignalObject.h"

int LWaitHandler::WaitForStop(int timeoutMs) {
    LPollRetrying(nullptr, 0, timeoutMs);
    return 0;
}

int LWaitHandler::WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) {
    pollfd entry{signal.ReadFd(), POLLIN, 0};
    return LPollRetrying(&entry, 1, timeoutMs) > 0 ? 0 : 2;
}

int LWaitHandler::WaitForStopOrFds(LPollSet* set, int timeoutMs) {
    if (!set || set->count == 0) return 2;
    // The count is a public field, so it is capped at the 256 entries the array holds.
    nfds_t count = set->count > LPollSet::kCapacity ? LPollSet::kCapacity : static_cast<nfds_t>(set->count);
    return LPollRetrying(set->entries, count, timeoutMs) > 0 ? 0 : 2;
}
