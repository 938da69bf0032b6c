/*
 * Starts real programs through the application launcher and checks the result, the reported
 * errors, the status texts and what the started program saw. TestApplication writes a shell script
 * and a desktop entry for it; the script reports its process id, session id and arguments in a
 * file and then sleeps. The tests wait for that report to learn the process id, which they use to
 * see whether the program still runs and to end it. Where the launcher blocks until the
 * application quits, a second thread plays the user.
 */
#include "foundation/apps/LApplicationLaunch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LPollWait.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

// Waits up to ten seconds for a file to hold a complete line; answers it.
std::string WaitForLine(const std::string& path) {
    // The deadline is set once and on the monotonic clock, so a change of the system time neither
    // shortens nor stretches the wait. When it passes, the answer is an empty string.
    const std::int64_t deadline = LMonotonicMs() + 10000;
    for (;;) {
        std::string text = ReadFile(path);
        if (text.find('\n') != std::string::npos) return text.substr(0, text.find('\n'));
        if (LMonotonicMs() >= deadline) return "";
        // Called with -1 in place of a descriptor, as a pause of 20 ms between two looks at the
        // file.
        LWaitForStopFd(-1, 20);
    }
}

// The mode has to be set explicitly: the noexec.sh case below counts on WriteFile alone leaving a
// file that cannot be executed.
bool MakeExecutable(const std::string& path, const std::string& text) {
    return WriteFile(path, text) && chmod(path.c_str(), 0755) == 0;
}

// An application that writes its process id, session id and arguments to a
// file and then runs until it is ended.
struct TestApplication {
    explicit TestApplication(const ScopedTempDir& folder)
        : program(folder / "app.sh"), report(folder / "report"), entry(folder / "com.example.viewer.desktop") {
        // The arguments are saved first because "set --" replaces them with the fields of
        // /proc/$$/stat, of which the first is the process id and the sixth the session id. The
        // report is written under another name and moved into place, so a reader never finds half
        // a line. "exec" keeps the process id for the sleep, so a signal to the reported id ends
        // the application itself.
        MakeExecutable(program, "#!/bin/sh\nargs=\"$*\"\nset -- $(cat /proc/$$/stat)\necho \"$1 $6 $args\" > \"" +
                                    report + ".tmp\"\nmv \"" + report + ".tmp\" \"" + report + "\"\nexec sleep 60\n");
        WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + program + " --from-entry %f\n");
    }
    // "pid sid arguments..." once it runs.
    std::string Report() const { return WaitForLine(report); }
    // atoi stops at the first blank and so takes the process id alone; it gives 0 if no report
    // came in time.
    int Pid() const { return std::atoi(Report().c_str()); }

    std::string program, report, entry;
};

}  // namespace

TEST(ApplicationLaunch, FailuresAreReportedNeverTakenForAStart) {
    ScopedTempDir folder;
    ASSERT_TRUE(WriteFile(folder / "noexec.sh", "#!/bin/sh\nexit 0\n"));
    // The file exists and is executable, but its interpreter does not, and exec reports that as
    // "No such file or directory".
    ASSERT_TRUE(MakeExecutable(folder / "badinterpreter", "#!/no/such/interpreter\n"));
    // The literal is split because E is a hex digit: "\x7fELF" would take it into the escape.
    ASSERT_TRUE(MakeExecutable(folder / "garbage", "\x7f" "ELF not really\n"));
    // Without an Exec line there is nothing to start. The broken.desktop entry has such a line but
    // no Name, so its error uses the file name without the suffix.
    ASSERT_TRUE(WriteFile(folder / "noexec.desktop", "[Desktop Entry]\nName=NoExec\n"));
    ASSERT_TRUE(WriteFile(folder / "broken.desktop", "[Desktop Entry]\nExec=" + folder / "badinterpreter" + "\n"));
    struct Case {
        std::string commandLine;
        bool wait;
        std::string error;  // the start of the reported error
    };
    // Errors name the program without its arguments, as with "missing-tool --flag". broken.desktop
    // is tried with and without waiting and must give the same error.
    const Case cases[] = {
        {folder / "missing.desktop", false, folder / "missing.desktop doesn't exist"},
        {folder / "missing-tool --flag", true, folder / "missing-tool doesn't exist"},
        {folder / "noexec.desktop", true, "Failed to get bundle identifier for application \"" + folder / "noexec.desktop\""},
        {folder / "broken.desktop", false, "broken cannot be started: No such file or directory"},
        {folder / "broken.desktop", true, "broken cannot be started: No such file or directory"},
        {folder / "noexec.sh", false, folder / "noexec.sh cannot be started: Permission denied"},
        {folder / "badinterpreter a b", false, folder / "badinterpreter cannot be started: No such file or directory"},
        {folder / "garbage", false, folder / "garbage cannot be started: Exec format error"},
    };
    for (const Case& c : cases) {
        LHeadlessProgress progress;
        LLaunchRequest request;
        request.commandLine = c.commandLine.c_str();
        request.wait = c.wait;
        EXPECT_EQ(LaunchApplicationAndWait(&progress, request), LTaskResult::Failed) << c.commandLine;
        // Exactly one error, neither none nor a second one for the same failure; it also guards
        // the index below.
        ASSERT_EQ(progress.Errors().size(), 1u) << c.commandLine;
        // rfind with position 0 can match only at the start, so this is a test for a prefix.
        EXPECT_EQ(progress.Errors()[0].rfind(c.error, 0), 0u) << progress.Errors()[0];
    }
    // A command waited for that cannot start fails too.
    LHeadlessProgress progress;
    LLaunchRequest request;
    request.commandLine = (folder / "noexec.sh").c_str();
    request.wait = true;
    EXPECT_EQ(LaunchApplicationAndWait(&progress, request), LTaskResult::Failed);
}

