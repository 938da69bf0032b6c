/*
 * Starts a probe program as a worker process under a named task and checks what reaches the
 * parent. Run passes the worker's messages to a headless progress, which keeps them as histories,
 * and returns an outcome with the exit state, the result and any problem found in the message
 * stream. The tests compare that outcome with the histories. Input is written and closed between
 * Start and Run, and cancelling is scripted beforehand as a number of polls.
 */
#include "foundation/worker/LWorkerProcess.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/Settings.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/worker/LWorkerTask.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

const char kProbe[] = TESSARY_PROBE;

}  // namespace

TEST(WorkerProcess, RelaysTheWorkersMessagesAndResult) {
    LHeadlessProgress progress;
    LWorkerProcess worker;
    ASSERT_TRUE(worker.Start("ProbeReport", kProbe));
    const LWorkerOutcome& outcome = worker.Run(progress);
    EXPECT_TRUE(outcome.process.ExitedWith(0)) << outcome.process.errorOutput;
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(progress.StatusHistory(0), (std::vector<std::string>{"heading"}));
    // The long text must arrive as one entry of 65535 bytes, neither cut nor split over several
    // updates.
    EXPECT_EQ(progress.StatusHistory(1), (std::vector<std::string>{"detail", std::string(65535, 'x')}));
    EXPECT_EQ(progress.ProgressHistory(), (std::vector<double>{0.5, 1.0}));
    EXPECT_FALSE(progress.IsIndeterminate());
    EXPECT_EQ(progress.Errors(), (std::vector<std::string>{"a problem"}));
    EXPECT_TRUE(outcome.hasResult);
    EXPECT_EQ(outcome.resultType, 0x01);
    EXPECT_EQ(outcome.resultData, "done");
}

TEST(WorkerProcess, AnUnknownTaskExitsWithTwoAndWritesNothing) {
    // The last name differs from ProbeReport in case alone, so task names are matched by exact
    // case.
    for (const char* task : {"NoSuchTask", "", "probereport"}) {
        LHeadlessProgress progress;
        LWorkerProcess worker;
        // Start succeeds even for a name no task has. The worker itself turns the name down, so
        // the failure shows in its exit code and not here.
        ASSERT_TRUE(worker.Start(task, kProbe));
        const LWorkerOutcome& outcome = worker.Run(progress);
        EXPECT_TRUE(outcome.process.ExitedWith(kLWorkerUnknownTask)) << task;
        EXPECT_EQ(outcome.process.output, "") << task;
        EXPECT_FALSE(outcome.hasResult);
    }
}

TEST(WorkerProcess, ACancelIsWrittenToTheWorkerWhichStopsItsTask) {
    LHeadlessProgress progress;
    progress.CancelAfterPolls(4);
    LWorkerProcess worker;
    ASSERT_TRUE(worker.Start("ProbeUntilStopped", kProbe));
    const LWorkerOutcome& outcome = worker.Run(progress);
    EXPECT_TRUE(outcome.cancelled);
    // It ended by itself with its task's answer, not by a signal.
    EXPECT_TRUE(outcome.process.ExitedWith(1)) << static_cast<int>(outcome.process.end);
    // A cancel is an ordinary ending: it sets the cancelled flag and leaves the problem text
    // empty.
    EXPECT_EQ(outcome.problem, "");
}

TEST(WorkerProcess, AWorkerThatIgnoresTheStopIsEndedAfterItsGrace) {
    LHeadlessProgress progress;
    progress.CancelAfterPolls(2);
    LWorkerProcess worker;
    worker.stopGraceMs = 300;
    ASSERT_TRUE(worker.Start("ProbeDeaf", kProbe));
    const LWorkerOutcome& outcome = worker.Run(progress);
    EXPECT_TRUE(outcome.cancelled);
    // The end is Cancelled here, whereas the worker that obeys the stop in the test above counts
    // as having exited with code 1.
    EXPECT_EQ(outcome.process.end, LToolEnd::Cancelled);
}

