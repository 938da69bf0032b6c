#include "foundation/process/LShellCommandJob.h"

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LWaitHandler.h"

LShellCommandJob::LShellCommandJob(const LToolCommand& source) : command(source) {
    command.captureOutput = false;
    command.stdinMode = LStdinMode::Null;
    done.Reset();
    ack.Reset();
}

void* LShellCommandJob::Run(void* self) {
    LShellCommandJob* job = static_cast<LShellCommandJob*>(self);
    job->exitCode = -1;
    LToolProcess process;
    if (!process.Start(job->command)) {
        job->startError = process.Result().error;
        job->failedToStart = true;
        job->started.Signal();
    } else {
        job->started.Signal();
        const LToolResult& result = process.Wait(job->abort);
        if (result.end == LToolEnd::Exited) job->exitCode = result.exitCode;
    }
    // Closing (never writing: the reader may have gone) makes the notice's
    // read end report the end of the pipe.
    if (job->endNotice >= 0) {
        close(job->endNotice);
        job->endNotice = -1;
    }
    job->done.Signal();
    LWaitForStopFd(job->ack.ReadFd(), -1);
    delete job;
    return nullptr;
}

namespace {

// Starts the job's thread; false (and the job freed) when it cannot be made.
bool StartJob(LShellCommandJob* job, pthread_t* thread) {
    if (pthread_create(thread, nullptr, &LShellCommandJob::Run, job) == 0) return true;
    if (job->endNotice >= 0) close(job->endNotice);
    delete job;
    return false;
}

}  // namespace

bool LStartCommandDetached(const LToolCommand& command, int* error, int* endNotice) {
    *error = 0;
    if (endNotice) *endNotice = -1;
    LShellCommandJob* job = new LShellCommandJob(command);
    // Nothing reads a detached program: it is one the user keeps, in a
    // session of its own, and it goes on when this program ends.
    job->command.ownSession = true;
    int notice[2] = {-1, -1};
    if (endNotice) {
        if (pipe2(notice, O_CLOEXEC) != 0) {
            *error = errno;
            delete job;
            return false;
        }
        job->endNotice = notice[1];
    }
    pthread_t thread;
    if (!StartJob(job, &thread)) {
        *error = EAGAIN;
        if (notice[0] >= 0) close(notice[0]);
        return false;
    }
    LWaitForStopFd(job->started.ReadFd(), -1);
    const bool started = !job->failedToStart;
    *error = job->startError;
    // From here on the job belongs to its thread.
    job->ack.Signal();
    pthread_detach(thread);
    if (!started) {
        if (notice[0] >= 0) close(notice[0]);
        return false;
    }
    if (endNotice) *endNotice = notice[0];
    return true;
}

bool LStartCommandAndWaitAWhile(const LToolCommand& command, int waitMs, int* exitCode, bool* running,
                                LWaitable* waitable, bool* stopped) {
    *exitCode = -1;
    *running = false;
    if (stopped) *stopped = false;
    LShellCommandJob* job = new LShellCommandJob(command);
    job->command.ownSession = true;
    pthread_t thread;
    if (!StartJob(job, &thread)) return false;
    LWaitForStopFd(job->started.ReadFd(), -1);
    bool started = !job->failedToStart;
    // A stop of the waitable ends only the wait: the command is the user's.
    const int answer = !started ? 2
                       : waitable ? waitable->WaitForStopOrSignal(job->done, waitMs)
                                  : (LWaitForStopFd(job->done.ReadFd(), waitMs) ? 0 : 2);
    if (answer == 0) {
        started = !job->failedToStart;
        *exitCode = job->exitCode;
    } else {
        *running = started;
        if (stopped) *stopped = answer == 1;
    }
    // From here on the job belongs to its thread; a program still running
    // is left to run.
    job->ack.Signal();
    pthread_detach(thread);
    return started;
}

LTaskResult RunShellCommandDetached(LWaitable* waitable, const LToolCommand& command, int timeoutMs, int* exitCode) {
    if (exitCode) *exitCode = -1;
    if (timeoutMs == 0) {
        int error = 0;
        return LStartCommandDetached(command, &error) ? LTaskResult::Done : LTaskResult::Failed;
    }
    LShellCommandJob* job = new LShellCommandJob(command);
    pthread_t thread;
    if (!StartJob(job, &thread)) return LTaskResult::Failed;
    LTaskResult result = LTaskResult::Done;
    {
        LWaitHandler nobody;
        LWaitable& wait = waitable ? *waitable : nobody;
        int answer = wait.WaitForStopOrSignal(job->done, timeoutMs);
        if (answer == 0) {
            result = job->failedToStart ? LTaskResult::Failed : LTaskResult::Done;
            if (exitCode) *exitCode = job->exitCode;
        } else {
            result = answer == 1 ? LTaskResult::Cancelled : LTaskResult::Failed;
            job->abort.Cancel();
        }
    }
    // From here on the job belongs to its thread.
    job->ack.Signal();
    pthread_detach(thread);
    return result;
}
