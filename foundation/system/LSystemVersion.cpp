#include "foundation/system/LSystemVersion.h"

#include <atomic>

namespace {

// The three numbers packed into one word so that a reader never sees a
// version half replaced by the test hook.
std::atomic<unsigned long long> g_version{(12ull << 42) | (0ull << 21) | 0ull};

constexpr unsigned long long kPartMask = (1ull << 21) - 1;

}  // namespace

void GetSystemVersion(int* major, int* minor, int* patch) {
    unsigned long long packed = g_version.load(std::memory_order_relaxed);
    if (major) *major = static_cast<int>((packed >> 42) & kPartMask);
    if (minor) *minor = static_cast<int>((packed >> 21) & kPartMask);
    if (patch) *patch = static_cast<int>(packed & kPartMask);
}

void LSetSystemVersionForTesting(int major, int minor, int patch) {
    auto part = [](int value) { return static_cast<unsigned long long>(value) & kPartMask; };
    g_version.store((part(major) << 42) | (part(minor) << 21) | part(patch), std::memory_order_relaxed);
}
