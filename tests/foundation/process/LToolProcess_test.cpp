/*
 * Runs real tools through LToolProcess and checks what reaches them, such as arguments, input,
 * environment and signal state, and what comes back. A run goes from Start to Wait, which gathers
 * output, answers prompts and returns once the tool has exited, timed out or been cancelled; the
 * result tells which. An output sink is set before Start and sees lines as they arrive, while the
 * result keeps the whole text. Several tests then look for the process id, because a tool must be
 * both ended and reaped by that time.
 */
#include "foundation/process/LToolProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "foundation/process/LRunShellCommand.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LThreadOwner.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

// Sorts lines by stream and keeps copies of them, since a string_view does not own its text.
struct LineCollector final : LToolOutputSink {
    void OnToolLine(LToolStream stream, std::string_view line) override {
        (stream == LToolStream::Output ? output : error).emplace_back(line);
    }
    std::vector<std::string> output, error;
};

// True when no process with this id exists any more (not even a zombie).
bool ProcessIsGone(int pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

// Nobody cancels this local progress object, so a run ends by itself or through the timeout in the
// command.
LToolResult RunToEnd(LToolCommand command) {
    LHeadlessProgress progress;
    return LRunTool(command, progress);
}

}  // namespace

TEST(ToolRunner, RunsSevenZipInfoThroughThePipedRunnerAndRecordsTheArguments) {
    ToolRunRecorder recorder;
    LHeadlessProgress progress;
    LineCollector lines;
    LToolProcess process;
    process.SetOutputSink(&lines);
    ASSERT_TRUE(RunShellCommandPiped(process, {"7zz", "i"}));
    // Read before Wait, so that the id can still be looked up once the process has been reaped.
    const int pid = process.Pid();
    EXPECT_EQ(process.ToolPath(), "/usr/bin/7zz");
    const LToolResult& result = process.Wait(progress);
    EXPECT_TRUE(result.ExitedWith(0)) << result.errorOutput;
    EXPECT_NE(result.output.find("\nFormats:\n"), std::string::npos);
    EXPECT_NE(std::find(lines.output.begin(), lines.output.end(), "Formats:"), lines.output.end());
    // The recorder keeps the name as it was given, while ToolPath above is the resolved path.
    EXPECT_EQ(recorder.runs(), (std::vector<std::vector<std::string>>{{"7zz", "i"}}));
    EXPECT_TRUE(ProcessIsGone(pid));
}

TEST(ToolRunner, HostileNamesReachTheToolLiterallyAndRunNothing) {
    ScopedTempDir dir;
    // Two names hold command substitutions in different quotes, and the third starts like an
    // option and goes on with a second command. A shell in between could run one of them and
    // create PWNED.
    const std::vector<std::string> names = {"a\"$(touch PWNED)\".txt", "b'`touch PWNED`'.txt", "-c; touch PWNED"};
    for (const std::string& name : names) ASSERT_TRUE(WriteFile(dir / name, "content of " + name));

    // The -- keeps zip from reading the third name as an option.
    tessary::test::ToolRun zip = RunTool({"zip", "-q", "x.zip", "--", names[0], names[1], names[2]}, dir.path());
    ASSERT_EQ(zip.exitCode, 0) << zip.output << zip.errorOutput;

    LToolCommand list{"7zz", "l", "-slt", "-ba", "x.zip"};
    list.workingFolder = dir.path();
    LToolResult listing = RunToEnd(list);
    ASSERT_TRUE(listing.ExitedWith(0)) << listing.errorOutput;
    for (const std::string& name : names) {
        EXPECT_NE(listing.output.find("Path = " + name + "\n"), std::string::npos) << name;
    }
    // Looks in the tool's working folder and in the current folder of the test, as a stray command
    // could have run in either.
    EXPECT_FALSE(PathExists(dir / "PWNED"));
    EXPECT_FALSE(PathExists("PWNED"));
}

