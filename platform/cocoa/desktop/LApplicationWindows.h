#pragma once
// What the main window asks of the program's windows as a whole and of its
// own top-level window: minimise, restore, zoom, bring to the front, hide and
// show the program's windows, and end the program's event loop. Main thread
// only; every call does nothing for a window without a native window.

#include <functional>

class LResizable;
class LWindow;

// The handler that lays the top-level window out when its size changes
// (null: none).
void LWindowSetResizeHandler(LWindow* window, LResizable* handler);

bool LWindowIsMinimized(const LWindow* window);
// Whether the window has a miniaturise (minimise) button of its own.
bool LWindowHasMiniaturizeButton(const LWindow* window);
void LWindowMinimize(LWindow* window);
// Shows a minimised window normally again.
void LWindowDeminimize(LWindow* window);
// Maximises a window that is not maximised, and gives a maximised one its
// normal size back.
void LWindowZoom(LWindow* window);
// Shows the window, raises it above the program's others and activates it.
void LWindowOrderFront(LWindow* window);

// Every minimised top-level window of the program shown normally again.
void LApplicationDeminimizeAll();
void LApplicationMinimizeAll();
// Hides every top-level window of the program, and shows them again.
void LApplicationHide();
void LApplicationUnhide();
// Unhide, then activate the main window's top-level window.
void ActivateApplication(LWindow* mainWindow);

// Ends the program's event loop once control returns to it (exit status 0).
// Tests install a handler instead (null puts the event loop's back).
void LRequestApplicationQuit();
void LSetApplicationQuitHandler(std::function<void()> handler);
