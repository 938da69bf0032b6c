/*
 * Turns three stop signals into a state that work can poll or wait on. The handler records the
 * first signal in theSignal and writes a byte to the pipe in theState; IsSignalled reads the
 * number, while the waits watch the pipe. One LInterruptSignals may live at a time, since theState
 * is a single pointer that the constructor sets and the destructor clears.
 */
#include "foundation/threads/LInterruptSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <utility>
#include <unistd.h>

#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LSignalObject.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Keeps its value when the LInterruptSignals goes, so the caller can still ask afterwards what
// interrupted the work.
std::atomic<int> theSignal{0};
std::atomic<int> theStopWriteFd{-1};

void OnStopSignal(int signal) {
    int none = 0;
    // Succeeds just while the value is 0: SIGINT followed by SIGTERM leaves SIGINT.
    theSignal.compare_exchange_strong(none, signal);
    const int fd = theStopWriteFd.load();
    if (fd >= 0) {
        const char one = 1;
        // A full pipe is set already.
        [[maybe_unused]] const auto written = write(fd, &one, 1);
    }
}

// Stopped once a signal came; the waits see the pipe the handler writes to.
class InterruptWaitable final : public LSilentWaitable {
public:
    explicit InterruptWaitable(const LSignalObject& stop) : stop_(stop) {}
    bool IsSignalled() override { return theSignal.load(std::memory_order_relaxed) != 0; }
    int WaitForStop(int timeoutMs) override { return LWaitForStopFd(stop_.ReadFd(), timeoutMs) ? 1 : 0; }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        return LWaitForStopFdOrSignal(stop_.ReadFd(), signal, timeoutMs);
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override {
        return LWaitForStopFdOrFds(stop_.ReadFd(), set, timeoutMs);
    }
    // Nobody watches a progress window: what it would show as an error
    // goes to standard error, and is kept for TakeTold.
    void ReportError(const char* text) override {
        if (text == nullptr || text[0] == 0) return;
        std::fprintf(stderr, "%s\n", text);
        const std::lock_guard<std::mutex> lock(toldLock_);
        told_.emplace_back(text);
    }

    std::vector<std::string> TakeTold() {
        const std::lock_guard<std::mutex> lock(toldLock_);
        // Leaves told_ empty, so an error is handed out once.
        return std::exchange(told_, {});
    }

private:
    const LSignalObject& stop_;
    std::mutex toldLock_;
    std::vector<std::string> told_;
};

struct State {
    LSignalObject stop;
    InterruptWaitable waitable{stop};
    // Same order as kStopSignals, so that each signal gets its own old handler back.
    struct sigaction previous[3] = {};
};

State* theState = nullptr;

}  // namespace

LInterruptSignals::LInterruptSignals() {
    theState = new State;
    // Published before the handlers go in, so the first signal already finds a pipe to write to.
    theStopWriteFd.store(theState->stop.filedes[1]);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: every wait of the work polls the pipe.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &theState->previous[i]);
}

LInterruptSignals::~LInterruptSignals() {
    // The old handlers return and the descriptor is withdrawn before the state with the pipe is
    // deleted.
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &theState->previous[i], nullptr);
    theStopWriteFd.store(-1);
    delete theState;
    theState = nullptr;
}

LWaitable& LInterruptSignals::Waitable() { return theState->waitable; }

std::vector<std::string> LTakeToldErrors() {
    return theState != nullptr ? theState->waitable.TakeTold() : std::vector<std::string>();
}

int LInterruptSignalReceived() { return theSignal.load(); }

const char* LInterruptSignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        break;
    }
    // Shared by the calls: 10 gives "signal 10", which stands until the next unnamed signal
    // overwrites it.
    static char text[16];
    std::snprintf(text, sizeof text, "signal %d", signal);
    return text;
}