TEST(ToolRunner, CancellingALongCompressionLeavesNoChildAndNoZombie) {
    ScopedTempDir dir;
    {
        // Random bytes hardly compress, so 48 MiB at the highest level keep 7zz busy well past its
        // first progress line. The fixed seed gives the same data in each run.
        std::mt19937_64 random(42);
        std::string data(48 << 20, '\0');
        for (std::size_t i = 0; i + 8 <= data.size(); i += 8) {
            std::uint64_t value = random();
            std::memcpy(&data[i], &value, 8);
        }
        ASSERT_TRUE(WriteFile(dir / "big.bin", data));
    }
    // Cancel as soon as the tool reports its first progress line.
    struct CancelOnProgress final : LToolOutputSink {
        explicit CancelOnProgress(LHeadlessProgress& p) : progress(p) {}
        void OnToolLine(LToolStream, std::string_view line) override {
            // Just the first line with a percent sign cancels and is timed; later ones must not
            // move cancelledAt, or the measured delay would come out too short.
            if (line.find('%') != std::string_view::npos && cancelledAt < 0) {
                cancelledAt = LMonotonicMs();
                progress.Cancel();
            }
        }
        LHeadlessProgress& progress;
        std::int64_t cancelledAt = -1;
    };
    LHeadlessProgress progress;
    CancelOnProgress sink(progress);
    LToolCommand compress{"7zz", "a", "-mx9", "-bsp1", "big.7z", "big.bin"};
    compress.workingFolder = dir.path();
    LToolProcess process;
    process.SetOutputSink(&sink);
    ASSERT_TRUE(process.Start(compress));
    const int pid = process.Pid();
    const LToolResult& result = process.Wait(progress);
    // Taken right after Wait, so the difference covers stopping the tool as well as reaping it.
    const std::int64_t ended = LMonotonicMs();

    ASSERT_GE(sink.cancelledAt, 0) << result.output;
    EXPECT_EQ(result.end, LToolEnd::Cancelled);
    EXPECT_LT(ended - sink.cancelledAt, 1000);
    EXPECT_TRUE(ProcessIsGone(pid));
    EXPECT_EQ(kill(-pid, 0), -1);  // nothing left in its process group
    // An error here means that the child has already been reaped. A child still running would give
    // 0, and a zombie its own id.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(result.output.find("Everything is Ok"), std::string::npos);
    EXPECT_NE(result.output.find("Scanning the drive"), std::string::npos);  // what came before the cancel is kept
}

TEST(ToolRunner, OutputWrittenJustBeforeExitIsNeverLost) {
    // 300000 bytes are more than a Linux pipe holds by default (64 KiB), so the output has to be
    // drained while the tool runs, and the short texts come right before the exit.
    const std::string script = "head -c 300000 /dev/zero | tr '\\0' x; printf 'last words'; printf 'err' >&2; exit 3";
    for (LStdinMode mode : {LStdinMode::Null, LStdinMode::Terminal}) {
        // Whether a tail gets lost depends on timing, so one good round would say little.
        for (int round = 0; round < 4; ++round) {
            LToolCommand command{"sh", "-c", script};
            command.stdinMode = mode;
            LToolResult result = RunToEnd(command);
            ASSERT_TRUE(result.ExitedWith(3)) << static_cast<int>(mode);
            // On a terminal both streams arrive together.
            std::string expected = std::string(300000, 'x') + "last words";
            if (mode == LStdinMode::Terminal) {
                EXPECT_EQ(result.output, expected + "err");
                EXPECT_EQ(result.errorOutput, "");
            } else {
                EXPECT_EQ(result.output, expected);
                EXPECT_EQ(result.errorOutput, "err");
            }
        }
    }
}

