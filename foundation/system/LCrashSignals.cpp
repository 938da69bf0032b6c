#include "foundation/system/LCrashSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/threads/LThreadTags.h"

extern char** environ;

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// How long the crashed process waits for its crash handler before it ends.
constexpr int kHandlerWaitMs = 15000;
constexpr int kHandlerPollMs = 20;

// Everything the handler touches is made before any crash.
char theExecutable[4096];
char theArgument[64];
char* theArgv[3];
alignas(16) char theSignalStack[256 * 1024];
LCrashRecord theRecord;
volatile sig_atomic_t theHandling = 0;
bool theInstalled = false;

void RestoreDefaults() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

void WriteAll(int fd, const void* bytes, std::size_t length) {
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t n = write(fd, p, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
}

void StartHandlerAndWait() {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    // _Fork: fork without the atfork handlers, which may take locks the
    // crashed thread holds.
    const pid_t child = _Fork();
    if (child == 0) {
        if (dup2(pipeFds[0], 0) < 0) _exit(127);
        // The running executable itself, even when its file was replaced
        // (an update) since the start.
        execve("/proc/self/exe", theArgv, environ);
        _exit(127);
    }
    close(pipeFds[0]);
    if (child < 0) {
        close(pipeFds[1]);
        return;
    }
    WriteAll(pipeFds[1], &theRecord, sizeof theRecord);
    close(pipeFds[1]);
    const struct timespec pause = {0, kHandlerPollMs * 1000000L};
    for (int waited = 0; waited < kHandlerWaitMs; waited += kHandlerPollMs) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) return;
        nanosleep(&pause, nullptr);
    }
}

void OnCrashSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (theHandling) {
        // A crash inside the handler: end at once.
        RestoreDefaults();
        raise(signal);
        return;
    }
    theHandling = 1;
    theRecord.magic = kLCrashRecordMagic;
    theRecord.pid = static_cast<std::int32_t>(getpid());
    theRecord.thread = static_cast<std::int32_t>(syscall(SYS_gettid));
    theRecord.signal = signal;
    theRecord.code = info ? info->si_code : 0;
    theRecord.faultAddress = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    theRecord.seconds = now.tv_sec;
    theRecord.milliseconds = static_cast<std::int32_t>(now.tv_nsec / 1000000);
    void* frames[kLCrashFrameCapacity];
    // backtrace() was called once at installation, so its library is loaded
    // and it allocates nothing here.
    const int count = backtrace(frames, kLCrashFrameCapacity);
    theRecord.frameCount = count < 0 ? 0 : count;
    for (int i = 0; i < theRecord.frameCount; ++i) theRecord.frames[i] = reinterpret_cast<std::uint64_t>(frames[i]);
    theRecord.tagCount = static_cast<std::int32_t>(LSnapshotThreadTags(theRecord.tags, kLCrashTagCapacity));
    StartHandlerAndWait();
    RestoreDefaults();
    errno = savedErrno;
    raise(signal);
}

}  // namespace

bool LInstallCrashSignalHandler(const char* handlerArgument) {
    if (!handlerArgument || std::strlen(handlerArgument) >= sizeof theArgument) return false;
    const ssize_t length = readlink("/proc/self/exe", theExecutable, sizeof theExecutable - 1);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof theExecutable - 1) return false;
    theExecutable[length] = '\0';
    std::strcpy(theArgument, handlerArgument);
    theArgv[0] = theExecutable;
    theArgv[1] = theArgument;
    theArgv[2] = nullptr;

    void* warmUp[1];
    backtrace(warmUp, 1);

    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = theSignalStack;
    stack.ss_size = sizeof theSignalStack;
    if (sigaltstack(&stack, nullptr) != 0) return false;

    // The fatal signals are this system's exception port: a kernel exception
    // arrives here as a signal on the alternate stack, not as an exception
    // message, so there are no exception-raise, raise-with-state or
    // raise-with-state-and-identity requests to answer and no answer
    // routines for them; the handler below does what the raise answer
    // does (start the crash handler process, then let the process end as
    // the system decides).
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
    theInstalled = true;
    return true;
}

void LRemoveCrashSignalHandler() {
    if (!theInstalled) return;
    RestoreDefaults();
    theInstalled = false;
}

bool LReadCrashRecord(int fd, LCrashRecord& record) {
    std::memset(&record, 0, sizeof record);
    char* p = reinterpret_cast<char*>(&record);
    std::size_t got = 0;
    while (got < sizeof record) {
        const ssize_t n = read(fd, p + got, sizeof record - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got != sizeof record || record.magic != kLCrashRecordMagic) return false;
    if (record.frameCount < 0 || record.frameCount > kLCrashFrameCapacity) record.frameCount = 0;
    if (record.tagCount < 0 || record.tagCount > kLCrashTagCapacity) record.tagCount = 0;
    for (int i = 0; i < record.tagCount; ++i) record.tags[i].tag[sizeof record.tags[i].tag - 1] = '\0';
    return true;
}

const char* LCrashSignalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}
