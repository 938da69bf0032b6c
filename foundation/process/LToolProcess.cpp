#include "foundation/process/LToolProcess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include "foundation/process/LToolPath.h"
#include "foundation/threads/LPollWait.h"

extern char** environ;

namespace {

// How long a tool may take to end after SIGTERM before it gets SIGKILL.
constexpr int kTerminateGraceMs = 500;
// How long the output may stay open after the tool itself has ended (a
// left-behind child of the tool holds it) before the rest of its group is
// killed; after twice as long the output is closed.
constexpr int kOrphanOutputMs = 1000;
// Output read in one go per stream before the waitable is asked again.
constexpr std::size_t kReadBurst = 1 << 20;
// The room asked for in the output pipe (the system's default is 64 KiB).
constexpr int kOutputPipeSize = 1 << 20;
// How long an answer on a terminal waits for the tool to get ready to read it.
constexpr int kAnswerReadyMs = 1000;
// How often the terminal's settings are looked at meanwhile.
constexpr int kAnswerPollMs = 10;

std::atomic<LToolRunObserver*> theObserver{nullptr};
std::atomic<LToolEndReporter> theEndReporter{nullptr};

void ReportFailure(const LToolCommand& command, const LToolResult& result) {
    if (LToolEndReporter reporter = theEndReporter.load()) reporter(command, result);
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::vector<std::string> ChildEnvironment(const LToolCommand& command) {
    std::vector<std::pair<std::string, std::string>> overlay;
    overlay.emplace_back("LC_ALL", "C.UTF-8");
    for (const auto& entry : command.environment) {
        auto same = std::find_if(overlay.begin(), overlay.end(), [&](const auto& e) { return e.first == entry.first; });
        if (same != overlay.end()) {
            same->second = entry.second;
        } else {
            overlay.push_back(entry);
        }
    }
    std::vector<std::string> result;
    for (char** variable = environ; variable && *variable; ++variable) {
        std::string_view text(*variable);
        std::string_view name = text.substr(0, text.find('='));
        bool replaced = std::any_of(overlay.begin(), overlay.end(), [&](const auto& e) { return e.first == name; });
        if (!replaced) result.emplace_back(text);
    }
    for (const auto& entry : overlay) result.push_back(entry.first + "=" + entry.second);
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Every signal back to its default (in a child after fork: async-signal-safe
// only), except that a file grown past the process's size limit fails its
// write (EFBIG) instead of killing the tool: the tool then says which write
// failed, and keeps what it wrote before.
void ResetSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
}

// The first steps of a tool's child after fork (async-signal-safe only): the
// signals back to their defaults, and the child tied to the life of the
// program: the kernel kills it when the program ends, however it ends, and a
// program that ended before the tie was made is caught by the parent check.
// Answers an errno to report, or 0.
int PrepareChild(pid_t parent) {
    ResetSignals();
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return errno;
    if (getppid() != parent) _exit(127);
    return 0;
}

// A stop the terminal sent to the program's group (Ctrl+Z) while this child
// was still in it waits, blocked, in the child. Delivered after the move to
// the tool's own group it would stop the tool where the shell's `fg` never
// continues it; the tool was meant to be out of reach of that stop, so it is
// dropped (ignoring a signal discards what is pending of it).
// Async-signal-safe.
void DropPendingStops() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        sigaction(signal, &ignore, nullptr);
        sigaction(signal, &standard, nullptr);
    }
}

// The last steps of a child: the report pipe moves to descriptor 3, every
// other descriptor above 2 is closed, the signal mask is emptied and the tool
// runs. When it cannot, the errno goes through the report pipe.
[[noreturn]] void ExecChild(const char* path, char* const* argv, char* const* envp, int report, int errorNumber) {
    if (report != 3) {
        dup2(report, 3);
        fcntl(3, F_SETFD, FD_CLOEXEC);
    }
    closefrom(4);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!errorNumber) {
        execve(path, argv, envp);
        errorNumber = errno;
    }
    ssize_t ignored = write(3, &errorNumber, sizeof errorNumber);
    (void)ignored;
    _exit(127);
}

