#pragma once
// IsDarkTheme: the process-wide choice between the light and the dark look.
// The installed chooser makes it on first use; the answer is then cached and
// changes only when LRefreshDarkTheme asks the chooser again (the desktop
// layer does so when the desktop's colour scheme changes). Every dark branch
// also needs the window's own dark-theme flag.
//
// The desktop layer installs a chooser that follows the desktop when it
// starts, unless one is installed already; without any the light look holds.
//
// A changed choice is told once, through the notification centre, under
// kLDarkThemeDidChangeNotification (no object): windows, controls and
// drawn controls that keep colours of the look choose them again there.
// Symbolic pictures of the icon theme take the look's foreground colour.

// Posted (main thread) after LRefreshDarkTheme found a changed choice.
inline constexpr const char* kLDarkThemeDidChangeNotification = "LDarkThemeDidChangeNotification";

using LDarkThemeChooser = bool (*)();

// Installs the chooser; a choice already made stays until the next refresh.
void LSetDarkThemeChooser(LDarkThemeChooser chooser);
bool LHasDarkThemeChooser();
bool IsDarkTheme();
// Asks the chooser again; answers whether the choice changed, and posts the
// notification when it did. Main thread.
bool LRefreshDarkTheme();
