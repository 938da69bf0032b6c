/*
 * Starts a worker as a child process, feeds its input and turns the messages in its output into
 * calls on a progress sink. Start comes first, WriteInput and CloseInput may follow, and Run then
 * loops until the process ends. Each pass relays new output, checks for a failed stream or a
 * cancel, and pumps the pipes for a short while. The pump sees the sink through LCancelNoter, so a
 * cancel reaches Run as a flag and the worker can be asked to stop before it is terminated. Run
 * fills outcome_ last, once all output has gone through the reader.
 */
#include "foundation/worker/LWorkerProcess.h"

#include "foundation/files/LBundle.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/worker/LWorkerChannel.h"

namespace {

// How long one pass waits for the worker before looking at the sink again.
constexpr int kPassMs = 200;

// The sink as the tool runner sees it while the worker runs: a cancel does
// not end the tool (the runner would kill it) but is noted, so that the
// worker can be asked to stop first. Once noted, waits no longer look at the
// sink.
class LCancelNoter final : public LSilentWaitable {
public:
    explicit LCancelNoter(LWaitable& sink) : sink_(sink) {}

    bool cancelled = false;

    bool IsSignalled() override {
        // The flag latches: after the first cancel the sink is not asked again, and the answer
        // stays false so that the runner keeps the process going.
        if (!cancelled && sink_.IsSignalled()) cancelled = true;
        return false;
    }
    int WaitForStop(int timeoutMs) override {
        if (cancelled) return plain_.WaitForStop(timeoutMs);
        if (sink_.WaitForStop(timeoutMs) == 1) cancelled = true;
        // A stop is answered with 0 like the other results of this wait; the caller learns of it
        // through the flag alone.
        return 0;
    }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        if (cancelled) return plain_.WaitForStopOrSignal(signal, timeoutMs);
        int answer = sink_.WaitForStopOrSignal(signal, timeoutMs);
        if (answer != 1) return answer;
        cancelled = true;
        // Answers other than 1 pass through unchanged. A stop becomes 2, so that the runner does
        // not take it for a cancel.
        return 2;
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override {
        if (cancelled) return plain_.WaitForStopOrFds(set, timeoutMs);
        int answer = sink_.WaitForStopOrFds(set, timeoutMs);
        if (answer != 1) return answer;
        cancelled = true;
        return 2;
    }

private:
    LWaitable& sink_;
    // Takes over the waiting after a cancel. A sink that stays signalled would end each wait at
    // once and make the pump loop spin through the grace time.
    LWaitHandler plain_;
};

}  // namespace

bool LWorkerProcess::Start(const char* taskName, const char* program) {
    LShortString self;
    if (!program) {
        if (!LGetExecutablePath(self)) {
            outcome_.process.end = LToolEnd::FailedToStart;
            outcome_.process.error = ENOENT;
            return false;
        }
        program = self.c_str();
    }
    // LRunWorkerModeIfAsked in the child expects exactly this order: "-exe" first, then the task
    // name.
    LToolCommand command{program, "-exe", taskName ? taskName : ""};
    command.stdinMode = LStdinMode::Pipe;
    const bool started = process_.Start(command);
    // Copied on failure too, so that Outcome() can tell why the start failed.
    outcome_.process = process_.Result();
    return started;
}

bool LWorkerProcess::WriteInput(std::string_view data, LWaitable& waitable) {
    return process_.WriteInput(data, waitable);
}

void LWorkerProcess::CloseInput() { process_.CloseInput(); }

void LWorkerProcess::ReadMessages(LWaitable& sink) {
    const std::string& output = process_.Result().output;
    // consumed_ is an offset into the output collected so far. With 100 bytes consumed and 140
    // present, bytes 100 to 139 are fed, and a message cut at the end waits in the reader for its
    // rest.
    if (consumed_ >= output.size()) return;
    std::string_view fresh(output.data() + consumed_, output.size() - consumed_);
    consumed_ = output.size();
    reader_.Feed(fresh, [&](const LWorkerMessage& message) {
        switch (message.type) {
            case kLWorkerError:
                sink.ReportError(message.text.c_str());
                break;
            case kLWorkerStatusLine0:
            case kLWorkerStatusLine1:
            case kLWorkerStatusLine2:
                // The line index is the distance from kLWorkerStatusLine0, so the three status
                // codes must stay consecutive.
                sink.SetStatusText(message.text.c_str(), message.type - kLWorkerStatusLine0);
                break;
            case kLWorkerProgress:
                sink.SetProgress(message.fraction);
                break;
            case kLWorkerIndeterminate:
                sink.SetIndeterminate();
                break;
            case kLWorkerDeterminate:
                sink.SetDeterminate();
                break;
            default:  // heartbeats only say that the worker is alive
                break;
        }
    });
}

const LWorkerOutcome& LWorkerProcess::Run(LWaitable& sink) {
    LCancelNoter waitable(sink);
    bool stopSent = false;
    std::int64_t giveUpAt = 0;
    while (process_.IsRunning()) {
        ReadMessages(sink);
        if (reader_.Failed()) {
            process_.Terminate();
            break;
        }
        // stopSent keeps this to a single request; later passes only watch the deadline.
        if (waitable.cancelled && !stopSent) {
            stopSent = true;
            // The write waits through a fresh handler, because the cancelled sink would cut short
            // the very write that asks for the stop.
            LWaitHandler nobody;
            const char stop = 0;
            process_.WriteInput(std::string_view(&stop, 1), nobody);
            process_.CloseInput();
            giveUpAt = LMonotonicMs() + stopGraceMs;
        }
        // Looked at once per pass, so the worker may outlive its grace by about one kPassMs.
        if (stopSent && LMonotonicMs() >= giveUpAt) {
            process_.Terminate();
            break;
        }
        process_.Pump(waitable, kPassMs);
    }
    // The last pump may have brought output after the loop's own read. It must be fed before
    // Finish, or a complete final message would count as cut off.
    ReadMessages(sink);
    reader_.Finish();
    outcome_.process = process_.Result();
    outcome_.cancelled = waitable.cancelled;
    outcome_.problem = reader_.Problem();
    outcome_.hasResult = reader_.HasResult();
    outcome_.resultType = reader_.ResultType();
    outcome_.resultData = reader_.ResultData();
    return outcome_;
}
