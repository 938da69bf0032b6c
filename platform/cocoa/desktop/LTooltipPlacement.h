#pragma once
// Where a bubble tooltip goes: pure geometry in global coordinates (points,
// top-left origin, y downwards), so every rule can be tested as a table.
//
// A place puts the panel at a point:
//   0 below and right   1 below, centred   2 below and left
//   3 above and right   4 above, centred   5 above and left
//   6 right, centred vertically             7 left, centred vertically
// and gives the arrow side that points back at the point (0 none, 1 top,
// 2 top-right, 3 top-left, 4 bottom, 5 bottom-right, 6 bottom-left, 7 left,
// 8 right). Any other place gives side 0 and the panel's corner at the point.

#include <functional>
#include <vector>

struct LTooltipRect {
    double x = 0, y = 0, width = 0, height = 0;
    double Right() const { return x + width; }
    double Bottom() const { return y + height; }
    bool operator==(const LTooltipRect&) const = default;
};

struct LTooltipSize {
    double width = 0, height = 0;
};

struct LTooltipPlacement {
    double x = 0, y = 0;  // the point the arrow refers to
    int place = 0;
    LTooltipRect panel;   // where the panel goes, always on the screen when it fits there at all
};

// The panel's size for an arrow side: the arrow's length is added to the
// height for sides 1 and 4, to both for the corners 2, 3, 5 and 6, to the
// width for sides 7 and 8.
using LTooltipSizeForSide = std::function<LTooltipSize(int side)>;

int LTooltipArrowSideFor(int place);
LTooltipSize LTooltipSizeWithArrow(LTooltipSize body, int side, double arrow);
// The panel of the size at the point for the place.
LTooltipRect LTooltipPanelRect(double x, double y, int place, LTooltipSize size);
bool LTooltipRectContains(const LTooltipRect& outer, const LTooltipRect& inner);
// Moved (not resized) to lie on the screen; a panel larger than the screen
// keeps its top-left corner on it.
LTooltipRect LTooltipKeepOnScreen(const LTooltipRect& panel, const LTooltipRect& screen);

// At a control: below it (place 1), above it (4), left of it (7), right of it
// (6), the first that fits on the screen and covers none of the rectangles to
// keep clear (the window's buttons); else the first that fits on the screen;
// else at its centre by the rule of a point, starting from place 6.
LTooltipPlacement LTooltipPlaceAtControl(const LTooltipRect& screen, const LTooltipRect& control,
                                         const LTooltipSizeForSide& sizeFor,
                                         const std::vector<LTooltipRect>& keepClear = {});
// At a point: the current place when it fits, else the first of places 0 to 5
// that fits; when none does, place 0 moved onto the screen.
LTooltipPlacement LTooltipPlaceAtPoint(const LTooltipRect& screen, double x, double y, int currentPlace,
                                       const LTooltipSizeForSide& sizeFor);
