#pragma once
// LWorkerChannel: the progress interface of a worker process ("-exe").
//
// What a task would show in a progress dialog, and its result, go to the
// parent as framed messages on the worker's standard output; the parent
// stops the task by writing to, or closing, the worker's standard input.
// Multi-byte numbers are in this machine's byte order, without padding:
//
//   0x80            ReportError            u16 length n, n bytes of text
//   0x81 0x82 0x83  SetStatusText line 0-2 u16 length n, n bytes of text
//   0x10            SetProgress            8-byte IEEE 754 double
//   0x11            SetIndeterminate       -
//   0x12            SetDeterminate         -
//   0x13            heartbeat              -
//   0x01            SendResult kind 0      the result data (no length field)
//   0x02            SendResult kind 1      -
//   0x00            SendResult other kinds the result data (no length field)
//
// Texts longer than 65,535 bytes are cut to at most that, never inside a
// UTF-8 sequence. A result ends the task's output: its data runs to the end
// of the stream.
//
// Stop: IsSignalled first sends a heartbeat when a second or more has passed
// since the last one (the first call always sends one), then answers whether
// standard input is readable now, or at its end: once the task has read the
// input it expects, any further input, and the parent closing its end or
// going away, means stop. Waits look at stop at least every 300 ms.
//
// Writes never raise SIGPIPE; write errors are ignored (a parent that has
// gone away shows as stop at the next IsSignalled). Single-threaded.

#include <cstddef>
#include <cstdint>

#include "foundation/threads/LWaitable.h"

// Message types.
enum : unsigned char {
    kLWorkerResultFailure = 0x00,
    kLWorkerResultSuccess = 0x01,
    kLWorkerResultKind1 = 0x02,
    kLWorkerProgress = 0x10,
    kLWorkerIndeterminate = 0x11,
    kLWorkerDeterminate = 0x12,
    kLWorkerHeartbeat = 0x13,
    kLWorkerError = 0x80,
    kLWorkerStatusLine0 = 0x81,
    kLWorkerStatusLine1 = 0x82,
    kLWorkerStatusLine2 = 0x83,
};

inline constexpr std::size_t kLWorkerMaxTextLength = 65535;

// The channel's clock and sleep; tests replace them to check the timing
// without waiting.
class LWorkerClock {
public:
    virtual ~LWorkerClock() = default;
    // Milliseconds of a clock that never jumps, modulo 2^32.
    virtual std::uint32_t NowMs();
    // Sleeps the whole time, resumed after interruptions.
    virtual void SleepMs(int ms);
};

class LWorkerChannel final : public LWaitable {
public:
    // Messages go to outputFd, input comes from inputFd; both stay open
    // (the worker's standard output and input). The clock defaults to the
    // real one.
    LWorkerChannel(int outputFd, int inputFd, LWorkerClock* clock = nullptr);

    bool IsSignalled() override;
    // -1 waits without limit.
    int WaitForStop(int timeoutMs) override;
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override;
    // Polls only the caller's entries; an empty set is not polled, so the
    // answer is then 1 or, at once, 2.
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override;

    void ReportError(const char* text) override;
    // Lines 0-2; other lines send nothing.
    void SetStatusText(const char* text, int line) override;
    // Sent at most every 250 ms; a fraction of 1.0 or more is always sent.
    void SetProgress(double fraction) override;
    void SetIndeterminate() override;
    void SetDeterminate() override;

    // Reads exactly size bytes of input; false when the input ended first.
    bool ReadInput(void* buffer, std::size_t size);
    // The task's result: kind 0 success, 1 the kind without data, any other
    // failure (see the table).
    void SendResult(int kind, const void* data, std::size_t length);

private:
    void SendText(unsigned char type, const char* text);
    void Send(const void* data, std::size_t length);
    // Polls standard input beside the caller's entries (or alone).
    bool InputReady();

    int output_;
    int input_;
    LWorkerClock* clock_;
    std::uint32_t lastHeartbeat_ = 0;
    std::uint32_t nextProgress_ = 0;
    bool heartbeatSent_ = false;
    bool progressSent_ = false;
};
