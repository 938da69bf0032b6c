#pragma once
// IsDarkTheme: the process-wide choice between the light and the dark look,
// made once on first use and then kept for the life of the process. Every
// dark branch also needs the window's own dark-theme flag.
//
// The choice comes from the installed chooser (the program installs its
// split-test chooser at start-up, before any window exists); without one the
// light look holds.

using LDarkThemeChooser = bool (*)();

// Installs the chooser; it has no effect once the choice has been made.
void LSetDarkThemeChooser(LDarkThemeChooser chooser);
bool IsDarkTheme();
