#pragma once
// The waits shared by every LWaitable whose stop condition is a signal pipe
// (threads, the headless progress sink, the detached command job).
//
// Each answers as the LWaitable operation of the same name: 0 what was waited
// for came, 1 stop, 2 time-out or error. A timeout of -1 waits without limit.
// poll is resumed after EINTR with the time that is left, so a stray signal
// never looks like a time-out.

#include <cstdint>
#include <poll.h>

#include "foundation/threads/LWaitable.h"

class LSignalObject;

// Milliseconds of a clock that never jumps (CLOCK_MONOTONIC).
std::int64_t LMonotonicMs();

// poll, resumed after EINTR; answers poll's result (-1 only for real errors).
int LPollRetrying(pollfd* entries, nfds_t count, int timeoutMs);

// True when stopFd became readable within the time.
bool LWaitForStopFd(int stopFd, int timeoutMs);

// One poll on the stop descriptor and the signal's read end; stop wins when
// both are set.
int LWaitForStopFdOrSignal(int stopFd, const LSignalObject& signal, int timeoutMs);

// When the set holds fewer than 256 entries, the stop descriptor is appended
// as one more entry (the count stays raised, so a caller that polls in a loop
// builds its set afresh each time) and one poll covers the whole set. A set
// that is already full keeps its 256 entries untouched: the stop descriptor is
// then polled beside them in a private copy, so a full set can still be
// cancelled and its last entry is never mistaken for the stop request.
int LWaitForStopFdOrFds(int stopFd, LPollSet* set, int timeoutMs);