// Reads the child's report (closed by a successful exec): its errno, or 0.
int ReadChildError(int fd) {
    int childError = 0;
    ssize_t n;
    do {
        n = read(fd, &childError, sizeof childError);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n == static_cast<ssize_t>(sizeof childError) ? childError : 0;
}

}  // namespace

LToolRunObserver* LSetToolRunObserver(LToolRunObserver* observer) { return theObserver.exchange(observer); }

LToolEndReporter LSetToolEndReporter(LToolEndReporter reporter) { return theEndReporter.exchange(reporter); }

LToolProcess::~LToolProcess() {
    if (IsRunning()) EndRun(LToolEnd::Cancelled);
    CloseAll();
}

const std::string& LToolProcess::UnfinishedLine(LToolStream stream) const {
    return splitters_[stream == LToolStream::Output ? 0 : 1].UnfinishedLine();
}

void LToolProcess::FailStart(int error) {
    result_.end = LToolEnd::FailedToStart;
    result_.error = error;
    ReportFailure(command_, result_);
}

bool LToolProcess::Start(const LToolCommand& command) {
    if (result_.end != LToolEnd::NotStarted) return false;
    if (LToolRunObserver* observer = theObserver.load()) observer->OnToolStart(command);
    command_ = command;
    if (command_.argv.empty() || command_.argv[0].empty()) {
        FailStart(EINVAL);
        return false;
    }
    LShortString path;
    if (!ResolveToolPath(path, command_.argv[0].c_str())) {
        FailStart(ENOENT);
        return false;
    }
    toolPath_ = path.c_str();

    std::vector<std::string> arguments = command_.argv;
    std::vector<std::string> environment = ChildEnvironment(command_);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    terminal_ = command_.stdinMode == LStdinMode::Terminal;
    bool started = terminal_ ? SpawnOnTerminal(argv.data(), envp.data()) : SpawnWithPipes(argv.data(), envp.data());
    if (!started) {
        CloseAll();
        return false;
    }
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    result_.end = LToolEnd::Running;
    const std::int64_t now = LMonotonicMs();
    deadline_ = command_.timeoutMs > 0 ? now + command_.timeoutMs : -1;
    return true;
}

bool LToolProcess::SpawnWithPipes(char* const* argv, char* const* envp) {
    int output[2] = {-1, -1}, error[2] = {-1, -1}, input[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* pipe : {output, error, input}) {
            CloseFd(pipe[0]);
            CloseFd(pipe[1]);
        }
    };
    bool pipesMade = true;
    if (command_.captureOutput) pipesMade = pipe2(output, O_CLOEXEC) == 0 && pipe2(error, O_CLOEXEC) == 0;
    // A roomier output pipe lets a tool that writes much (a listing of many
    // entries) run ahead instead of waiting for every read; where the system
    // refuses, the default stays.
    if (pipesMade && command_.captureOutput) fcntl(output[0], F_SETPIPE_SZ, kOutputPipeSize);
    if (pipesMade && command_.stdinMode == LStdinMode::Pipe) pipesMade = pipe2(input, O_CLOEXEC) == 0;
    if (!pipesMade) {
        int e = errno;
        closeAll();
        FailStart(e);
        return false;
    }

    int report[2] = {-1, -1};
    if (pipe2(report, O_CLOEXEC) != 0) {
        int e = errno;
        closeAll();
        FailStart(e);
        return false;
    }
    const char* path = toolPath_.c_str();
    const char* folder = command_.workingFolder.empty() ? nullptr : command_.workingFolder.c_str();
    const bool pipeInput = command_.stdinMode == LStdinMode::Pipe;
    const bool capture = command_.captureOutput;
    const pid_t parent = getpid();
    const bool application = command_.ownSession;

    // Signals stay blocked across fork so that no handler of this program runs
    // in the child before the dispositions are reset.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        // An application the user keeps working with outlives this program,
        // in a session of its own; a tool dies with it, in its own group.
        int errorNumber = application ? 0 : PrepareChild(parent);
        if (application) {
            ResetSignals();
            if (setsid() < 0) errorNumber = errno;
        } else {
            setpgid(0, 0);
            DropPendingStops();
        }
        int nullIn = pipeInput ? -1 : open("/dev/null", O_RDONLY | O_CLOEXEC);
        int nullOut = capture ? -1 : open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (!errorNumber && dup2(pipeInput ? input[0] : nullIn, 0) < 0) errorNumber = errno;
        if (!errorNumber && dup2(capture ? output[1] : nullOut, 1) < 0) errorNumber = errno;
        if (!errorNumber && dup2(capture ? error[1] : nullOut, 2) < 0) errorNumber = errno;
        if (!errorNumber && folder && chdir(folder) != 0) errorNumber = errno;
        ExecChild(path, argv, envp, report[1], errorNumber);
    }
    int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        closeAll();
        FailStart(forkError);
        return false;
    }
    // A tool's group is made on both sides, so that it exists whichever runs
    // first.
    if (!application) setpgid(pid, pid);
    const int childError = ReadChildError(report[0]);
    if (childError != 0) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        closeAll();
        FailStart(childError);
        return false;
    }
    pid_ = pid;
    CloseFd(output[1]);
    CloseFd(error[1]);
    CloseFd(input[0]);
    fds_[0] = output[0];
    fds_[1] = error[0];
    inputFd_ = input[1];
    for (int fd : {fds_[0], fds_[1], inputFd_}) {
        if (fd >= 0) SetNonBlocking(fd);
    }
    return true;
}

