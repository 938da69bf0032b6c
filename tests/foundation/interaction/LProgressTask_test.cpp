/*
 * Checks that a progress task runs its work directly when no runner is installed, and that an
 * installed runner decides the outcome instead.
 */
#include "foundation/interaction/LProgressTask.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ResultPrinting.h"

namespace {

class TitleRecorder : public LProgressTaskRunner {
public:
    LTaskResult RunProgressTask(void*, const char* title, int width, const LProgressWork&) override {
        seen = std::string(title) + "/" + std::to_string(width);
        // The runner drops the work and returns Cancelled. The work passed to it would return
        // Done, so the result shows whose answer came back.
        return LTaskResult::Cancelled;
    }
    std::string seen;
};

}  // namespace

TEST(ProgressTask, DefaultRunsTheWorkHeadlessAndARunnerTakesOver) {
    bool ran = false;
    EXPECT_EQ(LRunProgressTask(nullptr, "Working", 338,
                               [&](LWaitable& progress) {
                                   ran = true;
                                   progress.SetStatusText("step", 0);
                                   return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Done;
                               }),
              LTaskResult::Done);
    EXPECT_TRUE(ran);
    // Work that holds no function is reported as Failed rather than called.
    EXPECT_EQ(LRunProgressTask(nullptr, "Nothing", 338, LProgressWork()), LTaskResult::Failed);

    TitleRecorder recorder;
    LProgressTaskRunner* previous = LSetProgressTaskRunner(&recorder);
    EXPECT_EQ(LRunProgressTask(nullptr, "Deleting Temporary Files", 338, [](LWaitable&) { return LTaskResult::Done; }),
              LTaskResult::Cancelled);
    // The recorder is a local object, so the previous runner must be put back before the test
    // ends.
    EXPECT_EQ(LSetProgressTaskRunner(previous), &recorder);
    EXPECT_EQ(recorder.seen, "Deleting Temporary Files/338");
}
