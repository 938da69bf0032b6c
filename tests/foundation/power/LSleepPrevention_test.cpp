#include "foundation/power/LSleepPrevention.h"

#include <gtest/gtest.h>

#include <string>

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
    // Takes the count from 2 to 1, so the inhibition stays and no R is written yet.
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
    // The bracket was opened under the first inhibitor, so next must not get a Release for it.
    PreventSleepEnd();
    EXPECT_EQ(inhibitor.calls, "IRIR");
    EXPECT_EQ(next.calls, "");
    LSetSleepInhibitor(nullptr);
    PreventSleepBegin();  // headless: counts only
    EXPECT_EQ(PreventSleepCount(), 1u);
    PreventSleepEnd();
    EXPECT_EQ(next.calls, "");
}

TEST(SleepPrevention, ARefusedInhibitionStillCountsAndIsNotReleased) {
    struct Refusing final : LSleepInhibitor {
        bool refuse = true;
        std::string calls;
        bool Inhibit() override {
            calls += "I";
            return !refuse;
        }
        void Release() override { calls += "R"; }
    } session;
    LSetSleepInhibitor(&session);
    PreventSleepBegin();
    EXPECT_EQ(PreventSleepCount(), 1u);
    PreventSleepEnd();
    EXPECT_EQ(PreventSleepCount(), 0u);
    EXPECT_EQ(session.calls, "I");
    // The next first bracket asks again.
    session.refuse = false;
    PreventSleepBegin();
    PreventSleepEnd();
    EXPECT_EQ(session.calls, "IIR");
    LSetSleepInhibitor(nullptr);
}
