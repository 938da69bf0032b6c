#pragma once
// Running a command on a background thread and waiting for it through a
// caller's LWaitable.
//
// RunShellCommandDetached(waitable, command, timeoutMs, exitCode):
//   - timeout 0: the command is started and left to run; answers Done once
//     it runs, Failed when it could not start, and leaves the exit code -1.
//     The job reaps it and frees itself.
//   - otherwise it waits through waitable->WaitForStopOrSignal on the job's
//     done signal: stop gives Cancelled and time-out gives Failed, and in both
//     cases the command is ended (SIGTERM, then SIGKILL) and reaped by the
//     job; when the job is done the answer is Done when the command ran,
//     Failed when it could not, and the exit code is the command's exit
//     status (-1 when it did not exit by itself).
//   - Failed at once when the thread cannot be created.
// A null waitable waits without cancel. The command's output is discarded.

#include <atomic>

#include "foundation/process/LToolCommand.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LSignalObject.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

class LShellCommandJob {
public:
    explicit LShellCommandJob(const LToolCommand& command);

    LToolCommand command;
    LSignalObject started;  // written by the job once the command runs, or could not start
    LSignalObject done;  // written by the job when the command has ended
    LSignalObject ack;   // written by the requester when it no longer reads the job
    LHeadlessProgress abort;  // cancelled by the requester to end the command early
    std::atomic<bool> failedToStart{false};  // set before started is written
    std::atomic<int> exitCode{-1};
    std::atomic<int> startError{0};  // the errno of a failed start
    int endNotice = -1;  // a pipe's write end the job closes when the command has ended (-1 none)

    // The thread body: runs the command, writes done, waits for ack, frees the job.
    static void* Run(void* job);
};

LTaskResult RunShellCommandDetached(LWaitable* waitable, const LToolCommand& command, int timeoutMs, int* exitCode);

// Starts the command on a job that reaps it whenever it ends, and answers as
// soon as it runs. The command runs in a session of its own without the
// tie to this program's life (nothing reads its output): it goes on after
// this program ends. Answers true, or false with the errno of the failed start in
// *error (the program not found, not executable, ...). Nothing ends the
// command early, and it outlives the caller's wait. With endNotice, the read
// end of a pipe (close-on-exec) goes there; its other end is closed when the
// command has ended, so a poll of it reports (POLLHUP) from then on. The
// caller closes it.
bool LStartCommandDetached(const LToolCommand& command, int* error, int* endNotice = nullptr);

// Starts the command as LStartCommandDetached does and waits up to waitMs for
// it to end: *exitCode is then its exit status (-1 when it did not exit by
// itself); when it is still running, *running is set and the command goes on
// by itself. False only when it could not start. With a waitable the wait
// also ends when it reports stop (*stopped is then set): the command is left
// to run all the same.
bool LStartCommandAndWaitAWhile(const LToolCommand& command, int waitMs, int* exitCode, bool* running,
                                LWaitable* waitable = nullptr, bool* stopped = nullptr);
