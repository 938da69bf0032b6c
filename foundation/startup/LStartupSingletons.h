#pragma once
// The program-wide objects that must exist before anything else runs: the
// per-user running-lock record (LGetRunningLock) and the notices of the
// optional codec components from other projects that the About box shows
// ("aacdec", "a52dec", "FAAC", "FFmpeg", "MP3EL", registered in that order).
//
// main calls LCreateStartupSingletons first thing, before any thread starts
// and before the application object exists (nothing here depends on it);
// later calls do nothing. Objects made here are torn down at exit in the
// reverse order. The other process-wide objects of the program (the main
// queue, the registries) are made on first use.

void LCreateStartupSingletons();