TEST(ApplicationLaunch, AnApplicationRunsOnItsOwnAndIsWaitedForUntilItQuits) {
    ScopedTempDir folder;
    TestApplication app(folder);
    LHeadlessProgress progress;
    LLaunchRequest request;
    request.commandLine = (app.entry + " \"/docs/a b.zip\"").c_str();
    request.wait = true;
    std::string seen;
    // A thread of its own, because the launch below returns only once the application has ended.
    std::thread user([&] {
        seen = app.Report();
        // The user quits the application once the program waits for it: an
        // application gone before the wait begins is reported as not running.
        const std::int64_t deadline = LMonotonicMs() + 10000;
        while (progress.PollCount() == 0 && LMonotonicMs() < deadline) LWaitForStopFd(-1, 5);
        kill(std::atoi(seen.c_str()), SIGTERM);
    });
    EXPECT_EQ(LaunchApplicationAndWait(&progress, request), LTaskResult::Done);
    // Joined before seen is read here, since the thread writes it.
    user.join();
    const int pid = std::atoi(seen.c_str());
    // Its own session, and the arguments of the entry before the request's.
    EXPECT_EQ(seen, std::to_string(pid) + " " + std::to_string(pid) + " --from-entry /docs/a b.zip");
    // The first text uses the entry's file name without ".desktop", the second the Name from
    // inside the entry.
    EXPECT_EQ(progress.StatusHistory(0),
              (std::vector<std::string>{"Launching com.example.viewer", "Waiting for Viewer"}));
    EXPECT_EQ(progress.StatusText(1), "Tessary will resume when Viewer has exited.");
    EXPECT_TRUE(progress.Errors().empty());
}

TEST(ApplicationLaunch, ACancelStopsWaitingAndLeavesTheApplicationRunning) {
    ScopedTempDir folder;
    TestApplication app(folder);
    LHeadlessProgress progress;
    LLaunchRequest request;
    request.commandLine = app.entry.c_str();
    request.wait = true;
    int pid = 0;
    std::thread user([&] {
        // Pid() returns once the script has reported, so the cancel comes when the application is
        // already running.
        pid = app.Pid();
        progress.Cancel();
    });
    EXPECT_EQ(LaunchApplicationAndWait(&progress, request), LTaskResult::Cancelled);
    user.join();
    // Has to hold before the kill below: signal calls take process id 0 as the caller's own
    // process group, which would end the tests.
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(ProcessEndsWithin(pid, 200)) << "the application was ended by the cancel";
    // The launcher has let go of the application, so the test ends it; otherwise it would sleep on
    // for up to a minute.
    kill(pid, SIGKILL);
    EXPECT_TRUE(ProcessEndsWithin(pid, 10000));
}

TEST(ApplicationLaunch, WithoutWaitingTheProgramIsLeftToRun) {
    ScopedTempDir folder;
    TestApplication app(folder);
    struct Case {
        std::string commandLine;
        std::string arguments;  // as the program saw them
    };
    // With no file given, %f adds no argument. In the second case the quotes keep both blanks
    // between "two" and "three".
    const Case cases[] = {
        {app.entry, "--from-entry"},
        {app.program + " one \"two  three\"", "one two  three"},
    };
    for (const Case& c : cases) {
        // Removes the report of the case before; Report() would otherwise return at once with the
        // id of a process that has already been killed.
        std::remove(app.report.c_str());
        LHeadlessProgress progress;
        LLaunchRequest request;
        request.commandLine = c.commandLine.c_str();
        EXPECT_EQ(LaunchApplicationAndWait(&progress, request), LTaskResult::Done) << c.commandLine;
        const std::string report = app.Report();
        const int pid = std::atoi(report.c_str());
        ASSERT_GT(pid, 0) << c.commandLine;
        // Takes what follows the second blank: "812 812 one two  three" gives "one two  three".
        EXPECT_EQ(report.substr(report.find(' ', report.find(' ') + 1) + 1), c.arguments);
        // The program still runs after the launch has answered Done, so the launcher did not wait
        // for its end.
        EXPECT_FALSE(ProcessEndsWithin(pid, 100)) << c.commandLine;
        kill(pid, SIGKILL);
        EXPECT_TRUE(ProcessEndsWithin(pid, 10000)) << c.commandLine;
    }
}

TEST(ApplicationLaunch, ExternalApplicationStartsOnlyWhatCanRun) {
    ScopedTempDir folder;
    TestApplication app(folder);
    {
        // A missing program fails the exec check: never "launched".
        LHeadlessProgress progress;
        EXPECT_EQ(LaunchExternalApplication(&progress, (folder / "missing").c_str(), nullptr, true), LTaskResult::Failed);
        ASSERT_EQ(progress.Errors().size(), 1u);
        // This call names the program by its file name alone, where the tests above expect the
        // full path.
        EXPECT_EQ(progress.Errors()[0], "missing cannot be started: No such file or directory");
    }
    LHeadlessProgress progress;
    EXPECT_EQ(LaunchExternalApplication(&progress, app.program.c_str(), "x \"y z\"", true), LTaskResult::Done);
    EXPECT_TRUE(progress.Errors().empty());
    const std::string report = app.Report();
    const int pid = std::atoi(report.c_str());
    ASSERT_GT(pid, 0);
    // The script joins its arguments with blanks, so this shows that the quotes are gone, not
    // where one argument ends and the next begins.
    EXPECT_EQ(report.substr(report.find(' ', report.find(' ') + 1) + 1), "x y z");
    kill(pid, SIGKILL);
    EXPECT_TRUE(ProcessEndsWithin(pid, 10000));
}
