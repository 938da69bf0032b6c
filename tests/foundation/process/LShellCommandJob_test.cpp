/*
 * Runs real commands through the detached job and the privileged runner, and checks the task
 * result apart from the exit code. Done means that the command started, whatever its status,
 * Failed that it could not start or ran out of time, and Cancelled that the run was called off.
 * The privileged tests put a pkexec script of their own first on PATH, so no real authorization is
 * asked for.
 */
#include "foundation/process/LShellCommandJob.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

#include "foundation/process/LPrivilegedRun.h"
#include "foundation/threads/LPollWait.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

TEST(ShellCommandJob, AnswersTheStatusOrStopsAndEndsTheCommand) {
    ScopedTempDir dir;
    // The command that nobody waits for reports through a named pipe.
    const std::string fifo = dir / "ran";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the commands run: with O_NONBLOCK the read end opens without a writer, whereas
    // the shell's open for writing would block until there is a reader.
    int report = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(report, 0);
    struct Case {
        LToolCommand command;
        // With 0 the call returns once the command has started, so its exit code stays unknown and
        // is given as -1.
        int timeoutMs;
        int cancelAfterPolls;
        LTaskResult answer;
        int exitCode;
    } cases[] = {
        {{"sh", "-c", "exit 3"}, 20000, 0, LTaskResult::Done, 3},
        {{"no-such-tool-anywhere"}, 20000, 0, LTaskResult::Failed, -1},
        {{"sh", "-c", "echo ran > \"$0\"", fifo}, 0, 0, LTaskResult::Done, -1},  // not waited for: runs on by itself
        {{"no-such-tool-anywhere"}, 0, 0, LTaskResult::Failed, -1},  // not waited for, but known not to have started
        {{"sleep", "30"}, 20000, 1, LTaskResult::Cancelled, -1},
    };
    for (const Case& c : cases) {
        LHeadlessProgress progress;
        progress.CancelAfterPolls(c.cancelAfterPolls);
        // No case expects 99, so an exit code that was not written shows up.
        int exitCode = 99;
        EXPECT_EQ(RunShellCommandDetached(&progress, c.command, c.timeoutMs, &exitCode), c.answer) << c.command.argv[0];
        EXPECT_EQ(exitCode, c.exitCode) << c.command.argv[0];
    }
    // The command that nobody waited for may still be running, so its line gets up to ten seconds
    // to arrive.
    ASSERT_TRUE(LWaitForStopFd(report, 10000));
    char text[8] = {};
    EXPECT_EQ(read(report, text, sizeof text - 1), 4);
    EXPECT_STREQ(text, "ran\n");
    close(report);
}

TEST(ShellCommandJob, ATimedOutCommandIsEndedAndReaped) {
    ScopedTempDir dir;
    const std::string pidFile = dir / "pid";
    // exec keeps the shell's process id, so the id in the file is that of the sleep which has to
    // be gone afterwards.
    LToolCommand command{"sh", "-c", "echo $$ > \"$0\"; exec sleep 30", pidFile};
    EXPECT_EQ(RunShellCommandDetached(nullptr, command, 1000, nullptr), LTaskResult::Failed);
    int pid = std::atoi(ReadFile(pidFile).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ProcessEndsWithin(pid, 10000));
}

TEST(PrivilegedRun, RunsTheToolByItsAbsolutePathUnderPkexec) {
    ScopedTempDir bin, dir;
    const std::string record = dir / "argv";
    // A stand-in for pkexec: records its arguments, then answers as the
    // environment asks (126: the user dismissed the request) or runs the tool.
    ASSERT_TRUE(WriteFile(bin / "pkexec",
                          "#!/bin/sh\nprintf '%s|' \"$@\" > \"$RECORD\"\n"
                          "[ -n \"$REFUSE\" ] && exit 126\nexec \"$@\"\n"));
    ASSERT_EQ(chmod((bin / "pkexec").c_str(), 0755), 0);
    ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());

    // The quote, the blank and the $( in the name would be changed or run if a shell parsed the
    // command; the recorded arguments and the copied file show them intact.
    LToolCommand copy{"cp", "-r", dir / "a b\"$(x)", dir / "copy"};
    copy.environment = {{"RECORD", record}};
    ASSERT_TRUE(WriteFile(dir / "a b\"$(x)", "data"));
    int status = -5;
    EXPECT_EQ(RunPrivileged(copy, true, &status), LTaskResult::Done);
    EXPECT_EQ(status, 0);
    // The script writes a bar after each argument, and cp has become an absolute path before
    // pkexec sees it.
    EXPECT_EQ(ReadFile(record), "/usr/bin/cp|-r|" + dir / "a b\"$(x)" + "|" + dir / "copy" + "|");
    EXPECT_EQ(ReadFile(dir / "copy"), "data");

    LToolCommand failing{"false"};
    failing.environment = {{"RECORD", record}};
    // false starts and exits with 1, which is a completed run with status 1 and not a failed one.
    EXPECT_EQ(RunPrivileged(failing, true, &status), LTaskResult::Done);
    EXPECT_EQ(status, 1);

    LToolCommand refused = copy;
    // Makes the script exit with 126 before it runs the tool. That code is reported as Cancelled
    // with status -1, not as Done with 126.
    refused.environment.push_back({"REFUSE", "1"});
    EXPECT_EQ(RunPrivileged(refused, true, &status), LTaskResult::Cancelled);
    EXPECT_EQ(status, -1);

    ScopedEnv noPkexec("PATH", "/usr/bin:/bin");
    EXPECT_EQ(RunPrivileged(copy, true, &status), LTaskResult::Failed);
    EXPECT_EQ(RunPrivileged(copy, false, &status), LTaskResult::Failed);
}

TEST(PrivilegedRun, ACommandLineIsSplitIntoWordsNeverGivenToAShell) {
    ScopedTempDir bin, dir;
    ASSERT_TRUE(WriteFile(bin / "pkexec", "#!/bin/sh\nexec \"$@\"\n"));
    ASSERT_EQ(chmod((bin / "pkexec").c_str(), 0755), 0);
    ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());
    ASSERT_TRUE(WriteFile(dir / "a b", "data"));
    // The quotes hold the source name together and the backslashes do so for the target, so
    // splitting gives three words: cp, the path ending in "a b" and the path ending in "x $(touch
    // pwned)".
    const std::string line = "cp \"" + dir / "a b" + "\" " + dir / "x\\ $(touch\\ pwned)";
    int status = -5;
    EXPECT_EQ(RunPrivilegedWithAuthorization(line.c_str(), true, &status), LTaskResult::Done);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir / "x $(touch pwned)"), "data");
    // A shell would have run the touch and left a further file or a different name.
    EXPECT_EQ(FolderEntries(dir.path()), (std::set<std::string>{"a b", "x $(touch pwned)"}));
    // No words means no command, and the status goes from 0 back to -1.
    EXPECT_EQ(RunPrivilegedWithAuthorization("", true, &status), LTaskResult::Failed);
    EXPECT_EQ(status, -1);
}