TEST(ToolRunner, ReportsHowTheRunEnded) {
    struct Case {
        std::vector<std::string> argv;
        // With 0 the run may take as long as it needs.
        std::int64_t timeoutMs;
        LToolEnd end;
        // This is -1 unless the tool exited by itself. In the same way signal is 0 unless a signal
        // ended the tool, and error is an errno value for tools that could not be started.
        int exitCode;
        int signal;
        int error;
    } cases[] = {
        {{"sh", "-c", "exit 7"}, 0, LToolEnd::Exited, 7, 0, 0},
        {{"true"}, 0, LToolEnd::Exited, 0, 0, 0},
        {{"sh", "-c", "kill -TERM $$"}, 0, LToolEnd::Signalled, -1, SIGTERM, 0},
        {{"sleep", "30"}, 200, LToolEnd::TimedOut, -1, SIGTERM, 0},
        {{"no-such-tool-anywhere"}, 0, LToolEnd::FailedToStart, -1, 0, ENOENT},
        {{"/etc/passwd"}, 0, LToolEnd::FailedToStart, -1, 0, EACCES},
        {{}, 0, LToolEnd::FailedToStart, -1, 0, EINVAL},
    };
    // The sleep of 30 seconds has 200 ms, so it is ended by SIGTERM and reports TimedOut together
    // with that signal.
    for (const Case& c : cases) {
        LToolCommand command(c.argv);
        command.timeoutMs = c.timeoutMs;
        LToolProcess process;
        LWaitHandler nobody;
        // The answer is not looked at here: after a failed start, Wait must still return and give
        // FailedToStart with its error.
        process.Start(command);
        const int pid = process.Pid();
        const LToolResult& result = process.Wait(nobody);
        std::string name = c.argv.empty() ? "(empty)" : c.argv.back();
        EXPECT_EQ(result.end, c.end) << name;
        EXPECT_EQ(result.exitCode, c.exitCode) << name;
        EXPECT_EQ(result.signal, c.signal) << name;
        EXPECT_EQ(result.error, c.error) << name;
        // A tool that did not start has no id, and kill with 0 or a negative number would address
        // process groups instead.
        if (pid > 0) {
            EXPECT_TRUE(ProcessIsGone(pid)) << name;
        }
    }
}

TEST(ToolRunner, StandardInputModesAndPromptAnswers) {
    // The test -t 0 is true just for a terminal, so the extra line tells the Terminal mode from
    // the Pipe mode.
    const std::string asks = "printf 'Name: '; read n; echo \"got $n\"; [ -t 0 ] && echo terminal; exit 0";
    struct Case {
        LStdinMode mode;
        std::vector<std::string> argv;
        std::vector<LToolPromptAnswer> answers;
        std::string writeAndClose;
        std::string output;
    } cases[] = {
        {LStdinMode::Null, {"cat"}, {}, "", ""},
        {LStdinMode::Pipe, {"cat"}, {}, "hello\nworld", "hello\nworld"},
        {LStdinMode::Pipe, {"sh", "-c", asks}, {{"Name:", "bob"}}, "", "Name: got bob\n"},
        {LStdinMode::Terminal, {"sh", "-c", asks}, {{"Name:", "bob"}}, "", "Name: got bob\nterminal\n"},
    };
    for (const Case& c : cases) {
        LToolCommand command(c.argv);
        command.stdinMode = c.mode;
        command.answers = c.answers;
        command.timeoutMs = 20000;
        LHeadlessProgress progress;
        LToolProcess process;
        ASSERT_TRUE(process.Start(command));
        // cat ends when its input does, so the case that writes also closes. The prompt cases
        // leave the input open for their answers.
        if (!c.writeAndClose.empty()) {
            EXPECT_TRUE(process.WriteInput(c.writeAndClose, progress));
            process.CloseInput();
        }
        const LToolResult& result = process.Wait(progress);
        EXPECT_TRUE(result.ExitedWith(0)) << c.argv.back() << " " << result.errorOutput;
        // A terminal normally echoes what is typed, but the expected text goes straight from
        // "Name: " to "got bob", without the typed answer or its line break.
        EXPECT_EQ(result.output, c.output) << c.argv.back();
    }
}

TEST(ToolRunner, DataOutputIsKeptWholeAndNeverCutIntoLines) {
    for (const bool data : {false, true}) {
        LToolCommand command({"sh", "-c", "printf 'a\\nb\\nName: '; echo oops >&2"});
        command.dataOutput = data;
        LineCollector lines;
        const LToolResult result = [&] {
            LHeadlessProgress progress;
            return LRunTool(command, progress, &lines);
        }();
        EXPECT_TRUE(result.ExitedWith(0));
        EXPECT_EQ(result.output, "a\nb\nName: ");
        // With dataOutput the sink gets no output lines, though the result holds the same text.
        // Without it even the unfinished "Name: " is delivered at the end. Error lines reach the
        // sink in both cases.
        EXPECT_EQ(lines.output, data ? std::vector<std::string>{} : (std::vector<std::string>{"a", "b", "Name: "}));
        EXPECT_EQ(lines.error, std::vector<std::string>{"oops"});
    }
}

