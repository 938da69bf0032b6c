/*
 * Places a tooltip's panel by trying places in a fixed order until one fits the screen. Each try
 * turns a place into an arrow side, asks the caller's function for the size with that side, and
 * lays the panel out from the point. Placing at a control falls back to placing at its centre,
 * which as a last resort shifts the panel towards the screen. Nothing is kept between calls.
 */
#include "platform/cocoa/desktop/LTooltipPlacement.h"

#include <algorithm>

int LTooltipArrowSideFor(int place) {
    // Indexed by place: place 4, above and centred, gives side 4, the bottom edge, and place 6
    // gives 7, the left.
    static constexpr int kSides[] = {3, 1, 2, 6, 4, 5, 7, 8};
    return place >= 0 && place <= 7 ? kSides[place] : 0;
}

LTooltipSize LTooltipSizeWithArrow(LTooltipSize body, int side, double arrow) {
    switch (side) {
        case 1:
        case 4: body.height += arrow; break;
        case 2:
        case 3:
        case 5:
        case 6:
            body.width += arrow;
            body.height += arrow;
            break;
        case 7:
        case 8: body.width += arrow; break;
        default: break;
    }
    return body;
}

LTooltipRect LTooltipPanelRect(double x, double y, int place, LTooltipSize size) {
    const double w = size.width, h = size.height;
    // Offsets of the top-left corner from the point. A 100 by 40 panel at (200, 300) with place 4
    // gets dx -50 and dy -40, so it starts at (150, 260) and its bottom centre is the point.
    double dx = 0, dy = 0;
    switch (place) {
        case 0: break;
        case 1: dx = -w / 2; break;
        case 2: dx = -w; break;
        case 3: dy = -h; break;
        case 4: dx = -w / 2; dy = -h; break;
        case 5: dx = -w; dy = -h; break;
        case 6: dy = -h / 2; break;
        case 7: dx = -w; dy = -h / 2; break;
        default: break;
    }
    return {x + dx, y + dy, w, h};
}

bool LTooltipRectContains(const LTooltipRect& outer, const LTooltipRect& inner) {
    // A panel that touches the screen's edge still fits.
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

LTooltipRect LTooltipKeepOnScreen(const LTooltipRect& panel, const LTooltipRect& screen) {
    LTooltipRect moved = panel;
    // The lower bound is applied last so that it wins: on a screen from 0 to 1000, a panel 200
    // wide at 900 moves to 800, while one 1200 wide gets -200 and then 0.
    moved.x = std::max(std::min(moved.x, screen.Right() - moved.width), screen.x);
    moved.y = std::max(std::min(moved.y, screen.Bottom() - moved.height), screen.y);
    return moved;
}

namespace {

LTooltipPlacement Try(const LTooltipRect& screen, double x, double y, int place, const LTooltipSizeForSide& sizeFor,
                      bool* fits) {
    LTooltipPlacement placement{x, y, place, LTooltipPanelRect(x, y, place, sizeFor(LTooltipArrowSideFor(place)))};
    *fits = LTooltipRectContains(screen, placement.panel);
    return placement;
}

}  // namespace

LTooltipPlacement LTooltipPlaceAtPoint(const LTooltipRect& screen, double x, double y, int currentPlace,
                                       const LTooltipSizeForSide& sizeFor) {
    bool fits = false;
    LTooltipPlacement placement = Try(screen, x, y, currentPlace, sizeFor, &fits);
    if (fits) return placement;
    for (int place = 0; place <= 5; ++place) {
        if (place == currentPlace) continue;
        placement = Try(screen, x, y, place, sizeFor, &fits);
        if (fits) return placement;
    }
    // Nothing fits: below and right, moved onto the screen.
    placement = Try(screen, x, y, 0, sizeFor, &fits);
    // Only the panel moves; x and y still name the original point.
    placement.panel = LTooltipKeepOnScreen(placement.panel, screen);
    return placement;
}

LTooltipPlacement LTooltipPlaceAtControl(const LTooltipRect& screen, const LTooltipRect& control,
                                         const LTooltipSizeForSide& sizeFor, const std::vector<LTooltipRect>& keepClear) {
    const double centreX = control.x + control.width / 2, centreY = control.y + control.height / 2;
    const struct {
        double x, y;
        int place;
    } tries[] = {{centreX, control.Bottom(), 1},
                 {centreX, control.y, 4},
                 {control.x, centreY, 7},
                 {control.Right(), centreY, 6}};
    // Strict comparisons: a panel that merely shares an edge with a rectangle does not cover it.
    auto covers = [&](const LTooltipRect& panel) {
        return std::any_of(keepClear.begin(), keepClear.end(), [&](const LTooltipRect& r) {
            return panel.x < r.Right() && r.x < panel.Right() && panel.y < r.Bottom() && r.y < panel.Bottom();
        });
    };
    // The second pass is reached when no place both fits and keeps clear; it then settles for the
    // first that fits.
    for (bool clearOnly : {true, false}) {
        for (const auto& attempt : tries) {
            bool fits = false;
            LTooltipPlacement placement = Try(screen, attempt.x, attempt.y, attempt.place, sizeFor, &fits);
            if (fits && (!clearOnly || !covers(placement.panel))) return placement;
        }
    }
    // The last place tried (right of it) is tried first at the centre.
    return LTooltipPlaceAtPoint(screen, centreX, centreY, 6, sizeFor);
}
