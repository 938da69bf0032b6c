#pragma once
// Starting other applications and waiting for them.
//
// An application here is a desktop entry (a ".desktop" file, which stands
// where an application bundle would: its file name is the application's
// identifier, its Exec value the command) or a program. Applications start
// through the tool runner as programs of their own: a session of their own,
// input and output on /dev/null, never ended by this program's cancel or
// time-out, and reaped whenever they end. A program that cannot be started
// (not found, not executable, a broken interpreter line) is a failure, never
// "started".
//
// The answers are task results: Done, Cancelled, Failed.

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// Starts an application (a desktop entry or a program) with the arguments
// (a command line: blanks separate, double quotes group; may be null).
// Status line 0 shows "Launching %s" with the application's file name
// without extension. Every start makes a new process, so newInstance changes
// nothing here. With endNotice, a descriptor goes there that becomes
// ready (a poll reports it) once the application has ended (the caller closes it).
// Done when it runs, Failed when it could not be started (the reason is
// reported).
LTaskResult LaunchExternalApplication(LWaitable* progress, const char* path, const char* arguments, bool newInstance,
                              int* endNotice = nullptr);

// Watches a started application until it quits.
class LAppExitWatcher {
public:
    LAppExitWatcher(LWaitable* sink, const char* title);
    ~LAppExitWatcher();
    LAppExitWatcher(const LAppExitWatcher&) = delete;
    LAppExitWatcher& operator=(const LAppExitWatcher&) = delete;

    // Takes over the application's end notice (LaunchExternalApplication).
    // When the application has already ended, reports "%s is not running."
    // with the title, sets notRunning and answers false.
    bool Watch(int endNotice);
    // Waits until the application has quit (Done), or the sink cancels
    // (Cancelled; the application runs on). Failed when nothing is watched.
    LTaskResult Wait();

    bool notRunning = false;

private:
    LWaitable* sink_;
    LShortString title_;
    int notice_ = -1;
};

// A request to start another program: the command line's first word is the
// path (a desktop entry or a program), the rest its arguments.
struct LLaunchRequest {
    LString commandLine;
    bool wait = false;  // wait until the program has quit
};

// Starts the request's program and, with the wait flag, waits for it with
// the status lines "Waiting for %s" and "%s will resume when %s has exited.":
//   - a first word that does not exist reports "%s doesn't exist" (Failed);
//   - a desktop entry that cannot be read reports "Failed to get bundle
//     identifier for application \"%s\"" (Failed); otherwise it is started
//     (LaunchExternalApplication) and, with the wait flag, watched: Done when
//     it quit, Cancelled when the user cancelled, Failed when it was no
//     longer running;
//   - any other first word is a command, run from the whole line split into
//     an argument vector (never through a shell): with the wait flag, up to
//     two hours through RunShellCommandDetached and its answer; without it,
//     left to run on its own once it has started (Done; Failed when it could
//     not).
LTaskResult LaunchApplicationAndWait(LWaitable* sink, const LLaunchRequest& request);
