#pragma once
// LVMoveBar: the drag bar between two panes of a window. Vertical bars move
// left and right, horizontal bars up and down. The position is kept between
// a minimum and a maximum share of the total extent (the width of the
// window's view when no total is set); dragging moves the bar, remembers its share, lays the
// window out again and shows the resize cursor that fits where the bar is.
// The bar is drawn as a grey grip between two edge lines (the whole bar
// while it is dragged).

#include <climits>
#include <cstdint>

#include "ui/framework/LPaintControl.h"

class LVMoveBar : public LPaintControl {
public:
    LVMoveBar() = default;

    // Makes the host view with the id and binds the bar; the view does not
    // paint its background.
    bool Create(LWindow* window, std::int32_t id, std::int32_t top, std::int32_t length);
    // Each limit is kept between 0.15 and 0.85 (0.15 at or below 0.15).
    void SetRatioLimits(double minimum, double maximum);
    void SetRatio(double ratio);
    void SetSpan(std::int32_t top, std::int32_t length);
    std::int32_t GetPosition() const { return position; }
    void SetTotal(std::int32_t value);
    std::int32_t GetTotal() const;
    // Keeps the position between the limits and brings the bar to the front.
    virtual void SetPosition(std::int32_t value);
    // SetPosition, then places the bar's view.
    void Place(std::int32_t value);
    // The bar's thickness in pixels: 8 points (8 without a window).
    std::int32_t Thickness() const;

    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnMouseLeave() override;
    void Paint(LPaintContext& context) override;

    std::int32_t total = 0;        // 0: the width of the window's view
    double ratio = 0;              // position / total
    bool vertical = true;
    std::int32_t position = INT_MAX;
    std::int32_t top = 0;
    std::int32_t length = 0;       // below 1: the height of the window's view
    double minRatio = 0.15;
    double maxRatio = 0.85;
    bool resizeCursorShown = false;

private:
    std::int32_t id_ = 0;
};
