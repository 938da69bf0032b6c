/*
 * Checks that the callback given to LPrepareMemoryAhead runs, and that afterwards 4000 heap blocks
 * of 200 bytes, 800,000 in all and so less than the 1 MiB asked for, keep their own contents.
 */
#include "foundation/memory/LMemoryAhead.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

TEST(MemoryAhead, TheHelperRunsTheRestAndTheHeapServesAllocationsAfterIt) {
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    LPrepareMemoryAhead(1u << 20, [&] {
        std::lock_guard<std::mutex> hold(mutex);
        ran = true;
        done.notify_one();
    });
    {
        std::unique_lock<std::mutex> hold(mutex);
        // The predicate covers a callback that ran before this wait began, when its notification
        // would have found nobody waiting.
        done.wait(hold, [&] { return ran; });
    }
    // The room given back serves the small allocations that follow, whole.
    std::vector<char*> blocks;
    for (int i = 0; i < 4000; ++i) {
        char* block = static_cast<char*>(std::malloc(200));
        ASSERT_NE(block, nullptr);
        std::memset(block, i & 0xFF, 200);
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i][0], static_cast<char>(i & 0xFF));
        EXPECT_EQ(blocks[i][199], static_cast<char>(i & 0xFF));
        std::free(blocks[i]);
    }
}
