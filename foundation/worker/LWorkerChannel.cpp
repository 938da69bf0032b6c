/*
 * Carries a task's progress and result to the parent process as byte frames, and treats input
 * waiting on the other descriptor as the order to stop. The wait methods share one pattern: they
 * cut the time into steps of at most 300 ms and call IsSignalled before each, which also keeps the
 * heartbeat going. Outgoing messages pass through Send, which blocks until the bytes are written
 * or the write fails. A task must read its expected input with ReadInput before it first asks for
 * stop, since unread bytes count as one.
 */
#include "foundation/worker/LWorkerChannel.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

#include "foundation/text/LUtf.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LSignalObject.h"

namespace {

constexpr std::uint32_t kHeartbeatMs = 1000;
constexpr std::uint32_t kProgressMs = 250;
constexpr int kStepMs = 300;

// Input that is readable, at its end, or gone all mean stop.
constexpr short kInputStop = POLLIN | POLLHUP | POLLERR | POLLNVAL;

// Writes everything, with SIGPIPE blocked on this thread (one raised by these
// writes is taken back); errors end the write silently.
void WriteQuietly(int fd, const unsigned char* data, std::size_t length) {
    sigset_t pipeSignal, old, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    sigpending(&pending);
    // A SIGPIPE that was pending before the writes belongs to someone else. Standard signals do
    // not queue, so afterwards the two could not be told apart.
    const bool wasPending = sigismember(&pending, SIGPIPE);
    bool broken = false;
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n > 0) {
            data += n;
            length -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // A full non-blocking pipe is waited for without a time limit, so a parent that stops
            // reading holds the task here.
            pollfd entry{fd, POLLOUT, 0};
            LPollRetrying(&entry, 1, -1);
        } else {
            broken = n < 0 && errno == EPIPE;
            break;
        }
    }
    // The signal must be consumed while it is still blocked; restoring the old mask first would
    // deliver it. The zero time-out keeps this from waiting when none is pending.
    if (broken && !wasPending) {
        timespec zero{};
        while (sigtimedwait(&pipeSignal, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

LWorkerClock& RealClock() {
    static LWorkerClock clock;
    return clock;
}

}  // namespace

std::uint32_t LWorkerClock::NowMs() { return static_cast<std::uint32_t>(LMonotonicMs()); }

// 1500 ms becomes 1 s and 500,000,000 ns. nanosleep stores the unslept rest in left, so an
// interrupted sleep goes on instead of starting over.
void LWorkerClock::SleepMs(int ms) {
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Only the pointer to the clock is kept, so a clock passed in must outlive the channel.
LWorkerChannel::LWorkerChannel(int outputFd, int inputFd, LWorkerClock* clock)
    : output_(outputFd), input_(inputFd), clock_(clock ? clock : &RealClock()) {}

void LWorkerChannel::Send(const void* data, std::size_t length) {
    WriteQuietly(output_, static_cast<const unsigned char*>(data), length);
}

// A null text is sent as an empty one. The length is cut first because it must fit the 16-bit
// field: "abc" makes a frame of 3 + 3 bytes.
void LWorkerChannel::SendText(unsigned char type, const char* text) {
    if (!text) text = "";
    const std::size_t length = Utf8CutLength(text, std::strlen(text), kLWorkerMaxTextLength);
    const std::uint16_t size = static_cast<std::uint16_t>(length);
    std::vector<unsigned char> frame(3 + length);
    frame[0] = type;
    std::memcpy(&frame[1], &size, 2);
    std::memcpy(&frame[3], text, length);
    Send(frame.data(), frame.size());
}

// Polls with a zero time-out and reads nothing, so a stop stays visible to each later call.
bool LWorkerChannel::InputReady() {
    pollfd entry{input_, POLLIN, 0};
    return LPollRetrying(&entry, 1, 0) > 0 && (entry.revents & kInputStop);
}

bool LWorkerChannel::IsSignalled() {
    const std::uint32_t now = clock_->NowMs();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x000002E8 it
    // is 1000, and a beat is due.
    if (!heartbeatSent_ || static_cast<std::uint32_t>(now - lastHeartbeat_) >= kHeartbeatMs) {
        const unsigned char beat = kLWorkerHeartbeat;
        Send(&beat, 1);
        lastHeartbeat_ = now;
        heartbeatSent_ = true;
    }
    return InputReady();
}

// 700 ms is slept as 300, 300 and 100. A time-out of 0 still checks for stop once, and a negative
// one repeats full steps until stop comes.
int LWorkerChannel::WaitForStop(int timeoutMs) {
    std::int64_t remaining = timeoutMs;
    for (;;) {
        if (IsSignalled()) return 1;
        const int step = timeoutMs < 0 ? kStepMs : static_cast<int>(std::min<std::int64_t>(remaining, kStepMs));
        clock_->SleepMs(step);
        if (timeoutMs >= 0) {
            if (remaining <= kStepMs) return 0;
            remaining -= step;
        }
    }
}

int LWorkerChannel::WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) {
    std::int64_t remaining = timeoutMs;
    for (;;) {
        if (IsSignalled()) return 1;
        const int step = timeoutMs < 0 ? kStepMs : static_cast<int>(std::min<std::int64_t>(remaining, kStepMs));
        // The input is polled too, so that a stop ends the wait at once.
        pollfd entries[2] = {{signal.ReadFd(), POLLIN, 0}, {input_, POLLIN, 0}};
        // When the signal and the input become ready in the same poll, the signal wins.
        if (LPollRetrying(entries, 2, step) > 0 && (entries[0].revents & POLLIN)) return 0;
        if (timeoutMs >= 0) {
            if (remaining <= kStepMs) return 2;
            remaining -= step;
        }
    }
}

int LWorkerChannel::WaitForStopOrFds(LPollSet* set, int timeoutMs) {
    if (!set || set->count == 0) return IsSignalled() ? 1 : 2;
    // The cap is written back, so the caller's set also shows the reduced count.
    if (set->count > LPollSet::kCapacity) set->count = LPollSet::kCapacity;
    std::int64_t remaining = timeoutMs;
    for (;;) {
        if (IsSignalled()) return 1;
        const int step = timeoutMs < 0 ? kStepMs : static_cast<int>(std::min<std::int64_t>(remaining, kStepMs));
        // Error and hang-up events count as ready too; the caller finds in revents which entry it
        // was.
        if (LPollRetrying(set->entries, static_cast<nfds_t>(set->count), step) > 0) return 0;
        if (timeoutMs >= 0) {
            if (remaining <= kStepMs) return 2;
            remaining -= step;
        }
    }
}

void LWorkerChannel::ReportError(const char* text) { SendText(kLWorkerError, text); }

void LWorkerChannel::SetStatusText(const char* text, int line) {
    // The three status types are consecutive, so the line is simply added to the first; the check
    // keeps the sum inside them.
    if (line < 0 || line > 2) return;
    SendText(static_cast<unsigned char>(kLWorkerStatusLine0 + line), text);
}

// After a frame sent at 1000 ms, fractions below 1.0 are dropped until 1250 ms. Dropped values are
// not kept for later, which is why the final 1.0 has to bypass the limit.
void LWorkerChannel::SetProgress(double fraction) {
    const std::uint32_t now = clock_->NowMs();
    // A signed difference: the 32-bit clock may wrap between two calls.
    if (fraction < 1.0 && progressSent_ && static_cast<std::int32_t>(now - nextProgress_) < 0) return;
    unsigned char frame[9];
    frame[0] = kLWorkerProgress;
    std::memcpy(&frame[1], &fraction, sizeof fraction);
    Send(frame, sizeof frame);
    nextProgress_ = now + kProgressMs;
    progressSent_ = true;
}

void LWorkerChannel::SetIndeterminate() {
    const unsigned char type = kLWorkerIndeterminate;
    Send(&type, 1);
}

void LWorkerChannel::SetDeterminate() {
    const unsigned char type = kLWorkerDeterminate;
    Send(&type, 1);
}

bool LWorkerChannel::ReadInput(void* buffer, std::size_t size) {
    // Straight from the descriptor, never through a buffered stream: input
    // beyond what the task asked for must stay where IsSignalled sees it.
    unsigned char* at = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        ssize_t n = read(input_, at, size);
        if (n > 0) {
            at += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            // This wait has no time limit, and no heartbeat is sent during it.
            pollfd entry{input_, POLLIN, 0};
            LPollRetrying(&entry, 1, -1);
        } else {
            // The input ended or failed; bytes read so far are already consumed and remain in the
            // buffer.
            return false;
        }
    }
    return true;
}

void LWorkerChannel::SendResult(int kind, const void* data, std::size_t length) {
    std::vector<unsigned char> frame(1);
    if (kind == 0) {
        frame[0] = kLWorkerResultSuccess;
    } else if (kind == 1) {
        frame[0] = kLWorkerResultKind1;
        // This kind has no data in the protocol, so whatever the caller passed is dropped.
        length = 0;
    } else {
        frame[0] = kLWorkerResultFailure;
    }
    if (data && length > 0) frame.insert(frame.end(), static_cast<const unsigned char*>(data),
                                         static_cast<const unsigned char*>(data) + length);
    Send(frame.data(), frame.size());
}
