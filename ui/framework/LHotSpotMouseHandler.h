#pragma once
// A mouse handler that turns rectangles of its view into commands: a click
// inside a region posts the region's click command to the window bound to the
// view; moving into a region shows the pointing-hand cursor and posts the
// region's hover command (when it has one) once per region entered; leaving
// all regions brings the arrow back.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/framework/LMouseHandler.h"
#include "ui/framework/LTooltipBubble.h"

class LHotSpotMouseHandler : public LMouseHandler {
public:
    struct Region {
        std::int32_t id = 0;
        std::int32_t left = 0, top = 0, width = 0, height = 0;  // pixels of the view
        std::int32_t clickCommand = 0;
        std::int32_t hoverCommand = 0;  // 0: none

        bool Contains(std::int32_t x, std::int32_t y) const {
            return left <= x && x < left + width && top <= y && y < top + height;
        }
    };

    LHotSpotMouseHandler() = default;
    // Restores the arrow cursor.
    ~LHotSpotMouseHandler() override;

    void AddRegion(const Region& region) { regions_.push_back(region); }
    void ClearRegions() { regions_.clear(); }
    // The bubble tooltip shown for the regions (owned); it is hidden when the
    // mouse leaves the region it belongs to.
    void SetTooltip(std::unique_ptr<LTooltipBubble> tooltip);

    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnMouseMove(std::int32_t x, std::int32_t y) override;

    bool CursorIsHand() const { return cursorIsHand_; }
    std::int32_t HoveredRegion() const { return hovered_; }

private:
    // The position to use: the current event's location for a top-level
    // window's handler.
    void Locate(std::int32_t* x, std::int32_t* y) const;

    std::vector<Region> regions_;
    bool cursorIsHand_ = false;
    std::int32_t hovered_ = 0;
    std::unique_ptr<LTooltipBubble> tooltip_;
};