bool LToolProcess::SpawnOnTerminal(char* const* argv, char* const* envp) {
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        FailStart(errno);
        return false;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Packet mode: reads of the terminal also report when the tool flushes
    // its input (see AnswerPrompts).
    int packetMode = 1;
    ioctl(master, TIOCPKT, &packetMode);
    // No echo (answers never show up in the output) and no LF -> CR LF.
    termios settings{};
    if (tcgetattr(slave, &settings) == 0) {
        settings.c_lflag &= ~(ECHO | ECHONL);
        settings.c_oflag &= ~ONLCR;
        tcsetattr(slave, TCSANOW, &settings);
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        int e = errno;
        close(master);
        close(slave);
        FailStart(e);
        return false;
    }
    const char* path = toolPath_.c_str();
    const char* folder = command_.workingFolder.empty() ? nullptr : command_.workingFolder.c_str();

    // Signals stay blocked across fork so that no handler of this program runs
    // in the child before the dispositions are reset.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        int errorNumber = PrepareChild(parent);
        if (!errorNumber && login_tty(slave) != 0) errorNumber = errno;
        if (!errorNumber && folder && chdir(folder) != 0) errorNumber = errno;
        ExecChild(path, argv, envp, report[1], errorNumber);
    }
    int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    close(slave);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        close(master);
        FailStart(forkError);
        return false;
    }
    const int childError = ReadChildError(report[0]);
    if (childError != 0) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        close(master);
        FailStart(childError);
        return false;
    }
    pid_ = pid;
    SetNonBlocking(master);
    fds_[0] = master;
    inputFd_ = master;
    return true;
}

