#pragma once
// Where a control lies in its window, in framework pixels. Main thread.

#include <cstdint>

class LWindow;

// The control's origin in the window's view (from the top) times the backing
// scale, rounded, y plus the tool-bar height; its width and height times the
// backing scale, truncated. Zeros when the control is missing.
void LControlGetRect(LWindow* window, std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                     std::int32_t* height);
