#pragma once
// Work that nobody watches on screen (the command words, the start-up forms
// without a window) is stopped by the signals a terminal, `kill` or a
// session sends: SIGINT, SIGTERM and SIGHUP. While an LInterruptSignals
// lives they no longer end the process at once; they stop the work that
// waits on Waitable() as its Cancel would, so the work removes what it had
// begun and the caller says that it was interrupted.
//
// The handler only notes the signal and writes to a pipe (both safe in a
// signal handler); everything else happens on the working thread.

#include <string>
#include <vector>

#include "foundation/threads/LWaitable.h"

class LInterruptSignals {
public:
    LInterruptSignals();
    // Puts back the handlers that were there before.
    ~LInterruptSignals();
    LInterruptSignals(const LInterruptSignals&) = delete;
    LInterruptSignals& operator=(const LInterruptSignals&) = delete;

    // Set once one of the signals came, and from then on. The errors a
    // progress window would show go to standard error.
    LWaitable& Waitable();
};

// The errors Waitable() told on standard error since the last call, in
// order (none while no LInterruptSignals lives).
std::vector<std::string> LTakeToldErrors();

// The first of the signals that came while an LInterruptSignals lived, 0
// when none came.
int LInterruptSignalReceived();

// "SIGINT", "SIGTERM", "SIGHUP" (the signal's number for another one).
const char* LInterruptSignalName(int signal);