void LToolProcess::ReadAvailable(int stream) {
    int& fd = fds_[stream];
    if (fd < 0) return;
    std::string& sink = stream == 0 ? result_.output : result_.errorOutput;
    const LToolStream which = stream == 0 ? LToolStream::Output : LToolStream::Error;
    auto deliver = [&](std::string_view line) {
        answeredAt_[stream] = std::string::npos;
        if (sink_) sink_->OnToolLine(which, line);
    };
    char buffer[65536];
    std::size_t total = 0;
    const bool packets = terminal_ && stream == 0;
    const bool lines = !(stream == 0 && command_.dataOutput);
    while (total < kReadBurst) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            total += static_cast<std::size_t>(n);
            std::string_view data(buffer, static_cast<std::size_t>(n));
            if (packets) {
                // Each read starts with a byte that is 0 before data, or a
                // report of the terminal's state on its own.
                if (buffer[0] != TIOCPKT_DATA) {
                    if (buffer[0] & TIOCPKT_FLUSHREAD) inputFlushed_ = true;
                    continue;
                }
                data.remove_prefix(1);
            }
            sink.append(data);
            if (lines) splitters_[stream].Feed(data, deliver);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // End of file, or EIO from a terminal whose other side has closed.
        if (fd == inputFd_) inputFd_ = -1;
        CloseFd(fd);
        splitters_[stream].Finish(deliver);
        return;
    }
    if (lines) AnswerPrompts(stream);
}

// On a terminal the answer waits until the tool is ready for it. A tool that
// reads a secret turns the echo off with a flush of the terminal's input,
// which would swallow an answer typed before; some print the prompt first.
// So the answer goes once the echo, on at the prompt, is off, or (when it
// was off already) once the input was flushed since the last answer; a tool
// that does neither gets it after kAnswerReadyMs.
void LToolProcess::AnswerPrompts(int stream) {
    if (inputFd_ < 0 || command_.answers.empty()) return;
    const std::string& tail = splitters_[stream].UnfinishedLine();
    if (answeredAt_[stream] != std::string::npos && tail.size() <= answeredAt_[stream]) return;
    std::string_view text(tail);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    for (const LToolPromptAnswer& rule : command_.answers) {
        if (rule.prompt.empty() || text.size() < rule.prompt.size()) continue;
        if (text.substr(text.size() - rule.prompt.size()) != rule.prompt) continue;
        answeredAt_[stream] = tail.size();
        DropPendingAnswer();
        pendingAnswer_.reserve(rule.answer.size() + 1);  // no copy left behind by a regrowth
        pendingAnswer_ = rule.answer;
        pendingAnswer_ += '\n';
        pendingSince_ = LMonotonicMs();
        termios settings{};
        echoAtPrompt_ = terminal_ && tcgetattr(inputFd_, &settings) == 0 && (settings.c_lflag & ECHO);
        WritePendingAnswer();
        return;
    }
}

void LToolProcess::WritePendingAnswer() {
    if (pendingAnswer_.empty()) return;
    if (inputFd_ < 0) {
        DropPendingAnswer();
        return;
    }
    if (terminal_ && LMonotonicMs() - pendingSince_ < kAnswerReadyMs) {
        termios settings{};
        const bool echo = tcgetattr(inputFd_, &settings) == 0 && (settings.c_lflag & ECHO);
        const bool ready = echoAtPrompt_ ? !echo : inputFlushed_;
        if (!ready) return;
    }
    inputFlushed_ = false;
    std::size_t written = 0;
    int error = 0;
    const std::int64_t giveUp = LMonotonicMs() + 1000;
    while (written < pendingAnswer_.size() && WriteSome(pendingAnswer_, written, error)) {
        if (error != EAGAIN) continue;
        std::int64_t left = giveUp - LMonotonicMs();
        if (left <= 0) break;
        pollfd entry{inputFd_, POLLOUT, 0};
        LPollRetrying(&entry, 1, static_cast<int>(left));
    }
    DropPendingAnswer();
}

void LToolProcess::DropPendingAnswer() {
    // Answers are often passwords: no copy stays in memory.
    std::fill(pendingAnswer_.begin(), pendingAnswer_.end(), '\0');
    pendingAnswer_.clear();
}

// Writes what it can of data[written..]: false on a real failure (error set),
// true otherwise (error EAGAIN when the pipe is full). SIGPIPE is blocked on
// this thread meanwhile; one raised by this write is consumed.
bool LToolProcess::WriteSome(std::string_view data, std::size_t& written, int& error) {
    error = 0;
    if (inputFd_ < 0) {
        error = EPIPE;
        return false;
    }
    sigset_t pipeSignal, old, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    ssize_t n;
    do {
        n = write(inputFd_, data.data() + written, data.size() - written);
    } while (n < 0 && errno == EINTR);
    int writeError = n < 0 ? errno : 0;
    if (writeError == EPIPE && !wasPending) {
        timespec zero{};
        while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n >= 0) {
        written += static_cast<std::size_t>(n);
        return true;
    }
    error = writeError;
    return writeError == EAGAIN;
}

