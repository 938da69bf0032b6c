/*
 * Puts three heap-allocated detached threads on one list and checks both ways they can end: one
 * returns from Run by itself, the other two wait until StopAll. Each destructor signals an object
 * owned by the test, which makes the deletion visible.
 */
#include "foundation/threads/LDetachedThread.h"

#include <gtest/gtest.h>

#include "foundation/threads/LPollWait.h"

namespace {

// Ends by itself or waits for stop; tells the test when it is deleted.
class Job final : public LDetachedThread {
public:
    Job(bool endsByItself, LSignalObject& deleted) : endsByItself_(endsByItself), deleted_(deleted) {}
    ~Job() override { deleted_.Signal(); }
    void Run() override {
        if (!endsByItself_) WaitForStopForever();
    }

private:
    bool endsByItself_;
    LSignalObject& deleted_;
};

int Length(LDetachedThreadList& list) {
    // A job that ends takes itself off the list, so the walk holds the list's lock.
    LLockHolder hold(list.lock);
    int n = 0;
    for (LDetachedThread* t = list.head; t; t = t->next) ++n;
    return n;
}

}  // namespace

TEST(DetachedThread, EndsByItselfOrIsStoppedAndDeletedExactlyOnce) {
    LDetachedThreadList list;
    LSignalObject quickGone, slowGone[2];
    ASSERT_EQ((new Job(false, slowGone[0]))->Start(&list, 4), 0);
    ASSERT_EQ((new Job(true, quickGone))->Start(&list, 4), 0);
    ASSERT_EQ((new Job(false, slowGone[1]))->Start(&list, 4), 0);

    ASSERT_TRUE(LWaitForStopFd(quickGone.ReadFd(), 10000));  // deleted itself, off the list
    EXPECT_EQ(Length(list), 2);
    EXPECT_FALSE(slowGone[0].IsSet());

    // Returns only after both jobs are deleted: their signals are checked below without waiting.
    LDetachedThread::StopAll(&list);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_TRUE(slowGone[0].IsSet());
    EXPECT_TRUE(slowGone[1].IsSet());
}