TEST(ToolRunner, WritingToAToolThatClosedItsInputIsAnOrdinaryFailure) {
    // The shell closes its input first and then says so, which tells the test when a write must
    // fail. The sleep keeps the process alive, so a failed write cannot be put down to an ended
    // tool.
    LToolCommand command{"sh", "-c", "exec 0<&-; echo closed; exec sleep 30"};
    command.stdinMode = LStdinMode::Pipe;
    LHeadlessProgress progress;
    LineCollector lines;
    LToolProcess process;
    process.SetOutputSink(&lines);
    ASSERT_TRUE(process.Start(command));
    // Before the line arrives, a write could still go into the pipe's buffer and succeed. A
    // nonzero answer from Pump ends the loop as well, and the check below then fails instead of
    // hanging.
    while (lines.output.empty() && process.Pump(progress, 5000) == 0) {
    }
    ASSERT_EQ(lines.output, std::vector<std::string>{"closed"});
    EXPECT_FALSE(process.WriteInput("answer\n", progress));  // EPIPE; SIGPIPE would have ended this test
    EXPECT_TRUE(process.IsRunning());
    // A tool ended this way reports Cancelled, the same as one stopped through its progress
    // object.
    process.Terminate();
    EXPECT_EQ(process.Result().end, LToolEnd::Cancelled);
}

TEST(ToolRunner, ChildGetsAPlainProcessState) {
    // Things of this process that must not reach a tool.
    int leaked = open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(leaked, 0);
    // Blocked and ignored signals are both inherited through fork and exec, so SIGUSR1 and SIGUSR2
    // would show up in the tool's status if the start did not reset them.
    sigset_t blocked, oldMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);
    struct sigaction ignore {}, oldAction {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &oldAction);

    for (LStdinMode mode : {LStdinMode::Null, LStdinMode::Pipe, LStdinMode::Terminal}) {
        SCOPED_TRACE(static_cast<int>(mode));
        LToolCommand status{"cat", "/proc/self/status"};
        status.stdinMode = mode;
        LToolResult result = RunToEnd(status);
        EXPECT_NE(result.output.find("SigBlk:\t0000000000000000\n"), std::string::npos) << result.output;
        // Only SIGXFSZ is ignored: a file past the size limit fails its write.
        EXPECT_NE(result.output.find("SigIgn:\t0000000001000000\n"), std::string::npos) << result.output;

        LToolCommand fds{"ls", "-1", "/proc/self/fd"};
        fds.stdinMode = mode;
        // The descriptor left open above would be listed here as a further number.
        EXPECT_EQ(RunToEnd(fds).output, "0\n1\n2\n3\n");  // 3: the folder ls itself reads

        LToolCommand stat{"cat", "/proc/self/stat"};
        stat.stdinMode = mode;
        std::istringstream fields(RunToEnd(stat).output);
        std::string pid, name, state, parent, group;
        // The fields are id, name, state, parent and group. Splitting at blanks works because the
        // name, "(cat)", has none.
        fields >> pid >> name >> state >> parent >> group;
        EXPECT_EQ(group, pid);  // its own process group
        EXPECT_EQ(parent, std::to_string(getpid()));
    }

    // Signal state belongs to the whole process, so it is put back for the tests that run later.
    sigaction(SIGUSR2, &oldAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    close(leaked);
}

TEST(ToolRunner, EnvironmentOverlayFollowsTheFixedLocale) {
    LToolCommand plain{"env"};
    plain.environment = {{"TESSARY_PROBE", "a b=c"}};
    LToolResult result = RunToEnd(plain);
    EXPECT_NE(result.output.find("\nLC_ALL=C.UTF-8\n"), std::string::npos);
    EXPECT_NE(result.output.find("\nTESSARY_PROBE=a b=c\n"), std::string::npos);
    // HOME comes from this process, which shows that the overlay adds to the inherited environment
    // instead of replacing it.
    EXPECT_NE(result.output.find("\nHOME="), std::string::npos);

    LToolCommand overridden{"env"};
    overridden.environment = {{"LC_ALL", "C"}};
    result = RunToEnd(overridden);
    EXPECT_NE(result.output.find("\nLC_ALL=C\n"), std::string::npos);
    // The caller's value has to replace the fixed one, as with two LC_ALL entries the tool could
    // pick either.
    EXPECT_EQ(result.output.find("LC_ALL=C.UTF-8"), std::string::npos);
}

