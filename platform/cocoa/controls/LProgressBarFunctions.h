#pragma once
// The progress-bar functions of portable windows. Except for creation the bar
// is found by id on each call; another control makes the call do nothing.
// Main thread.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LWindow;

// A bar at (0, -300, 500, 30) points, placed later by the layout.
LNativeView* LProgressBarCreate(LWindow* window, std::int32_t id);
// A bar 16 points high on whole pixels.
LNativeView* LProgressBarCreateAt(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                  std::int32_t width);
// 0 to 1: the bar shows fraction x 100 per cent.
void LProgressBarSetFraction(LWindow* window, std::int32_t id, double fraction);
void LProgressBarSetIndeterminate(LWindow* window, std::int32_t id);
void LProgressBarDisableIndeterminate(LWindow* window, std::int32_t id);
