#pragma once
// Pumping events while the main thread waits, so the windows stay alive.
//
// LProcessPendingEvents dispatches every queued event. While a modal window
// is up, mouse, key and wheel input aimed at other windows is dropped; timers,
// window updates and everything else keeps flowing.
//
// LPaintShownWindows delivers what is queued except the desktop's input
// events, which stay queued for later, so that a window shown and not yet
// painted gets its first frame while the main thread still has other work to
// wait for. As under a modal run, the windows' posted commands and timers
// wait until it is over, and a close the desktop asks for meanwhile is
// dropped.
//
// LWaitPumpingEvents alternates waiting for the next event (never longer than
// the time left) with pumping, until the waitable reports readiness (1) or the
// time-out passes (2). A waitable ready at the call answers 1 at once.

#include <cstdint>
#include <functional>

class LWaitable;

void LProcessPendingEvents();
void LPaintShownWindows();
// The same, run again as events come in until `ready` answers true or the
// time-out (milliseconds) passes, then once more: for a window just shown,
// whose first frame can be painted only once the desktop has put it on
// screen.
void LPaintShownWindowsUntil(const std::function<bool()>& ready, int timeoutMs);
int LWaitPumpingEvents(LWaitable* waitable, bool useTimeout, std::int64_t timeoutMs);
// The same with the time read from nowMs (milliseconds; tests drive it).
int LWaitPumpingEvents(LWaitable* waitable, bool useTimeout, std::int64_t timeoutMs,
                       const std::function<std::int64_t()>& nowMs);
// 0 while a pump runs, 1 after it ended, -1 before the first one.
int LEventPumpBusyMarker();
