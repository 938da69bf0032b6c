#pragma once
// Modal sessions: a window that stays modal while the main thread goes on
// working, instead of a nested loop that returns only when the window ends.
// The program's work calls back between its steps for one pass of the
// session (windows repaint, the Cancel button can be pressed) or waits for a
// time or for descriptors while the passes go on.
//
// While a session is open its window is application-modal: input for other
// windows is dropped, and posted commands and window timers aimed at other
// windows wait until it ends (the modal gate). Sessions nest with modal runs.
// Main thread only.

#include <cstdint>
#include <functional>

class LWindow;
struct LPollSet;
struct LModalSessionRecord;

#include "ui/framework/LNativeTypes.h"

// The content view of the innermost window that runs modally (a modal run or
// a session), or null.
LNativeView* LCurrentModalWindowView();

// Opens a session for the top-level window holding the window's view; null
// when it has no native window.
LModalSessionRecord* LModalSessionBegin(LWindow* window);
// One pass: dispatches what is pending.
void LModalSessionPass(LModalSessionRecord* session);
// Ends the session and frees the record.
void LModalSessionEnd(LModalSessionRecord* session);

// Passes until a descriptor of the set (may be null or empty) is ready (0),
// `done` answers true (1) or timeoutMs has passed (2); a negative time-out
// never ends the wait by time. The first pass comes before the first test of
// the descriptors; `done` is asked before every pass.
int LModalSessionWait(LPollSet* set, std::int64_t timeoutMs, const std::function<bool()>& done);
