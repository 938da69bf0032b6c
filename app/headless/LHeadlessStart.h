#pragma once
// A run of the program without a window: a command word, or a start-up form
// that does its work and ends when there is no display. The run is marked
// (crash detection, the run's minutes) like a window's, and nothing of the
// window stack is loaded for it.

// True when the kept command line is such a run: a command word, or with no
// display an ending form ("-extract", "-extractip", "-compress", "-add").
bool LRunsWithoutWindow();

// Runs it; answers the process's exit status.
int LRunWithoutWindow();
