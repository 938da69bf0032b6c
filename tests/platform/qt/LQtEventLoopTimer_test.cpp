// Event-loop timers over Qt.
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "foundation/threads/LTimerOwner.h"
#include "platform/qt/LQtEventLoopTimer.h"

namespace {

// Runs timers through a live Qt event loop: QTest::qWaitFor turns the loop until a condition holds
// or five seconds pass. The fixture makes its own timer object the current one and puts the
// earlier one back afterwards. The first test reaches timers through LTimerOwner, the other two
// call the object directly with a callback and a data pointer.
class QtTimers : public ::testing::Test {
protected:
    void SetUp() override { previous_ = LSetEventLoopTimer(&timers); }
    void TearDown() override { LSetEventLoopTimer(previous_); }

    LQtEventLoopTimer timers;

private:
    LEventLoopTimer* previous_ = nullptr;
};

class Owner final : public LTimerOwner {
public:
    void OnTimer(int id) override {
        fired.push_back(id);
        if (id == oneShot) KillTimer(id);  // a caller that wants one firing kills its timer here
    }
    int Count(int id) const { return static_cast<int>(std::count(fired.begin(), fired.end(), id)); }

    std::vector<int> fired;
    // Matches no id used here, so no timer kills itself until a test sets this.
    int oneShot = -100;
};

}  // namespace

TEST_F(QtTimers, TimersRepeatUntilKilledAndAOneShotCallerFiresOnce) {
    Owner owner;
    owner.oneShot = 2;
    ASSERT_TRUE(owner.SetTimer(1, 5));
    ASSERT_TRUE(owner.SetTimer(2, 1));  // "at once": the shortest interval
    // Three rounds of 5 ms leave the 1 ms timer ample time to fire again if its kill had failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.Count(1) >= 3; }, 5000));
    EXPECT_EQ(owner.Count(2), 1);

    owner.SetTimer(1, 0);  // an interval of 0 kills
    const int ones = owner.Count(1);
    ASSERT_TRUE(owner.SetTimer(3, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.Count(3) >= 1; }, 5000));
    EXPECT_EQ(owner.Count(1), ones);
    EXPECT_EQ(owner.Count(2), 1);
}

TEST_F(QtTimers, ACallbackMayRemoveItsOwnTimerAndMovedTimersFireOnTheirNewTime) {
    struct Context {
        LQtEventLoopTimer* timers;
        LEventLoopTimerRef self = nullptr;
        int calls = 0;
    } context{&timers};
    context.self = timers.Install(
        1, 1,
        [](LEventLoopTimerRef timer, void* data) {
            auto* c = static_cast<Context*>(data);
            ++c->calls;
            c->timers->Remove(timer);
        },
        &context);
    ASSERT_NE(context.self, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return context.calls == 1; }, 5000));
    EXPECT_FALSE(timers.SetNextFireTime(context.self, 1)) << "removed";

    int fired = 0;
    // The first firing is due after 60 seconds, far beyond the wait below, so it can arrive in
    // time only because SetNextFireTime moved it.
    LEventLoopTimerRef late = timers.Install(
        60000, 0, [](LEventLoopTimerRef, void* data) { ++*static_cast<int*>(data); }, &fired);
    ASSERT_TRUE(timers.SetNextFireTime(late, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 5000));
    timers.Remove(late);
}

TEST_F(QtTimers, AHeldTimerWaitsAndFiresOnceWhenReleased) {
    bool hold = true;
    timers.SetHoldTest([&hold](LEventLoopTimerCallback, void*) { return hold; });
    int fired = 0;
    LEventLoopTimerRef timer =
        timers.Install(1, 1, [](LEventLoopTimerRef, void* data) { ++*static_cast<int*>(data); }, &fired);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timers.HeldCount() == 1; }, 5000));
    EXPECT_EQ(fired, 0);
    hold = false;
    timers.ReleaseHeld();
    // No loop runs between the release and this check, so ReleaseHeld itself must make the call,
    // once.
    EXPECT_EQ(fired, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired >= 2; }, 5000)) << "it keeps its interval afterwards";
    timers.Remove(timer);
}
