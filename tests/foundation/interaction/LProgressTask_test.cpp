#include "foundation/interaction/LProgressTask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TitleRecorder : public LProgressTaskRunner {
public:
    int RunProgressTask(void*, const char* title, int width, const LProgressWork&) override {
        seen = std::string(title) + "/" + std::to_string(width);
        return 1;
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
                                   return progress.IsSignalled() ? 1 : 0;
                               }),
              0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(LRunProgressTask(nullptr, "Nothing", 338, LProgressWork()), 2);

    TitleRecorder recorder;
    LProgressTaskRunner* previous = LSetProgressTaskRunner(&recorder);
    EXPECT_EQ(LRunProgressTask(nullptr, "Deleting Temporary Files", 338, [](LWaitable&) { return 0; }), 1);
    EXPECT_EQ(LSetProgressTaskRunner(previous), &recorder);
    EXPECT_EQ(recorder.seen, "Deleting Temporary Files/338");
}
