/*
 * Seeds rand() from the clock and the process id and remembers that it did so.
 */
#include "foundation/system/LRandom.h"

#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {
std::atomic<bool> gRandomSeeded{false};
}

void LSeedRandom() {
    timeval now{};
    gettimeofday(&now, nullptr);
    auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_usec) / 1000;
    // The process id keeps apart two processes that seed within the same millisecond.
    auto seed = static_cast<std::uint32_t>(milliseconds) ^ static_cast<std::uint32_t>(getpid()) ^
                static_cast<std::uint32_t>(std::time(nullptr));
    std::srand(seed);
    // Set after srand, so a true answer means the seeding is done.
    gRandomSeeded = true;
}

bool LIsRandomSeeded() { return gRandomSeeded; }
