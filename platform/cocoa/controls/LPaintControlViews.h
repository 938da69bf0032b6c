#pragma once
// Creating the host view of a self-drawn control, and the timers a control
// keeps with its host view. Main thread.

#include <cstdint>

#include "ui/framework/LNativeTypes.h"

class LTimerOwner;
class LWindow;

// How LPaintControlCreate makes the host (each byte 0 or 1).
struct LPaintControlFlags {
    std::uint8_t horizontalScroller = 0;
    std::uint8_t verticalScroller = 0;
    std::uint8_t reserved[3] = {};
    std::uint8_t layerBacked = 0;
    std::uint8_t ignoresMouseEvents = 0;
};

// A paint-control view with the id at (x, y, width, height) points in the
// window's view; with a scroller asked for, a scroll view with the id whose
// document view (tag -1) is the paint-control view, dark when the window
// draws dark. Answers the view added to the window's view (null without a
// window view).
LNativeView* LPaintControlCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height, const LPaintControlFlags& flags);

// The timer owner a control keeps with its host view; taking it clears the
// association. Detaching a control stops the timers of the owner it takes.
void LViewSetTimerOwner(LNativeView* view, LTimerOwner* owner);
LTimerOwner* LViewTakeTimerOwner(LNativeView* view);
