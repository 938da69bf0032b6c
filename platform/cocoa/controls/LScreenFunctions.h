#pragma once
// Screens and the mouse position in framework pixels (backing pixels, origin
// at the top left of the primary screen). Main thread.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

// The pixel rectangle of screen `index`; index 0 with several screens gives
// the union of all screens that mirror no other. All zero without screens or
// for an index out of range.
void LScreensUnionRect(int index, LPixelRect* rect);
void LScreenUnionSize(std::int32_t* width, std::int32_t* height);
// The pixel size of the screen showing the view's window; 0 x 0 when the view
// has no window or the window no screen.
void LGetScreenSizeForView(LNativeView* view, std::int32_t* width, std::int32_t* height);
// The top-level window showing the view, or null.
LNativeWindow* LGetViewWindow(LNativeView* view);
// The mouse position, converted through the screen that holds it; 0, 0 when
// no screen does.
void LGetMouseScreenPos(std::int32_t* x, std::int32_t* y);
// The arrow cursor's rectangle (11 x 17 pixels) at the mouse: in pixels of
// the view when one is given, else on the screen.
void LGetMouseCursorRect(LPixelRect* rect, LNativeView* view);
