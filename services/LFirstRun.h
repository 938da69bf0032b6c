#pragma once
// The first-run installation step, run before the main window: the copy of
// the program into the install prefix when it was started as an installer,
// the install wizard of a new version (language offer and related programs)
// while the first-run thread records the referral data, and the version
// bookkeeping ("InstallDate", "CurrentVersion", "PreviousVersion",
// "RunsSinceLastInstall", "OSCheckRequired" under "Settings").
//
// The install prefix stands for the applications folder: the program's
// "bundle" is <prefix>/bin/tessary with <prefix>/share/tessary and
// <prefix>/lib/tessary; ~/.local for one user, /usr/local (through pkexec)
// for all users when the user is an administrator. The desktop entry of the
// prefix stands for the Dock entry.
//
// The bookkeeping is written only once the step has succeeded, so a first
// run that is interrupted (killed, crashed, a failed copy) runs again at the
// next start.

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LThreadOwner.h"
#include "services/core/LPrefixCopy.h"
#include "services/core/LProductVersion.h"

// False: the application must end now.
bool RunFirstRunInstallStep();
// Shows the busy cursor while it waits for the first-run thread to finish
// (when the thread has started), then the arrow.
void WaitForFirstRunThread(LThreadOwner& thread);
bool IsNewInstall();
// The running program's prefix lies in (or is) the install prefix.
bool IsInApplicationsFolder();
// Copies the running program into the install prefix (see above).
bool InstallIntoApplications();
// Starts the installed copy without arguments.
void RelaunchInstalledCopy();
// Writes the prefix's desktop entry for the program when it has none.
void AddApplicationToDock(const char* prefix);
// The install prefix; tests may name another.
bool GetApplicationsFolder(LShortString& folder);
void LSetApplicationsFolderForTesting(const char* folder);
// The application path: the running program's prefix, or the installed copy's.
const char* LApplicationPath();
void UpdateVersionBookkeeping();
// Deletes "Software"/"SVar" and the usage-count file.
void ResetUsageCountsForInstall();

// Runs a tool with administrator rights, the command line split into words
// (never a shell): 0 done, 1 not authorised, 2 failed.
int RunPrivilegedCommand(const char* commandLine, bool wait, const char* prompt);
