// Waiting for a plug-in's audio unit on a clock the test drives: the answer
// at once, during the wait, at the time-out, and when both come in one pass.
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/LPlatform.h"
#include "platform/cocoa/desktop/LSPAudioUnitPluginSynchronizer.h"

namespace {

class AudioUnitWait : public ::testing::Test {
protected:
    void SetUp() override { LStartPlatform(); }
    int Wait() {
        return LWaitForAudioUnitPlugin(&plugin, [this] { return now; });
    }
    LSPAudioUnitPlugin plugin;
    std::int64_t now = 1000000;
    int unit = 0;
    // The timers' context: a timer a test leaves queued goes with its test.
    QObject timers;
};

}  // namespace

TEST_F(AudioUnitWait, AnOpenAudioUnitAnswersAtOnceWithoutRunningTheEventLoop) {
    plugin.audioUnit = &unit;
    bool ran = false;
    QTimer::singleShot(0, &timers, [&] { ran = true; });
    EXPECT_EQ(Wait(), 1);
    EXPECT_FALSE(ran);
    // A synchroniser without a plug-in returns at once.
    LSPAudioUnitPluginSynchronizer none(nullptr);
    none.waitForAudioUnit();
    LSPAudioUnitPluginSynchronizer ready(&plugin);
    ready.waitForAudioUnit();
    EXPECT_FALSE(ran);
}

TEST_F(AudioUnitWait, AnAudioUnitOpenedDuringTheWaitIsNoticed) {
    QTimer::singleShot(0, &timers, [&] {
        now += 4000;
        plugin.audioUnit = &unit;
    });
    EXPECT_EQ(Wait(), 1);
}

TEST_F(AudioUnitWait, NeverOpenedAnswersTwoOnlyOnceFiveSecondsHavePassed) {
    bool reached = false;
    QTimer::singleShot(0, &timers, [&] {
        now += 4999;
        QTimer::singleShot(0, &timers, [&] {
            now += 1;
            reached = true;
        });
    });
    EXPECT_EQ(Wait(), 2);
    EXPECT_TRUE(reached);
}

TEST_F(AudioUnitWait, OpenedInThePassThatReachedTheTimeOutAnswersTwo) {
    // The time is checked before the audio unit.
    QTimer::singleShot(0, &timers, [&] {
        now += 5000;
        plugin.audioUnit = &unit;
    });
    EXPECT_EQ(Wait(), 2);
}
