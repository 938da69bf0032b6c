/*
 * Picks the first item and flavor that a drop target accepts and maps the drag point into the
 * target window's view. ChooseFlavor leaves its result in detectedFlavor and itemIndex, and Reset
 * clears them between drags.
 */
#include "ui/framework/LDropTarget.h"

#include <string>
#include <vector>

#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LDragViews.h"
#include "ui/framework/LDragDrop.h"
#include "ui/framework/LDropFlavors.h"
#include "ui/framework/LPasteboard.h"
#include "ui/framework/LWindow.h"

bool LDropTarget::ChooseFlavor() {
    detectedFlavor = kLFlavorNone;
    itemIndex = 0;
    if (!pasteboard) return false;
    pasteboard->Synchronize();
    std::uint64_t count = 0;
    if (!pasteboard->GetItemCount(&count) || count == 0) return false;
    for (std::uint64_t index = 1; index <= count; ++index) {
        std::vector<std::string> types;
        if (!pasteboard->GetItemFlavors(index, &types)) return false;
        for (const std::string& type : types) {
            // This registers types that are then declined too. Item order comes before type order:
            // a match on item 1's last type beats item 2's first.
            const std::uint32_t flavor = LDropTypeToFlavor(type);
            if (flavor != kLFlavorNone && AcceptsFlavor(flavor)) {
                itemIndex = index;
                detectedFlavor = flavor;
                return true;
            }
        }
    }
    return false;
}

LDragPoint LDropTarget::GetDragPoint(const LDragInfo& drag) const {
    if (!window || !window->view) return {};
    double x = drag.x, y = drag.y;
    if (!LViewMapPoint(drag.view, window->view, &x, &y)) return {};
    const double scale = LViewGetBackingScale(window->view);
    if (scale > 1) {
        x *= scale;
        y *= scale;
    }
    // Truncated without adding a half: 10.3 at scale 2 gives 20, where LDragGetWindowPoint gives
    // 21.
    return LDragPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

void LDropTarget::Reset() {
    // The pasteboard is only let go of here, not deleted.
    pasteboard = nullptr;
    detectedFlavor = kLFlavorNone;
    itemIndex = 0;
    files.Clear();
}
