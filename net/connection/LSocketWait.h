#pragma once
// The one wait of the network layer: a socket becomes readable or writable,
// waited for in slices of at most 200 ms up to a deadline. Before every slice
// the observer is asked whether the user cancelled (a progress dialog keeps
// itself alive there), and the slice itself waits through the observer, so a
// stop request ends it at once.

#include <cstdint>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

inline constexpr int kNetSliceMs = 200;

// A deadline timeoutMs from now on the monotonic clock (negative: none).
std::int64_t LNetDeadline(std::int64_t timeoutMs);

// LTaskResult::Done when the descriptor reports one of the events (or an error or
// hang-up, which the next call on it reveals), LTaskResult::Cancelled when the
// observer cancels, LTaskResult::Failed when the deadline passes or the wait fails.
LTaskResult LNetWaitSocket(LWaitable& observer, int fd, short events, std::int64_t deadline);
