#pragma once
// Starting the program when the user logs in: an autostart desktop entry,
// $XDG_CONFIG_HOME/autostart/com.orvelsoftware.tessary.desktop (default
// ~/.config/autostart), which the desktop reads at login.
//
// The user's choice to turn it off is remembered as the setting
// "DisableLaunchAtLogin" = "1" under "Settings", so that the program does not
// turn it on again by itself; turning it on deletes that setting.

#include "foundation/text/LString.h"

// The autostart entry's path; false when it cannot be formed.
bool LGetLaunchAgentPath(LShortString& dest);

// Deletes "DisableLaunchAtLogin", then writes the entry for this program
// (making the autostart folder, 0700, when missing; the entry 0644). True when
// the entry was written.
bool LEnableLaunchAtLogin();

// True when the file is an autostart entry that starts this program: an
// application whose command's program is this program's executable, neither
// hidden nor switched off.
bool LIsLaunchAgentValid(const char* path);

// True when the entry exists and is valid.
bool LIsLaunchAtLoginEnabled();

// Deletes the entry; when it is gone (also when there was none) stores
// "DisableLaunchAtLogin" = "1" and answers true.
bool LRemoveLaunchAtLogin();