TEST(WorkerProcess, MessagesThatCannotBeReadEndTheWorkerWithAClearProblem) {
    struct Case {
        const char* task;
        const char* problem;
        LToolEnd end;
    };
    // The first worker ends by itself halfway through a message, so its end is Exited. The second
    // is still ended by the parent once the type 0x55 cannot be understood, which gives Cancelled
    // although nobody asked for a cancel.
    const Case cases[] = {
        {"ProbeCutFrame", "The worker process ended in the middle of a message.", LToolEnd::Exited},
        {"ProbeUnknownType", "The worker process sent a message of unknown type 0x55.", LToolEnd::Cancelled},
    };
    for (const Case& c : cases) {
        LHeadlessProgress progress;
        LWorkerProcess worker;
        ASSERT_TRUE(worker.Start(c.task, kProbe));
        const LWorkerOutcome& outcome = worker.Run(progress);
        EXPECT_EQ(outcome.problem, c.problem) << c.task;
        EXPECT_EQ(outcome.process.end, c.end) << c.task;
        EXPECT_TRUE(progress.StatusHistory(1).empty()) << "a cut message is never shown";
    }
}

TEST(WorkerProcess, TheProgramsOwnTaskStoresTheContextMenuSetting) {
    struct Case {
        const char* what;
        std::string input;  // then the input is closed
        int exitCode;
        unsigned char resultType;
        std::string resultData;
        // What a read finds afterwards. "unset" is the fallback passed to that read, so it means
        // that nothing was stored.
        const char* stored;
    };
    // The explicit length 1 matters: without it the literal "\0" would make an empty string, the
    // same as the case without input.
    const Case cases[] = {
        {"on", std::string("\x01", 1), 0, 0x01, std::string("\x01", 1), "1"},
        {"off", std::string("\0", 1), 0, 0x01, std::string("\0", 1), "0"},
        {"no input: a failure reply carrying the unset byte", "", 2, 0x00, std::string("\0", 1), "unset"},
    };
    for (const Case& c : cases) {
        // Removes what the case before has stored. Otherwise the "0" of the second case would
        // still be there when the third expects "unset".
        SettingsDeleteValue(LSettingsUser::Current, "Settings", "EnableRightClickContext");
        LHeadlessProgress progress;
        LWorkerProcess worker;
        ASSERT_TRUE(worker.Start("LZipOptionsElevateProcess", kProbe));
        LWaitHandler nobody;
        ASSERT_TRUE(worker.WriteInput(c.input, nobody));
        // Closing ends the worker's input. In the third case this is how it learns that no byte
        // will come.
        worker.CloseInput();
        const LWorkerOutcome& outcome = worker.Run(progress);
        EXPECT_TRUE(outcome.process.ExitedWith(c.exitCode)) << c.what;
        EXPECT_EQ(outcome.resultType, c.resultType) << c.what;
        EXPECT_EQ(outcome.resultData, c.resultData) << c.what;
        char value[kSettingsTextSize];
        SettingsReadStringCurrentUser("Settings", "EnableRightClickContext", "unset", value);
        EXPECT_STREQ(value, c.stored) << c.what;
    }
}

TEST(WorkerProcess, TheProgramsOwnTaskReportsASettingItCouldNotStore) {
    // The settings folder cannot be made: a file stands where it would be.
    ScopedTempDir folder;
    ASSERT_TRUE(WriteFile(folder / "config", "not a folder"));
    // Has to be set before Start, because a child process gets its environment when it is created.
    ScopedEnv env("XDG_CONFIG_HOME", (folder / "config").c_str());
    LHeadlessProgress progress;
    LWorkerProcess worker;
    ASSERT_TRUE(worker.Start("LZipOptionsElevateProcess", kProbe));
    LWaitHandler nobody;
    ASSERT_TRUE(worker.WriteInput(std::string("\x01", 1), nobody));
    worker.CloseInput();
    const LWorkerOutcome& outcome = worker.Run(progress);
    EXPECT_TRUE(outcome.process.ExitedWith(2));
    // The same failure type and exit code 2 as for missing input; the error text is what tells the
    // two apart.
    EXPECT_EQ(outcome.resultType, 0x00);
    EXPECT_EQ(progress.Errors(), (std::vector<std::string>{"The setting \"EnableRightClickContext\" could not be stored."}));
}