TEST(ToolRunner, TheObjectGoingAwayEndsAndReapsItsTool) {
    int pid = -1;
    {
        LToolProcess process;
        ASSERT_TRUE(process.Start({"sleep", "30"}));
        pid = process.Pid();
        EXPECT_FALSE(ProcessIsGone(pid));
    }
    // No waiting is needed here: the destructor returns after the tool has been reaped.
    EXPECT_TRUE(ProcessIsGone(pid));
}

// Ctrl+Z stops the program's process group. A tool started at that moment
// must not stay stopped in its own group after the shell continues the
// program. A harness in a group of its own (ignoring the stop itself, as a
// shell's continue would end it) starts tools while its group is sent stop
// after stop; every tool must run to its end.
TEST(ToolRunner, AStopSentToTheProgramWhileAToolStartsDoesNotStopTheTool) {
    const pid_t harness = fork();
    ASSERT_GE(harness, 0);
    if (harness == 0) {
        // The group of its own confines the kill(0, SIGTSTP) below, which would otherwise stop the
        // test program too.
        setpgid(0, 0);
        signal(SIGTSTP, SIG_IGN);
        std::atomic<bool> done{false};
        std::thread stopper([&done] {
            while (!done) kill(0, SIGTSTP);
        });
        int failed = 0;
        for (int run = 0; run < 200 && !failed; ++run) {
            LToolCommand command({"true"});
            command.timeoutMs = 20000;  // only a stopped tool comes near it
            LToolProcess process;
            LWaitHandler nobody;
            if (!process.Start(command) || !process.Wait(nobody).ExitedWith(0)) failed = 1;
        }
        // Must come before the join, since the stopper loops until it sees the flag.
        done = true;
        stopper.join();
        // Leaves without the exit handlers and buffered output that the fork copied from the test
        // program.
        _exit(failed);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then repeated; another error ends the loop.
    while (waitpid(harness, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a tool stayed stopped";
}

TEST(ToolRunner, AThreadStopEndsTheToolItRuns) {
    class Worker final : public LThreadOwner {
    public:
        // The thread has to be finished here, because Run uses members of Worker that are gone by
        // the time the base destructor runs.
        ~Worker() override { SignalStopAndWait(); }
        void Run() override {
            LToolProcess process;
            if (process.Start({"sleep", "30"})) {
                pid = process.Pid();
                running.Signal();
                // The thread owner is its own wait handler, which is how a stop signal reaches the
                // wait and ends the tool.
                end = process.Wait(*this).end;
            }
        }
        // Both this and end are written by the worker thread and read by the test's thread, hence
        // atomic.
        std::atomic<int> pid{-1};
        LSignalObject running;
        std::atomic<LToolEnd> end{LToolEnd::NotStarted};
    };
    Worker worker;
    worker.Start(0);
    // Without this wait the stop could come before the tool has started, and there would be
    // nothing to end.
    ASSERT_TRUE(LWaitForStopFd(worker.running.ReadFd(), 10000));
    worker.SignalStopAndWait();
    EXPECT_EQ(worker.end, LToolEnd::Cancelled);
    EXPECT_TRUE(ProcessIsGone(worker.pid));
}

TEST(ToolRunner, ZipcloakGetsItsPasswordOnATerminal) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.txt", "secret text"));
    ASSERT_EQ(RunTool({"zip", "-q", "x.zip", "a.txt"}, dir.path()).exitCode, 0);

    LToolCommand encrypt{"zipcloak", "-b", dir.path(), "x.zip"};
    encrypt.workingFolder = dir.path();
    encrypt.stdinMode = LStdinMode::Terminal;
    // zipcloak asks for the password twice, to enter and to verify it, and this one entry answers
    // both prompts.
    encrypt.answers = {{"password:", "pa\"ss $(w)"}};
    encrypt.timeoutMs = 30000;
    LToolResult result = RunToEnd(encrypt);
    ASSERT_TRUE(result.ExitedWith(0)) << result.output;
    EXPECT_NE(result.output.find("encrypting: a.txt"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("pa\"ss"), std::string::npos);  // the password never shows

    // The password opens the archive just if its quote, blank and dollar sign arrived unchanged;
    // the wrong one must fail, which shows that the entry really is encrypted.
    EXPECT_EQ(RunTool({"unzip", "-P", "pa\"ss $(w)", "-t", "x.zip"}, dir.path()).exitCode, 0);
    EXPECT_NE(RunTool({"unzip", "-P", "wrong", "-t", "x.zip"}, dir.path()).exitCode, 0);
}

// Tools that read a secret turn the terminal's echo off with a flush of its
// input, which swallows whatever was typed before; some print the prompt
// first. This one does so a while after each prompt, once from the echo off
// the runner starts with and once from the echo on it leaves behind.
TEST(ToolRunner, TerminalAnswersWaitForTheFlushThatTurnsTheEchoOff) {
    const std::string script =
        "use POSIX; $| = 1; my $t = POSIX::Termios->new;"
        "sub echo { $t->getattr(0); my $l = $t->getlflag;"
        "  $t->setlflag($_[0] ? $l | ECHO : $l & ~ECHO); $t->setattr(0, TCSAFLUSH) }"
        "sub ask { print $_[0]; select(undef, undef, undef, 0.3); echo(0);"
        "  my $s = <STDIN>; echo(1); print \"\\n\"; return $s }"
        "my $a = ask('Enter password: '); my $b = ask('Verify password: ');"
        "print $a eq $b ? 'same ' : 'differ ', length($a), \"\\n\";";
    LToolCommand command{"perl", "-e", script};
    command.stdinMode = LStdinMode::Terminal;
    command.answers = {{"password:", "s3cret"}};
    // An answer typed before the flush would be lost and leave the script waiting for input, so
    // such a run ends here and fails the exit check.
    command.timeoutMs = 10000;
    LToolResult result = RunToEnd(command);
    ASSERT_TRUE(result.ExitedWith(0)) << result.output;
    // The length is 7 because the line read keeps its line feed after the six characters of the
    // answer. Neither answer shows, as the echo is off when it is typed.
    EXPECT_EQ(result.output, "Enter password: \nVerify password: \nsame 7\n");
}

TEST(ToolRunner, CaptureOutputCollectsStandardOutput) {
    LString text("stale");
    // The tool prints nothing, so the old text has to be emptied and not left standing.
    EXPECT_TRUE(RunShellCommandCaptureOutput(text, {"true"}));
    EXPECT_STREQ(text.c_str(), "");
    // The tool gets a backslash and an n, and printf itself turns them into the line feed.
    EXPECT_TRUE(RunShellCommandCaptureOutput(text, {"printf", "a\\nb"}));
    EXPECT_STREQ(text.c_str(), "a\nb");
    EXPECT_FALSE(RunShellCommandCaptureOutput(text, {"no-such-tool-anywhere"}));
    EXPECT_STREQ(text.c_str(), "");
}

TEST(ToolRunner, AChildLeftBehindByTheToolDoesNotHoldTheRunOpen) {
    // The sleep in the background inherits the tool's output, so a run that waited for the end of
    // that output would take 30 seconds. The shell prints the id of the sleep through $! and exits
    // with 4 at once.
    LToolResult result = RunToEnd({"sh", "-c", "sleep 30 & echo $!; echo bye; exit 4"});
    EXPECT_TRUE(result.ExitedWith(4));
    std::istringstream lines(result.output);
    int leftBehind = 0;
    std::string bye;
    lines >> leftBehind >> bye;
    EXPECT_EQ(bye, "bye");
    ASSERT_GT(leftBehind, 0);
    // Killed with the tool's group: its output closed as its exit began, which
    // ends a moment later (then it is gone, or a zombie of its new parent).
    EXPECT_TRUE(ProcessEndsWithin(leftBehind, 10000));
}
