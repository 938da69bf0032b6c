#pragma once
// The window's own bubble tooltip shown at a screen point, for callers that
// know only the portable window (the full set of tooltip functions is in
// LTooltipFunctions.h).

#include <cstdint>

class LWindow;

// On the window's own bubble record: hidden, the text set, shown pointing at
// the screen pixel (x, y), with the title (null: none) in bold above the
// text. Nothing unless the window is alive; only hidden while it is not
// visible. Main thread.
void LTooltipShowAtPoint(LWindow* window, const char* text, std::int32_t x, std::int32_t y,
                         const char* title = nullptr);
