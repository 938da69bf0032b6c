/*
 * Passes mouse events from the embedded handler to the control and converts sizes and scales to
 * pixels. Presses, releases and wheel steps go through unfiltered, while moves are checked against
 * the control's area and the mouse capture. The conversions read the parent window's dialog units.
 */
#include "ui/framework/LPaintControl.h"

#include <algorithm>
#include <cmath>

#include "ui/framework/LWindow.h"

// --- Mouse handler -------------------------------------------------------------

void LPaintControlMouseHandler::OnMouseEnter() { owner->OnMouseEnter(); }
void LPaintControlMouseHandler::OnMouseLeave() { owner->OnMouseLeave(); }
void LPaintControlMouseHandler::OnLeftDown(std::int32_t x, std::int32_t y) { owner->OnLeftDown(x, y); }
void LPaintControlMouseHandler::OnLeftDoubleClick(std::int32_t x, std::int32_t y) { owner->OnLeftDoubleClick(x, y); }
void LPaintControlMouseHandler::OnLeftUp(std::int32_t x, std::int32_t y) { owner->OnLeftUp(x, y); }
void LPaintControlMouseHandler::OnRightUp(std::int32_t x, std::int32_t y) { owner->OnRightUp(x, y); }
void LPaintControlMouseHandler::OnRightDown(std::int32_t x, std::int32_t y) { owner->OnRightDown(x, y); }

void LPaintControlMouseHandler::OnMouseMove(std::int32_t x, std::int32_t y) {
    // The point is in the drawing target's pixels; the control shows the part
    // from its origin on (a scrolled control: from its scroll offsets).
    const std::int32_t cx = x - owner->GetX(), cy = y - owner->GetY();
    // With origin 30 and width 100, x 129 gives 99 and is inside, x 130 gives 100 and is outside.
    // The control receives x and y, not the shifted cx and cy.
    const bool inside = cx >= 0 && cx < owner->Width() && cy >= 0 && cy < owner->Height();
    if (inside || owner->HoldsCapture()) owner->OnMouseMove(x, y);
}

void LPaintControlMouseHandler::OnScrollVertical(std::int32_t x, std::int32_t y, std::int32_t delta) {
    owner->OnScrollVertical(x, y, delta);
}

void LPaintControlMouseHandler::OnScrollHorizontal(std::int32_t x, std::int32_t y, std::int32_t delta) {
    owner->OnScrollHorizontal(x, y, delta);
}

// --- Control -------------------------------------------------------------------

LPaintControl::LPaintControl() : mouseHandler(this) {}

LPaintControl::~LPaintControl() { Detach(); }

std::int32_t LPaintControl::DialogUnitsX(float value) const {
    if (!IsBound() || !parent) return 0;
    // lround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<std::int32_t>(std::lround(value * parent->dialogUnitX));
}

std::int32_t LPaintControl::ScaleToPixels(float value) const {
    if (!parent) return 0;
    return static_cast<std::int32_t>(std::lround(value * parent->dialogUnitY));
}

void LPaintControl::BackingScaleChanged(double newScale) {
    if (!IsBound()) return;
    // Scales are compared as rounded whole numbers: 1.0 to 1.25 is ignored, 1.0 to 2.0 goes on.
    if (std::floor(backingScale + 0.5) == std::floor(newScale + 0.5)) return;
    const double scale = std::max(newScale, 1.0);
    // Runs before backingScale is stored, so an override can still read the old scale there.
    OnBackingScaleChanged(scale);
    if (parent) Invalidate();
    backingScale = scale;
}
