/*
 * Checks how free, usable and available memory are worked out from the proc files and the
 * data-size limit, and that checked allocations refuse requests too large for that figure. The
 * readers take an optional proc folder, so written meminfo and statm files give exact numbers,
 * while the allocation test lowers the real limit of this process. Tests that need a lowered limit
 * skip where it cannot be set.
 */
#include "foundation/memory/LSystemMemory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "foundation/memory/LByteBuffer.h"
#include "foundation/memory/LMemory.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::uint64_t PageSize() { return static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)); }

// The process's virtual size in pages as the kernel reports it now.
std::uint64_t RealVirtualPages() { return std::stoull(ReadFile("/proc/self/statm")); }

// Sets the soft data-size limit for the life of the object.
class ScopedDataLimit {
public:
    // Leaves the limit alone when the hard limit is below the wanted soft one, since a soft limit
    // may not exceed it; applied() then tells the test to skip.
    explicit ScopedDataLimit(std::uint64_t soft) {
        getrlimit(RLIMIT_DATA, &saved_);
        if (saved_.rlim_max != RLIM_INFINITY && saved_.rlim_max < soft) return;
        rlimit changed = saved_;
        changed.rlim_cur = soft;
        applied_ = setrlimit(RLIMIT_DATA, &changed) == 0;
    }
    ~ScopedDataLimit() {
        if (applied_) setrlimit(RLIMIT_DATA, &saved_);
    }
    bool applied() const { return applied_; }

private:
    rlimit saved_{};
    bool applied_ = false;
};

}  // namespace

TEST(SystemMemory, MemInfoReaders) {
    struct Case {
        const char* what;
        const char* meminfo;  // null: no file
        std::uint64_t usable;
        std::uint64_t free;
    } cases[] = {
        {"free plus inactive",
         "MemTotal:       8000 kB\nMemFree:        1000 kB\nInactive(anon):    7 kB\nInactive:        500 kB\n",
         1500 * 1024, 1000 * 1024},
        {"no Inactive line", "MemFree: 1000 kB\nInactive(file): 3 kB\n", 0, 1000 * 1024},
        {"unreadable value", "MemFree: lots\nInactive: 5 kB\n", 0, 0},
        {"last line without line feed", "Inactive: 1 kB\nMemFree: 2 kB", 3 * 1024, 2 * 1024},
        {"no file", nullptr, 0, 0},
    };
    // Usable memory adds MemFree and the plain Inactive line but not the anon and file variants:
    // 1000 kB + 500 kB gives 1500 * 1024. Without an Inactive line it is 0, although the free
    // figure can still be read.
    for (const auto& c : cases) {
        // A new folder for each case, so that the case without a file does not find the meminfo of
        // the one before.
        ScopedTempDir proc;
        if (c.meminfo) {
            ASSERT_TRUE(WriteFile(proc / "meminfo", c.meminfo));
        }
        EXPECT_EQ(LGetUsableMemory(proc.path().c_str()), c.usable) << c.what;
        EXPECT_EQ(LGetFreePhysicalMemory(proc.path().c_str()), c.free) << c.what;
    }
    EXPECT_GT(LGetUsableMemory(), 0u);
    EXPECT_GT(LGetFreePhysicalMemory(), 0u);
}

TEST(SystemMemory, AvailableIsTheDataLimitLessTheVirtualSizeCappedByUsableMemory) {
    ScopedTempDir proc;
    ASSERT_EQ(mkdir((proc / "self").c_str(), 0700), 0);
    // 104857600 kB are 100 GiB, so usable memory does not cap the result of the first case.
    ASSERT_TRUE(WriteFile(proc / "meminfo", "MemFree: 104857600 kB\nInactive: 0 kB\n"));
    const std::uint64_t usable = 104857600ull * 1024;

    // A virtual size a little above the real one keeps the real process well
    // inside the limit while the limit is lowered.
    std::uint64_t pages = RealVirtualPages() + 1000;
    // The limit lies 8 MiB above the size that the written statm reports, which makes 8 MiB the
    // exact answer of the first case.
    std::uint64_t limit = pages * PageSize() + 8 * kMiB;
    ScopedDataLimit scoped(limit);
    if (!scoped.applied()) GTEST_SKIP() << "the data-size limit cannot be lowered here";

    struct Case {
        const char* what;
        const char* statm;  // null: no file
        std::uint64_t available;
    } cases[] = {
        {"8 MiB below the limit", nullptr, 8 * kMiB},
        {"already above the limit", nullptr, 0},
        {"virtual size unknown", nullptr, std::min(limit, usable)},
    };
    std::string below = std::to_string(pages) + " 100 50 1 0 20 0\n";
    // With pages of 4 KiB, 4096 more are 16 MiB, twice the room below the limit. The difference
    // would be negative, and the answer must be 0 instead of wrapping round to a huge number.
    std::string above = std::to_string(pages + 4096) + " 100 50 1 0 20 0\n";
    cases[0].statm = below.c_str();
    cases[1].statm = above.c_str();
    for (const auto& c : cases) {
        // Clears away the file of the case before, as the last case must find none.
        unlink((proc / "self/statm").c_str());
        if (c.statm) {
            ASSERT_TRUE(WriteFile(proc / "self/statm", c.statm));
        }
        EXPECT_EQ(LGetAvailableMemory(proc.path().c_str()), c.available) << c.what;
    }
}

TEST(SystemMemory, CheckedAllocationRefusesMoreThanHalfOfWhatIsAvailable) {
    // Leave the process 64 MiB of room: requests above 32 MiB are refused,
    // anything up to 1,000,000 bytes is always attempted.
    ScopedDataLimit scoped(RealVirtualPages() * PageSize() + 64 * kMiB);
    if (!scoped.applied()) GTEST_SKIP() << "the data-size limit cannot be lowered here";
    // An upper bound and not an exact figure, since the process can map more memory after its size
    // was read.
    ASSERT_LE(LGetAvailableMemory(), 64 * kMiB);

    std::uint8_t* small = LNewArrayChecked(1000000);
    EXPECT_NE(small, nullptr);
    std::uint8_t* medium = LReallocBuffer(&small, 2000000);
    EXPECT_NE(medium, nullptr);
    // A refusal also clears the caller's pointer, so small must not be used as a buffer
    // afterwards.
    EXPECT_EQ(LReallocBuffer(&small, 200 * kMiB), nullptr);
    EXPECT_EQ(small, nullptr);
    EXPECT_EQ(LNewArrayChecked(UINT64_MAX), nullptr);

    std::uint32_t* units = LNewArrayOf32(250000);  // 1,000,000 bytes
    EXPECT_NE(units, nullptr);
    // The count is in 32-bit units: 50 Mi of them are 200 MiB, far above the 32 MiB that may be
    // granted.
    EXPECT_EQ(LReplaceArrayOf32(&units, 50 * kMiB), nullptr);
    EXPECT_EQ(units, nullptr);
    // Four bytes for each of these units do not fit into 64 bits, and the request must be refused
    // all the same.
    EXPECT_EQ(LNewArrayOf32(UINT64_MAX / 2), nullptr);

    // A refused growth leaves the byte buffer without data, capacity and length.
    LByteBuffer buffer;
    buffer.SetLength(10);
    ASSERT_NE(buffer.data, nullptr);
    buffer.SetCapacity(200 * kMiB);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.length, 0u);
}