bool LToolProcess::WriteInput(std::string_view data, LWaitable& waitable) {
    std::size_t written = 0;
    while (written < data.size()) {
        if (!IsRunning() || inputFd_ < 0) return false;
        int error = 0;
        if (!WriteSome(data, written, error)) return false;
        if (error != EAGAIN) continue;
        LPollSet set;
        set.Add(inputFd_, POLLOUT);
        for (int fd : fds_) {
            if (fd >= 0 && fd != inputFd_) set.Add(fd, POLLIN);
        }
        if (waitable.WaitForStopOrFds(&set, 200) == 1) {
            EndRun(LToolEnd::Cancelled);
            return false;
        }
        ReadAvailable(0);
        ReadAvailable(1);
        if (deadline_ >= 0 && LMonotonicMs() >= deadline_) {
            EndRun(LToolEnd::TimedOut);
            return false;
        }
    }
    return true;
}

void LToolProcess::DiscardOutput(std::size_t count) {
    result_.output.erase(0, std::min(count, result_.output.size()));
}

void LToolProcess::CloseInput() {
    if (!terminal_) {
        CloseFd(inputFd_);
        return;
    }
    // A terminal stays open; its end-of-file character ends the input.
    std::size_t written = 0;
    int error = 0;
    WriteSome("\x04", written, error);
}

bool LToolProcess::CheckExited() {
    if (exited_ || pid_ < 0) return exited_;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0) {
        exited_ = true;
        exitedAt_ = LMonotonicMs();
    }
    return exited_;
}

