#pragma once
// The screen model.
//
// Screen frames here are in points with the origin at the bottom left of the
// primary screen and y growing upwards, the form the window algorithms are
// written for; LScreens flips Qt's top-left geometry into it and back. Index 0
// is always the primary screen. Framework pixels are points times a screen's
// backing scale; the conversions between frames and pixel rectangles live in
// LScreenGeometry.h.

#include <vector>

struct LScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double MaxX() const { return x + width; }
    double MaxY() const { return y + height; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const LScreenRect&) const = default;
};

struct LScreenInfo {
    LScreenRect frame;
    LScreenRect visibleFrame;  // without panels and docks
    double scale = 1.0;        // backing scale factor
};

class LScreens {
public:
    // The screens now, the primary first.
    static std::vector<LScreenInfo> Current();
    // The index in Current() of the screen showing a top-level Qt window
    // (QWindow*); the primary's without one.
    static int IndexOfWindowScreen(const void* qwindow);

    // A Qt rectangle (logical pixels, top-left origin) as a frame and back.
    static LScreenRect FromTopLeft(double x, double y, double width, double height);
    static void ToTopLeft(const LScreenRect& frame, double* x, double* y);
};
