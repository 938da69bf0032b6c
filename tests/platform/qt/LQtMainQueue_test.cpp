// The main queue over Qt's event loop.
#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "foundation/threads/LMainQueue.h"
#include "platform/qt/LQtMainQueue.h"

// Posts tasks to the queue and turns Qt's loop on the main thread with qWaitFor so that they run.
// The tests cover order per posting thread, blocking posts from a worker and from the main thread,
// and a task that turns the loop itself. Results are plain locals, since the tasks touch them on
// the main thread.
TEST(QtMainQueue, PostsFromTwoThreadsKeepEachThreadsOrder) {
    LQtMainQueue queue;
    std::vector<int> ran;
    constexpr int kPerThread = 500;
    auto poster = [&](int base) {
        for (int i = 0; i < kPerThread; ++i) queue.Post([&ran, base, i] { ran.push_back(base + i); });
    };
    std::thread first(poster, 0);
    std::thread second(poster, 100000);
    first.join();
    second.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2 * kPerThread; }, 5000));
    int lastFirst = -1, lastSecond = -1;
    for (int value : ran) {
        int& last = value >= 100000 ? lastSecond : lastFirst;
        EXPECT_GT(value, last);
        last = value;
    }
}

TEST(QtMainQueue, APostRunsLaterAndAWaitingWorkerResumesAfterTheMainThreadRanIt) {
    LQtMainQueue queue;
    bool ran = false;
    queue.Post([&] { ran = true; });
    EXPECT_FALSE(ran) << "never inside the posting call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));

    std::atomic<bool> done{false};
    bool onMain = false;
    std::thread worker([&] {
        queue.PostAndWait([&] { onMain = LIsMainThread(); });
        done = true;
    });
    // The loop must turn before join: the worker is blocked until the main thread runs its task,
    // so joining first would hang both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(onMain);

    int inline_ = 0;
    queue.PostAndWait([&] { ++inline_; });
    EXPECT_EQ(inline_, 1) << "on the main thread it runs at once";
}

TEST(QtMainQueue, ATaskMayRunANestedEventLoopWhileLaterTasksStillRun) {
    LQtMainQueue queue;
    std::vector<int> order;
    queue.Post([&] {
        order.push_back(1);
        // The second task has to run inside this wait; otherwise the size stays 1 and the wait
        // times out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));  // a modal loop meanwhile
        order.push_back(3);
    });
    queue.Post([&] { order.push_back(2); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}
