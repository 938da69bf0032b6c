/*
 * Moves a drag bar between two panes and keeps its place as a share of the total extent. A mouse
 * press captures the mouse, each move goes through Place and SetPosition, which clamp the position
 * to the ratio limits, and then the window lays its controls out again. position is in window
 * pixels, while ratio remembers the share, so that SetTotal can put the bar back in proportion
 * after the extent changes. Paint and the cursor handling follow from the capture state and the
 * clamped position.
 */
#include "ui/framework/LVMoveBar.h"

#include <algorithm>
#include <cmath>

#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LCursors.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

namespace {

// Gives 0.15 for 0.1 and 0.85 for 0.9. A NaN fails the comparison and also gives 0.15.
double Limited(double value) { return value > 0.15 ? std::min(value, 0.85) : 0.15; }

}  // namespace

// Binds the view but chooses no position: it stays INT_MAX until the first SetPosition, which
// clamps it to the upper limit. The span is stored even if binding fails.
bool LVMoveBar::Create(LWindow* window, std::int32_t id, std::int32_t barTop, std::int32_t barLength) {
    if (!window) return false;
    id_ = id;
    window->AddPaintControl(id, LPaintControlFlags{});
    const bool bound = Attach(window, id);
    top = barTop;
    length = barLength;
    if (bound) LViewSetOpaque(Target(), false);
    return bound;
}

void LVMoveBar::SetRatioLimits(double minimum, double maximum) {
    minRatio = Limited(minimum);
    maxRatio = Limited(maximum);
}

void LVMoveBar::SetRatio(double value) { ratio = value > minRatio ? std::min(value, maxRatio) : minRatio; }

void LVMoveBar::SetSpan(std::int32_t barTop, std::int32_t barLength) {
    top = barTop;
    length = barLength;
    Place(position);
}

void LVMoveBar::SetTotal(std::int32_t value) {
    if (value < 1 || !hostView) return;
    total = value;
    // A ratio of 0 means that no share is known yet, so it is taken from the present position.
    // Otherwise the bar moves to keep its share: ratio 0.25 with a total of 800 asks for position
    // 200.
    if (ratio == 0) {
        ratio = double(position) / total;
    } else {
        Place(static_cast<std::int32_t>(ratio * total));
    }
}

// Returns 0 when there is neither a total nor a window, so callers that divide by the result test
// it first.
std::int32_t LVMoveBar::GetTotal() const {
    if (total > 0) return total;
    std::int32_t width = 0, height = 0;
    if (parent) LWindowGetSize(parent, &width, &height);
    return width;
}

// With a total of 1000 and the default limits, lo is 150 and hi is 850, so 900 becomes 850 and 100
// becomes 150. The lower limit is tested first and wins if the two meet.
void LVMoveBar::SetPosition(std::int32_t value) {
    const double extent = GetTotal();
    const auto lo = static_cast<std::int32_t>(extent * minRatio);
    const auto hi = static_cast<std::int32_t>(extent * maxRatio);
    position = value <= lo ? lo : value > hi ? hi : value;
    if (parent) LWindowBringControlToFront(parent, id_);
}

std::int32_t LVMoveBar::Thickness() const {
    if (!parent) return 8;
    return static_cast<std::int32_t>(std::lround(8 * LViewGetBackingScale(parent->view)));
}

// Uses position, not value, after the call, since SetPosition may have clamped it. For a
// horizontal bar, top is the left start and length runs along x.
void LVMoveBar::Place(std::int32_t value) {
    SetPosition(value);
    if (!parent) return;
    std::int32_t width = 0, height = 0;
    LWindowGetSize(parent, &width, &height);
    const std::int32_t span = length < 1 ? (vertical ? height : width) : length;
    if (vertical) {
        parent->PlaceControl(id_, position, top, Thickness(), span);
    } else {
        parent->PlaceControl(id_, top, position, span, Thickness());
    }
}

void LVMoveBar::OnLeftDown(std::int32_t, std::int32_t) {
    CaptureMouse();
    Invalidate();
}

