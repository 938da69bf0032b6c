#pragma once
// Window timers. A timer whose owner is a window, or an object that names its
// window here (a control drawn inside it), belongs to that window: while
// another window runs modally it waits and fires once the run has ended.
// Other timers always fire.

#include "foundation/threads/LEventLoopTimer.h"

class LTimerOwner;
class LWindow;

// Names the window of a timer owner (null: it belongs to none). Main thread.
void LSetTimerOwnerWindow(const LTimerOwner* owner, LWindow* window);
// The window a firing timer belongs to, or null.
LWindow* LWindowForTimer(LEventLoopTimerCallback callback, void* userData);
