/*
 * Exercises the main queue: workers post closures, the main thread runs them with LRunMainQueue,
 * and LSetMainQueue puts another receiver in place. The test's own thread acts as the main thread,
 * so posted work stays queued until the test pumps it, except for a post-and-wait made on that
 * thread itself.
 */
#include "foundation/threads/LMainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(MainQueue, RunsWorkFromOtherThreadsOnTheMainThreadInTheirOrder) {
    const std::thread::id main = std::this_thread::get_id();
    std::vector<int> ran[2];
    bool onMain = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // t and i are copied because the closure may run after the loop step, or even the
                // worker, has ended.
                LPostToMainQueue([&, t, i] {
                    onMain = onMain && std::this_thread::get_id() == main;
                    ran[t].push_back(i);
                });
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    int count = 0;
    // One call may run only part of the work, so the counts are added up.
    while (count < 200) {
        const int n = LRunMainQueue(1000);
        ASSERT_GT(n, 0);
        count += n;
    }
    EXPECT_TRUE(onMain);
    for (const std::vector<int>& list : ran) {
        ASSERT_EQ(list.size(), 100u);
        // Order is promised only within one poster; how the two threads interleave is left open.
        for (int i = 0; i < 100; ++i) EXPECT_EQ(list[i], i);
    }
    EXPECT_EQ(LRunMainQueue(0), 0);
}

TEST(MainQueue, AnInstalledQueueTakesThePosts) {
    struct Recorder final : LMainQueue {
        void Post(LMainQueueWork work) override { posted.push_back(std::move(work)); }
        std::vector<LMainQueueWork> posted;
    } recorder;
    LMainQueue* previous = LSetMainQueue(&recorder);
    bool ran = false;
    LPostToMainQueue([&] { ran = true; });
    // The call hands back the queue it replaces. Restoring it here also ends the use of recorder
    // before that goes out of scope.
    EXPECT_EQ(LSetMainQueue(previous), &recorder);
    ASSERT_EQ(recorder.posted.size(), 1u);
    EXPECT_FALSE(ran);
    EXPECT_EQ(LRunMainQueue(0), 0) << "nothing reached the default queue";
    recorder.posted[0]();
    EXPECT_TRUE(ran);
}

TEST(MainQueue, AWaitingPosterResumesOnceTheMainThreadRanItsWork) {
    bool ran = false;
    LPostToMainQueueAndWait([&] { ran = LIsMainThread(); });
    EXPECT_TRUE(ran) << "on the main thread it runs at once";

    std::atomic<bool> done{false};
    bool onMain = false;
    std::thread worker([&] {
        LPostToMainQueueAndWait([&] { onMain = LIsMainThread(); });
        done = true;
    });
    int ranCount = 0;
    // Pumping has to come before the join: the worker is blocked until its closure has run here.
    for (int pass = 0; pass < 50 && ranCount == 0; ++pass) ranCount = LRunMainQueue(100);
    worker.join();
    EXPECT_EQ(ranCount, 1);
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(onMain);
}