void LVMoveBar::OnMouseMove(std::int32_t x, std::int32_t y) {
    if (!HoldsCapture() || !parent) return;
    // The point in the window's pixels.
    std::int32_t originX = 0, originY = 0;
    // The mouse point is relative to the bar's own view, which moves during the drag, so the
    // view's origin is added: origin 300 and x -5 give 295.
    LViewOriginInWindow(Target(), &originX, &originY);
    Place(vertical ? originX + x : originY + y);
    const std::int32_t extent = GetTotal();
    if (extent != 0) ratio = double(position) / extent;
    LWindowRelayoutControls(parent);
    const auto lo = static_cast<std::int32_t>(extent * minRatio);
    const auto hi = static_cast<std::int32_t>(extent * maxRatio);
    // With both limits on one pixel the bar cannot move, so no resize cursor is shown.
    if (position == lo && position == hi) {
        LCursorSetArrow();
        resizeCursorShown = false;
        return;
    }
    // At a limit the cursor points only in the direction still open: at the lower limit of a
    // vertical bar, to the right.
    if (vertical) {
        LSetResizeCursor(position <= lo   ? LResizeCursor::kRight
                         : position >= hi ? LResizeCursor::kLeft
                                          : LResizeCursor::kLeftRight);
    } else {
        LSetResizeCursor(position <= lo   ? LResizeCursor::kDown
                         : position >= hi ? LResizeCursor::kUp
                                          : LResizeCursor::kUpDown);
    }
    resizeCursorShown = true;
}

void LVMoveBar::OnLeftUp(std::int32_t x, std::int32_t y) {
    // Capture lets the button be released outside the bar, where the resize cursor no longer fits.
    const std::int32_t across = vertical ? x : y;
    if (resizeCursorShown && (across < 0 || across >= Thickness())) {
        LCursorSetArrow();
        resizeCursorShown = false;
    }
    if (HoldsCapture()) ReleaseCapture();
    // Repainting after the capture is released brings back the small grip in place of the full
    // fill.
    Invalidate();
    const std::int32_t extent = GetTotal();
    if (extent != 0) ratio = double(position) / extent;
}

void LVMoveBar::OnMouseLeave() {
    LCursorSetArrow();
    resizeCursorShown = false;
}

void LVMoveBar::Paint(LPaintContext& context) {
    if (!LViewIsEnabled(Target())) return;
    const float w = float(controlWidth), h = float(controlHeight);
    LGuiSolidBrush grey(LMakeColorAlpha(128, 128, 128));
    if (HoldsCapture()) {
        context.FillRect(&grey, 0, 0, w + 1, h + 1);
    } else {
        const std::int32_t t = Thickness();
        std::int32_t extent = length;
        if (extent == 0 && parent) {
            std::int32_t width = 0, height = 0;
            LWindowGetSize(parent, &width, &height);
            extent = vertical ? height : width;
        }
        // Centers a square grip of half the thickness. With t 8 and extent 100, d is 46, side 4
        // and e 2, so a vertical bar's grip starts at 2, 48 and its middle lies at 50.
        const std::int32_t d = (extent - t) / 2, side = t / 2, e = (t - side) / 2;
        if (vertical) {
            context.FillRect(&grey, float(e), float(d + e), float(side), float(side));
        } else {
            context.FillRect(&grey, float(d + e), float(e), float(side), float(side));
        }
    }
    const bool dark = parent && parent->UsesDarkTheme();
    const LGuiColorAlpha edge = dark ? LMakeColorAlpha(100, 100, 100) : LMakeColorAlpha(200, 200, 200);
    // Truncation keeps the edge lines a whole number of pixels wide: a scale of 2 gives 2.
    const auto lineWidth = float(std::trunc(parent ? LViewGetBackingScale(parent->view) : 1.0));
    if (vertical) {
        context.StrokeLine(edge, nullptr, 0, 0, 0, h, lineWidth);
        context.StrokeLine(edge, nullptr, w, 0, w, h, lineWidth);
    } else {
        context.StrokeLine(edge, nullptr, 0, 0, w, 0, lineWidth);
        context.StrokeLine(edge, nullptr, 0, h, w, h, lineWidth);
    }
}
