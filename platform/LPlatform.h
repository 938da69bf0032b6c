#pragma once
// Starting the desktop layer: installs the Qt backends of the foundation's
// seams (the main queue, the event-loop timers, the sleep inhibitor over
// logind) and of the framework's (the clipboard, the file panels, the bubble
// tooltips of control messages, unless a shower is installed already; the
// dark-theme chooser that follows the desktop, unless one is installed), and ties
// the modal gate to the posted commands and window timers it holds. Call on
// the main thread once the QApplication exists; a second call does nothing.
// LStopPlatform puts the foundation defaults back before the QApplication
// goes.

void LStartPlatform();
void LStopPlatform();
