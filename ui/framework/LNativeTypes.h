#pragma once
// Handles of the desktop layer as portable code sees them.
//
// Portable code holds views and top-level windows only as these opaque
// pointers and hands them back to the plain functions of the platform layer
// (platform/cocoa/controls/LWindowFunctions.h and its neighbours), which alone
// know what they point to.

#include <cstdint>

struct LNativeView;    // a view: a window's content view, a control, a scroll view
struct LNativeWindow;  // a top-level window or panel
class LMacWindowManager;

// A rectangle of framework pixels {left, top, right, bottom}: backing pixels,
// origin at the top left of the primary screen, y growing downwards.
struct LPixelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const LPixelRect&) const = default;
};
