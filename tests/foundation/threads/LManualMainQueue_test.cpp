// The main queue used without an event loop.
#include "foundation/threads/LManualMainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(ManualMainQueue, TasksRunInOrderWhenTheMainThreadAsks) {
    LManualMainQueue queue;
    std::vector<int> ran;
    queue.Post([&] {
        ran.push_back(1);
        // Lands behind task 2, which is already queued when RunPending starts, so the order is 1,
        // 2, 3 and the nested task counts towards the 3 returned.
        queue.Post([&] { ran.push_back(3); });  // posted while running: runs in the same call
    });
    queue.Post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.RunPending(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

    queue.PostAndWait([&] { ran.push_back(4); });  // on the main thread: at once
    EXPECT_EQ(ran.back(), 4);
}

TEST(ManualMainQueue, AWorkerWaitsUntilItsTaskHasRun) {
    LManualMainQueue queue;
    std::atomic<bool> done{false};
    // A plain bool is enough because the task writes it on the main thread, inside RunPending.
    // done is atomic because the worker writes it while the main thread may be reading.
    bool onMain = false;
    std::thread worker([&] {
        queue.PostAndWait([&] { onMain = LIsMainThread(); });
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (queue.PendingCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(queue.PendingCount(), 1u);
    // With the task queued but not run, PostAndWait cannot have returned, so the worker is still
    // blocked.
    EXPECT_FALSE(done.load());
    queue.RunPending();
    worker.join();
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(onMain);
}
