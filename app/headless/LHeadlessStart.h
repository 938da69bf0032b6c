#pragma once
// A run of the program without a window: a command word, or a start-up form
// that does its work and ends when there is no display. The run is marked
// (crash detection, the run's minutes) like a window's, and nothing of the
// window stack is loaded for it.

#include <cstdint>

// True when the kept command line is such a run: a command word, or with no
// display an ending form ("-extract", "-extractip", "-compress", "-add").
bool LRunsWithoutWindow();

// Runs it; answers the process's exit status.
int LRunWithoutWindow();

// Records a run of the given seconds as a window's run is recorded: the
// first run's seconds ("FirstRunDurationSeconds", once) and the minutes run
// ("MinutesRunSinceLastInstall"). Only a value that reads back differently is
// written: a run shorter than a second and under half a minute writes none.
void LRecordRunWithoutWindow(std::int64_t seconds);
