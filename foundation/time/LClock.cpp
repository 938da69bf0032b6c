/*
 * Answers the time through one replaceable function kept in a local static; while that function is
 * empty, the C library's time() is used instead.
 */
#include "foundation/time/LClock.h"

#include <ctime>

namespace {

std::function<std::int64_t()>& Clock() {
    static std::function<std::int64_t()> clock;
    return clock;
}

}  // namespace

std::int64_t LSecondsNow() { return Clock() ? Clock()() : static_cast<std::int64_t>(std::time(nullptr)); }

std::function<std::int64_t()> LSetClock(std::function<std::int64_t()> clock) {
    std::function<std::int64_t()> previous = std::move(Clock());
    Clock() = std::move(clock);
    return previous;
}
