#pragma once
// Modal runs of windows: a nested event loop per run, during which posted
// commands and timers of other windows are held (the modal gate). Runs nest;
// stopping a run that has not started yet makes it return at once.

#include <cstdint>
#include <functional>

class LWindow;

// Runs the window modally until its run is stopped; answers the stop code.
// `started` is called once the run is under way, before its loop waits: a
// stop made there ends the run at once.
std::int32_t LRunModalLoop(LWindow* window, const std::function<void()>& started = {});
// Stops the window's run (or, when it has none, the innermost one).
void LStopModalLoop(LWindow* window, std::int32_t code);
// The number of runs under way.
int LModalRunDepth();
// Whether a modal run of any kind (message box, file panel, dialog, task
// progress) is under way whose window is not the given one's.
bool LModalRunOfAnotherWindow(LWindow* window);
// Whether the modal runs are being ended for a quit.
bool LModalRunsEndingForQuit();
// Whether a pop-up menu or a drag runs its own loop now: posted commands
// and timers pass in it, so work that must not come in the middle of the
// user's gesture asks first.
bool LMenuOrDragRunning();
// Marks a drag's loop for LMenuOrDragRunning while it lives.
class LDragRunMark {
public:
    LDragRunMark();
    ~LDragRunMark();
    LDragRunMark(const LDragRunMark&) = delete;
    LDragRunMark& operator=(const LDragRunMark&) = delete;
};
// Ends every modal run under way (message boxes, file panels, dialogs and
// task progress alike), innermost first, each as its Cancel would, then
// calls `then`: at once when none is up.
void LEndModalRunsThen(std::function<void()> then);
