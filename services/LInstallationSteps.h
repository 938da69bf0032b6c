#pragma once
// The installation steps the program's start and end call. The installer
// proper (copying the program into place, the first-run wizard, the related
// programs, the crash report) is not part of this build: each step answers
// that there is nothing to do.

// The first-run installation step before the main window exists; false when
// the launch must end. Answers true.
bool RunFirstRunInstallStep();

// Installs the related programs of LRelatedProgramsSelection(); returns when
// done. Installs nothing.
void InstallRelatedPrograms();

// The body of a "-crashhandler" process; returns when done. Nothing to report.
void RunCrashHandler();

// Adds the program to the desktop's favourites when the installer asked for
// it at exit. Nothing to add.
void AddApplicationToDock();