void LToolProcess::Reap(LToolEnd forcedEnd) {
    int status = 0;
    pid_t reaped;
    do {
        reaped = waitpid(pid_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    pid_ = -1;
    CloseAll();
    result_.end = forcedEnd != LToolEnd::Running ? forcedEnd : LToolEnd::Signalled;
    if (reaped <= 0) return;
    if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
    if (forcedEnd == LToolEnd::Running && WIFEXITED(status)) {
        result_.end = LToolEnd::Exited;
        result_.exitCode = WEXITSTATUS(status);
    }
    ReportFailure(command_, result_);
}

void LToolProcess::CloseAll() {
    DropPendingAnswer();
    if (inputFd_ == fds_[0]) inputFd_ = -1;
    CloseFd(inputFd_);
    CloseFd(fds_[0]);
    CloseFd(fds_[1]);
    CloseFd(pidfd_);
}

void LToolProcess::EndRun(LToolEnd reason) {
    if (!IsRunning()) return;
    // The input stays open until the tool is gone (Reap closes it): a tool
    // that reads a document from its input (sendmail) must never take the
    // end of its input for the end of the document and act on a part of it,
    // even when it ignores SIGTERM.
    if (!CheckExited()) {
        kill(-pid_, SIGTERM);
        // A stopped tool acts on the request only once it runs again.
        kill(-pid_, SIGCONT);
    }
    // Keep reading during the grace so a tool blocked on a full pipe can end.
    const std::int64_t graceEnd = LMonotonicMs() + kTerminateGraceMs;
    while (!CheckExited()) {
        std::int64_t left = graceEnd - LMonotonicMs();
        if (left <= 0) break;
        pollfd entries[3];
        nfds_t count = 0;
        for (int fd : {fds_[0], fds_[1], pidfd_}) {
            if (fd >= 0) entries[count++] = {fd, POLLIN, 0};
        }
        LPollRetrying(entries, count, static_cast<int>(std::min<std::int64_t>(left, pidfd_ >= 0 ? left : 20)));
        ReadAvailable(0);
        ReadAvailable(1);
    }
    // The leader is alive or a zombie, so its group id still names this run's
    // group: end everything in it, the tool's own children included.
    kill(-pid_, SIGKILL);
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    ReadAvailable(0);
    ReadAvailable(1);
    Reap(reason);
}

void LToolProcess::Terminate() { EndRun(LToolEnd::Cancelled); }

int LToolProcess::Pump(LWaitable& waitable, int timeoutMs) {
    if (!IsRunning()) return 1;
    std::int64_t now = LMonotonicMs();
    if (deadline_ >= 0 && now >= deadline_) {
        EndRun(LToolEnd::TimedOut);
        return 1;
    }
    CheckExited();
    if (exited_ && fds_[0] < 0 && fds_[1] < 0) {
        Reap(LToolEnd::Running);
        return 1;
    }
    std::int64_t wait = timeoutMs < 0 ? INT32_MAX : timeoutMs;
    if (deadline_ >= 0) wait = std::min(wait, deadline_ - now);
    if (exited_) {
        // The tool has ended but something it started still holds its output
        // open. What the tool wrote is already in the pipe and is still read;
        // after a while the rest of its group is ended, and output held open
        // by a process outside the group is given up.
        std::int64_t sinceExit = now - exitedAt_;
        if (sinceExit >= kOrphanOutputMs && !groupKilled_) {
            kill(-pid_, SIGKILL);
            groupKilled_ = true;
        }
        if (sinceExit >= 2 * kOrphanOutputMs) {
            ReadAvailable(0);
            ReadAvailable(1);
            for (int stream = 0; stream < 2; ++stream) {
                if (fds_[stream] < 0) continue;
                if (fds_[stream] == inputFd_) inputFd_ = -1;
                CloseFd(fds_[stream]);
                splitters_[stream].Finish([&](std::string_view line) {
                    if (sink_) sink_->OnToolLine(stream == 0 ? LToolStream::Output : LToolStream::Error, line);
                });
            }
            Reap(LToolEnd::Running);
            return 1;
        }
        wait = std::min<std::int64_t>(wait, (groupKilled_ ? 2 * kOrphanOutputMs : kOrphanOutputMs) - sinceExit);
    }
    WritePendingAnswer();
    if (!pendingAnswer_.empty()) wait = std::min<std::int64_t>(wait, kAnswerPollMs);
    LPollSet set;
    for (int fd : fds_) {
        if (fd >= 0) set.Add(fd, POLLIN);
    }
    bool watchingExit = false;
    if (!exited_ && pidfd_ >= 0) {
        set.Add(pidfd_, POLLIN);
        watchingExit = true;
    }
    // Without a pidfd the end of a tool whose output is closed is noticed by
    // checking again after short waits.
    if (!exited_ && !watchingExit) wait = std::min<std::int64_t>(wait, 50);
    int waitMs = static_cast<int>(std::max<std::int64_t>(wait, 0));
    int answer = set.count > 0 ? waitable.WaitForStopOrFds(&set, waitMs) : waitable.WaitForStop(waitMs);
    if (answer == 1) {
        EndRun(LToolEnd::Cancelled);
        return 1;
    }
    ReadAvailable(0);
    ReadAvailable(1);
    CheckExited();
    if (exited_ && fds_[0] < 0 && fds_[1] < 0) {
        Reap(LToolEnd::Running);
        return 1;
    }
    if (deadline_ >= 0 && LMonotonicMs() >= deadline_) {
        EndRun(LToolEnd::TimedOut);
        return 1;
    }
    return 0;
}

const LToolResult& LToolProcess::Wait(LWaitable& waitable) {
    while (Pump(waitable, -1) == 0) {
    }
    return result_;
}

LToolResult LRunTool(const LToolCommand& command, LWaitable& waitable, LToolOutputSink* sink) {
    LToolProcess process;
    process.SetOutputSink(sink);
    if (process.Start(command)) process.Wait(waitable);
    return process.Result();
}
