// tessary_probe: a small program of the tests' own that stands in for the
// program where a test needs a second process of it.
//
//   tessary_probe -exe TASK         a worker process: the program's own tasks
//                                   and the probe tasks below
//   tessary_probe ARGUMENTS...      a later start of the program: hands its
//                                   arguments to the instance listening on
//                                   the channel of TESSARY_PROBE_CHANNEL
//                                   (default the application's)
//   tessary_probe -raw PATH ARGS... sends the argument record over the
//                                   socket at PATH without checking who
//                                   listens (a stranger's connection)
//   tessary_probe -running-lock     takes the running lock, tells its state
//                                   on standard output and holds the lock
//                                   until its input ends
//
// Exit status of a later start: 0 sent, 3 nobody listens, 4 refused, 5 failed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/ipc/LArgumentRecord.h"
#include "foundation/ipc/LArgumentSender.h"
#include "foundation/ipc/LIpcSocket.h"
#include "foundation/startup/LRunningLock.h"
#include "foundation/startup/LStartupSingletons.h"
#include "foundation/system/LProgramEnvironment.h"
#include "foundation/worker/LWorkerChannel.h"
#include "foundation/worker/LWorkerTask.h"

namespace {

// Reports on every line of the message table, then succeeds.
class ReportTask final : public LWorkerTask {
public:
    using LWorkerTask::LWorkerTask;
    int Run(LWorkerChannel& channel) override {
        channel.SetStatusText("heading", 0);
        channel.SetStatusText("detail", 1);
        channel.SetStatusText("third", 2);
        channel.SetStatusText("never", 3);
        channel.SetStatusText(std::string(70000, 'x').c_str(), 1);
        channel.SetIndeterminate();
        channel.SetDeterminate();
        channel.SetProgress(0.5);
        channel.SetProgress(1.0);
        channel.ReportError("a problem");
        channel.SendResult(0, "done", 4);
        return 0;
    }
};

// Works until it is told to stop; answers 1 then.
class UntilStoppedTask final : public LWorkerTask {
public:
    using LWorkerTask::LWorkerTask;
    int Run(LWorkerChannel& channel) override {
        channel.SetStatusText("Counting", 0);
        for (int step = 0;; ++step) {
            if (channel.WaitForStop(50) == 1) return 1;
            channel.SetProgress(step / 1000.0);
        }
    }
};

// Never looks at its input.
class DeafTask final : public LWorkerTask {
public:
    using LWorkerTask::LWorkerTask;
    int Run(LWorkerChannel& channel) override {
        channel.SetStatusText("Not listening", 0);
        for (;;) pause();
    }
};

// Writes the start of a status message, not all of it, and ends.
class CutFrameTask final : public LWorkerTask {
public:
    using LWorkerTask::LWorkerTask;
    int Run(LWorkerChannel&) override {
        const unsigned char frame[] = {0x81, 100, 0, 'a', 'b', 'c'};
        return write(STDOUT_FILENO, frame, sizeof frame) == sizeof frame ? 0 : 9;
    }
};

// Writes a type byte that is not in the table, then waits to be stopped.
class UnknownTypeTask final : public LWorkerTask {
public:
    using LWorkerTask::LWorkerTask;
    int Run(LWorkerChannel& channel) override {
        const unsigned char type = 0x55;
        if (write(STDOUT_FILENO, &type, 1) != 1) return 9;
        return channel.WaitForStop(-1);
    }
};

LWorkerTaskRegistration<ReportTask> reportTask("ProbeReport");
LWorkerTaskRegistration<UntilStoppedTask> untilStoppedTask("ProbeUntilStopped");
LWorkerTaskRegistration<DeafTask> deafTask("ProbeDeaf");
LWorkerTaskRegistration<CutFrameTask> cutFrameTask("ProbeCutFrame");
LWorkerTaskRegistration<UnknownTypeTask> unknownTypeTask("ProbeUnknownType");

int ExitFor(LHandOffResult result, const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
    switch (result) {
        case LHandOffResult::Sent: return 0;
        case LHandOffResult::NoInstance: return 3;
        case LHandOffResult::Refused: return 4;
        case LHandOffResult::Failed: return 5;
    }
    return 5;
}

int SendRaw(const char* path, const std::vector<std::string>& arguments) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!LSocketAddress(path, &address, &length)) return 5;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) return 3;
    std::vector<unsigned char> record;
    std::string problem;
    if (!LEncodeArgumentRecord(arguments, &record, &problem)) return 4;
    bool sent = send(fd, record.data(), record.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(record.size());
    close(fd);
    return sent ? 0 : 5;
}

int HoldRunningLock() {
    bool leftBehind = false;
    const LLockFileState state = LGetRunningLock().Acquire(&leftBehind);
    const char* word = state == LLockFileState::Held ? (leftBehind ? "held-left-behind" : "held")
                       : state == LLockFileState::HeldByOther ? "held-by-other" : "failed";
    std::printf("%s\n", word);
    std::fflush(stdout);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    LCreateStartupSingletons();
    int status = 0;
    if (LRunWorkerModeIfAsked(argc, argv, &status)) return status;
    LFilterProgramArguments(argc, argv);
    std::vector<std::string> arguments(LProgramArguments(), LProgramArguments() + LProgramArgumentCount());
    if (arguments.size() >= 2 && arguments[1] == "-running-lock") return HoldRunningLock();
    if (arguments.size() >= 3 && arguments[1] == "-raw") {
        std::vector<std::string> record{arguments[0]};
        record.insert(record.end(), arguments.begin() + 3, arguments.end());
        return SendRaw(arguments[2].c_str(), record);
    }
    const char* channel = std::getenv("TESSARY_PROBE_CHANNEL");
    std::string problem;
    LHandOffResult result =
        LSendArgumentsToRunningInstance(channel && *channel ? channel : kLApplicationChannel, arguments, &problem);
    return ExitFor(result, problem);
}
