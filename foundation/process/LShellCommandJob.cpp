#include "foundation/process/LShellCommandJob.h"

#include <pthread.h>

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
    job->status = 0;
    job->exitCode = -1;
    LToolProcess process;
    if (!process.Start(job->command)) {
        job->status = 2;
    } else {
        const LToolResult& result = process.Wait(job->abort);
        if (result.end == LToolEnd::Exited) job->exitCode = result.exitCode;
    }
    job->done.Signal();
    LWaitForStopFd(job->ack.ReadFd(), -1);
    delete job;
    return nullptr;
}

int RunShellCommandDetached(LWaitable* waitable, const LToolCommand& command, int timeoutMs, int* exitCode) {
    if (exitCode) *exitCode = -1;
    LShellCommandJob* job = new LShellCommandJob(command);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &LShellCommandJob::Run, job) != 0) {
        delete job;
        return 2;
    }
    int result = 0;
    if (timeoutMs != 0) {
        LWaitHandler nobody;
        LWaitable& wait = waitable ? *waitable : nobody;
        int answer = wait.WaitForStopOrSignal(job->done, timeoutMs);
        if (answer == 0) {
            result = job->status;
            if (exitCode) *exitCode = job->exitCode;
        } else {
            result = answer == 1 ? 1 : 2;
            job->abort.Cancel();
        }
    }
    // From here on the job belongs to its thread.
    job->ack.Signal();
    pthread_detach(thread);
    return result;
}
