#pragma once
// The start of the process: what main does before any window exists.
//
// The same executable plays several roles, chosen by its arguments (the
// kept command line, after a desktop launcher's "-psn..." argument 1 is
// dropped):
//
//   count >= 3  "-exe" <task>                  runs the worker task; exit 1 when
//                                              its result is not 0 (or no task
//                                              has the name), else 0
//   count >= 3  "-call_launchctl_script" <path> runs nothing (no script is
//                                              ever run), says so; exit 1
//   count >= 3  "-elevated" <anything>          ends at once; exit 1
//   count >= 3  "-installinto" <prefix>         copies this program's files into
//                                              the prefix (the installer's run
//                                              with administrator rights); exit 0
//                                              or 1
//   count >= 2  "-installer"                    marks an installer start, then
//                                              goes on below
//   count >= 2  "-installrelated..." [<hex>]    installs the selected related
//                                              programs (none for 0 or no
//                                              selection); exit 0. With a
//                                              selection and a display it is
//                                              the window program's (false)
//   count == 2  "-crashhandler"                 runs the crash handler; exit 0
//   anything else                               the interactive application
//
// No argument is ever an error: whatever matches nothing starts the
// application.

#include <cstdint>

// Prepares the process: keeps the command line, sets the locale from the
// user's environment and raises the open-file limit. The file-creation mask
// stays the user's. Always true.
bool InitProcessEnvironment(int count, char** arguments);

// The installation stamp in section "Software": "InstalledByVersion" is
// written "12.00" when it is empty while "InstalledBy" is set; any other
// version than "12.00" removes both (with their enciphered twins).
void LUpdateInstallationStamp();

// The program version the stamp records.
inline constexpr const char kLInstallationStampVersion[] = "12.00";

// Raises the soft limit of open files to at least 1024, as far as the hard
// limit allows; a higher soft limit stays. True when the soft limit is at
// least 1024 (or at the hard limit) afterwards.
bool LRaiseOpenFileLimit();

// The related-programs selection of a text: hexadecimal digits from its
// start up to the first other character; 0 for none or a null text.
std::uint32_t LParseRelatedSelection(const char* text);

// What the refused script start prints on standard error.
inline constexpr const char kLScriptStartRefusedText[] =
    "Tessary runs no scripts: \"-call_launchctl_script\" is not supported, and nothing was run.\n";

// Runs the role of the kept command line when it is not the application:
// answers true with the process's exit status in *exitStatus. False for the
// interactive application (an installer start included).
bool LRunProcessMode(int* exitStatus);

// True when the environment names a display to show windows on: DISPLAY or
// WAYLAND_DISPLAY, or a toolkit platform chosen through QT_QPA_PLATFORM
// (each only when not empty).
bool LHasGraphicalDisplay();
