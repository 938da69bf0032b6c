/*
 * Tests timers that belong to an object and reach its OnTimer by id, using an event loop that is
 * advanced by hand so that no real time passes. Each test creates its Clock before the owner, so
 * the owner's destructor can still remove its timers from the manual loop.
 */
#include "foundation/threads/LTimerOwner.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/threads/LManualEventLoopTimer.h"

namespace {

class Clock {
public:
    // manual is declared before previous_, so it is already constructed when its address is
    // installed here.
    Clock() : previous_(LSetEventLoopTimer(&manual)) {}
    ~Clock() { LSetEventLoopTimer(previous_); }
    LManualEventLoopTimer manual;

private:
    LEventLoopTimer* previous_;
};

class Owner final : public LTimerOwner {
public:
    void OnTimer(int id) override {
        fired.push_back(id);
        if (id == oneShotId) KillTimer(id);  // a handler may kill its own timer
    }
    std::vector<int> fired;
    int oneShotId = -100;
};

}  // namespace

TEST(TimerOwner, RepeatingTimersFireOnTimeAndAreRemoved) {
    Clock clock;
    Owner owner;
    owner.oneShotId = 2;
    ASSERT_TRUE(owner.SetTimer(1, 100));
    ASSERT_TRUE(owner.SetTimer(2, 150));
    clock.manual.Advance(99);
    EXPECT_TRUE(owner.fired.empty());
    clock.manual.Advance(251);  // t = 350
    // Timer 1 fires at 100, 200 and 300, timer 2 only at 150, which gives 1, 2, 1, 1.
    EXPECT_EQ(owner.fired, (std::vector<int>{1, 2, 1, 1}));
    EXPECT_EQ(clock.manual.InstalledCount(), 1u);  // timer 2 killed itself

    // Set at t = 350, so it is next due at 1350; the old interval would have fired at 400.
    ASSERT_TRUE(owner.SetTimer(1, 1000));  // restarted with a new interval
    clock.manual.Advance(999);
    EXPECT_EQ(owner.fired.size(), 4u);
    clock.manual.Advance(1);
    EXPECT_EQ(owner.fired.back(), 1);
    owner.KillTimer(-5);  // ignored
    EXPECT_FALSE(owner.SetTimer(-5, 10));  // ignored too: it could never be killed
    EXPECT_EQ(clock.manual.InstalledCount(), 1u);
    EXPECT_EQ(clock.manual.InstalledCount(), 1u);
    owner.SetTimer(1, 0);  // interval 0 kills it
    EXPECT_EQ(clock.manual.InstalledCount(), 0u);
    clock.manual.Advance(5000);
    EXPECT_EQ(owner.fired.size(), 5u);
}

TEST(TimerOwner, DispatchNeedsAKnownTimerWithARealIdAndTheDestructorRemovesAll) {
    Clock clock;
    LEventLoopTimerRef foreign = nullptr;
    {
        Owner owner;
        // Three timers are installed, but only id 3 reaches OnTimer: this one is recorded under
        // -1, which is not dispatched, and foreign is not recorded with the owner.
        LEventLoopTimerRef minusOne = clock.manual.Install(10, 10, &LTimerOwner::TimerCallback, &owner);
        owner.SetTimerEntry(-1, minusOne);
        foreign = clock.manual.Install(10, 0, [](LEventLoopTimerRef, void*) {}, nullptr);
        owner.DispatchTimer(foreign);
        owner.SetTimer(3, 10);
        clock.manual.Advance(10);
        EXPECT_EQ(owner.fired, (std::vector<int>{3}));
        EXPECT_EQ(clock.manual.InstalledCount(), 3u);
    }
    EXPECT_EQ(clock.manual.InstalledCount(), 1u);  // only the timer that no owner recorded
    EXPECT_TRUE(clock.manual.IsInstalled(foreign));
}
