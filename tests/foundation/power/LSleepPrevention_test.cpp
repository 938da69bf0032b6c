#include "foundation/power/LSleepPrevention.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

class RecordingInhibitor final : public LSleepInhibitor {
public:
    bool Inhibit() override {
        calls += "I";
        return true;
    }
    void Release() override { calls += "R"; }
    std::string calls;
};

}  // namespace

TEST(SleepPrevention, NestedBracketsHoldOneInhibitionUntilTheLastEnd) {
    RecordingInhibitor inhibitor;
    LSetSleepInhibitor(&inhibitor);
    PreventSleepEnd();  // without a Begin: nothing
    EXPECT_EQ(PreventSleepCount(), 0u);
    PreventSleepBegin();
    PreventSleepBegin();
    PreventSleepEnd();
    EXPECT_EQ(inhibitor.calls, "I");
    EXPECT_EQ(PreventSleepCount(), 1u);
    PreventSleepEnd();
    EXPECT_EQ(inhibitor.calls, "IR");
    PreventSleepEnd();
    EXPECT_EQ(inhibitor.calls, "IR");

    // Switching inhibitors while a bracket is open releases the one that inhibited.
    RecordingInhibitor next;
    PreventSleepBegin();
    EXPECT_EQ(LSetSleepInhibitor(&next), &inhibitor);
    PreventSleepEnd();
    EXPECT_EQ(inhibitor.calls, "IRIR");
    EXPECT_EQ(next.calls, "");
    LSetSleepInhibitor(nullptr);
    PreventSleepBegin();  // headless: counts only
    EXPECT_EQ(PreventSleepCount(), 1u);
    PreventSleepEnd();
    EXPECT_EQ(next.calls, "");
}

namespace {

// A session that hands out its inhibitor lock as the write end of a pipe and
// sees the lock released when the read end reaches its end, as the login
// manager does; or that refuses.
class PipeSession final : public LDescriptorSleepInhibitor {
public:
    ~PipeSession() override {
        if (watched >= 0) close(watched);
    }
    bool refuse = false;
    int acquired = 0;
    int watched = -1;  // the session's end of the last lock

    bool Released() const {
        char byte;
        return watched >= 0 && read(watched, &byte, 1) == 0;
    }

protected:
    int AcquireDescriptor() override {
        ++acquired;
        if (refuse) return -1;
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return -1;
        if (watched >= 0) close(watched);
        watched = ends[0];
        fcntl(watched, F_SETFL, O_NONBLOCK);
        return ends[1];
    }
};

}  // namespace

TEST(SleepPrevention, ADescriptorLockLastsWhileBracketsAreOpenAndARefusalChangesNothing) {
    PipeSession session;
    LSetSleepInhibitor(&session);
    PreventSleepBegin();
    PreventSleepBegin();
    EXPECT_EQ(session.acquired, 1);
    EXPECT_TRUE(session.Holding());
    EXPECT_FALSE(session.Released());
    PreventSleepEnd();
    EXPECT_FALSE(session.Released());
    PreventSleepEnd();
    EXPECT_TRUE(session.Released());
    EXPECT_FALSE(session.Holding());

    // A session that refuses: the brackets still count and nothing is released.
    session.refuse = true;
    PreventSleepBegin();
    EXPECT_EQ(PreventSleepCount(), 1u);
    EXPECT_FALSE(session.Holding());
    PreventSleepEnd();
    EXPECT_EQ(PreventSleepCount(), 0u);
    // The next first bracket asks again.
    session.refuse = false;
    PreventSleepBegin();
    EXPECT_TRUE(session.Holding());
    PreventSleepEnd();
    EXPECT_EQ(session.acquired, 3);
    LSetSleepInhibitor(nullptr);
}
