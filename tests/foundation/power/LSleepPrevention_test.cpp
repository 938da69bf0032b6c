#include "foundation/power/LSleepPrevention.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RecordingInhibitor final : public LSleepInhibitor {
public:
    void Inhibit() override { calls += "I"; }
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
