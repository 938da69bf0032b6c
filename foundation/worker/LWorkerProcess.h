#pragma once
// LWorkerProcess: the parent's side of a worker process.
//
// Start runs a program (this program's own executable unless another is
// given) with "-exe <task name>" through the tool runner, with a pipe on its
// standard input. Run then reads the worker's messages (LWorkerMessageReader)
// and relays errors, status lines and progress to the caller's progress
// sink until the worker ends.
//
// When the sink cancels, the worker is asked to stop the way it listens for
// it: one byte on its input, then its input closed. It gets a grace of
// kLWorkerStopGraceMs to end by itself; after that, and at once when its
// messages cannot be read (a message of unknown type), it is ended and
// reaped like any tool. A stream that ends inside a message is a failure
// with a clear problem text.

#include <string>
#include <string_view>

#include "foundation/process/LToolProcess.h"
#include "foundation/worker/LWorkerMessageReader.h"

inline constexpr int kLWorkerStopGraceMs = 5000;

struct LWorkerOutcome {
    // How the process ended (Exited with its exit code, Cancelled when it was
    // ended after a cancel, ...), as the tool runner reports it.
    LToolResult process;
    bool cancelled = false;   // the sink cancelled (the worker may still have ended by itself)
    bool hasResult = false;
    unsigned char resultType = 0;  // 0x01 success, 0x02, 0x00 failure
    std::string resultData;
    std::string problem;      // why the messages could not be read; empty when they could
};

class LWorkerProcess {
public:
    // False when the worker could not start (Outcome().process says why).
    bool Start(const char* taskName, const char* program = nullptr);

    // Writes input for the task, waiting through the waitable while the pipe
    // is full. False when the worker no longer reads it.
    bool WriteInput(std::string_view data, LWaitable& waitable);
    void CloseInput();

    // Relays the worker's messages to the sink until it has ended.
    const LWorkerOutcome& Run(LWaitable& sink);

    const LWorkerOutcome& Outcome() const { return outcome_; }

    // How long a worker that was asked to stop may take to end by itself.
    int stopGraceMs = kLWorkerStopGraceMs;

private:
    // Hands the output read since the last call to the reader.
    void ReadMessages(LWaitable& sink);

    LToolProcess process_;
    LWorkerMessageReader reader_;
    std::size_t consumed_ = 0;
    LWorkerOutcome outcome_;
};
