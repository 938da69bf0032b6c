#pragma once
// Whether a compositing manager draws the windows of the display: only then
// do the see-through pixels of a window show what lies below it. On an X
// display without one (a bare server, a window manager that composites
// nothing) they show black, and a window that is not a rectangle needs a
// shape of its own. Main thread.

// True on an X display while a compositing manager holds its selection
// (_NET_WM_CM_S<screen>), and on every other platform (Wayland always
// composites; the offscreen platform draws into images).
bool LDisplayComposites();
