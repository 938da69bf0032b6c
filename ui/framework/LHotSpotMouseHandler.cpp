/*
 * Mouse positions are tested against a list of rectangles, and hits become posted commands. Both
 * handlers first let Locate correct the position; moves also maintain the hand flag and the
 * hovered id, which decide when the arrow returns and when a hover command is due.
 */
#include "ui/framework/LHotSpotMouseHandler.h"

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LCursors.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "ui/framework/LTooltipBubble.h"
#include "ui/framework/LWindow.h"

LHotSpotMouseHandler::~LHotSpotMouseHandler() {
    tooltip_.reset();
    LCursorSetArrow();
}

void LHotSpotMouseHandler::SetTooltip(std::unique_ptr<LTooltipBubble> tooltip) { tooltip_ = std::move(tooltip); }

void LHotSpotMouseHandler::Locate(std::int32_t* x, std::int32_t* y) const {
    if (!window || !window->topLevel) return;
    std::int32_t ex = 0, ey = 0;
    if (GetEventLocation(&ex, &ey)) *x = ex, *y = ey;
}

// Where regions overlap, the one added first takes the click.
void LHotSpotMouseHandler::OnLeftDown(std::int32_t x, std::int32_t y) {
    Locate(&x, &y);
    for (const Region& region : regions_) {
        if (!region.Contains(x, y)) continue;
        LViewPostCommandToWindow(region.clickCommand, 0, LGetWindowForView(view));
        return;
    }
}

void LHotSpotMouseHandler::OnMouseMove(std::int32_t x, std::int32_t y) {
    Locate(&x, &y);
    const bool wasHand = cursorIsHand_;
    cursorIsHand_ = false;
    for (const Region& region : regions_) {
        if (region.Contains(x, y)) {
            LSetPointingHandCursor();
            cursorIsHand_ = true;
            // Moves within the same region post nothing; the id is recorded even when there is no
            // hover command to post.
            if (region.id != hovered_) {
                if (region.hoverCommand != 0 && window) window->PostCommand(region.hoverCommand);
                hovered_ = region.id;
            }
        } else if (region.id == hovered_ && tooltip_) {
            LTooltipHide(window, tooltip_.get());
        }
    }
    if (wasHand && !cursorIsHand_) {
        LCursorSetArrow();
        // Forgetting the region lets a later return to it post the hover command again.
        hovered_ = 0;
    }
}
