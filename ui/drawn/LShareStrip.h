#pragma once
// LShareStrip: the row of share icons at the right end of the tool bar's
// caption strip, left of the help button, and its "Share Options" menu. A
// click on an icon gives a share command; a right click where the icons are
// drawn opens the menu, even while the row is hidden, so that it can be
// brought back. Positions are pixels of the tool bar's view; icon offsets are
// relative to the right end and the top. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/LGuiImage.h"
#include "foundation/text/LString.h"
#include "ui/drawn/LPopupMenu.h"

class LPaintContext;
class LTabbedToolBarPrivate;

// Share commands and the row's own menu commands.
inline constexpr std::uint32_t kLShareHideIcons = 9301;
inline constexpr std::uint32_t kLShareShowIcons = 9302;
inline constexpr std::uint32_t kLShareShowIconsToo = 9303;
inline constexpr std::uint32_t kLShareOnFacebook = 9310;
inline constexpr std::uint32_t kLShareOnTwitter = 9311;
inline constexpr std::uint32_t kLShareOnLinkedIn = 9316;
inline constexpr std::uint32_t kLShareLikeMaker = 9320;

struct LShareIcon {
    std::uint32_t command = 0;
    std::int32_t x = 0;  // negative: left of the right end
    std::int32_t y = 0;
    bool hovered = false;
    bool pressedLook = false;
    bool lit = false;
    bool enabled = true;
    LGuiStateImage images;  // normal, dimmed and highlighted
    char tooltip[kLShortStringSize] = {};
};

class LShareStrip {
public:
    LShareStrip() = default;

    // Makes the four icons and the menu for the tool bar.
    void Build(LTabbedToolBarPrivate* owner);
    void Paint(LPaintContext& context);
    // The icon under the point while shown, or -1. The gap between two icons
    // belongs to the icon at its left.
    int IconAt(std::int32_t x, std::int32_t y) const;
    // The same test whether shown or not.
    int IconAtIgnoringShown(std::int32_t x, std::int32_t y) const;
    // Left button down: true when the point is on the row.
    bool Press(std::int32_t x, std::int32_t y);
    // Left button up: the pressed icon's command when released over it, else 0.
    std::uint32_t Release(std::int32_t x, std::int32_t y);
    // Mouse move: true when the row needs repainting.
    bool TrackHover(std::int32_t x, std::int32_t y);
    const char* GetHoveredTooltip() const;
    // Clears every hover; true when one was set.
    bool ClearHover();
    void Rescale(double newScale);
    std::int32_t Step() const;
    std::int32_t IconSize() const;

    LPopupMenu menu;
    LTabbedToolBarPrivate* owner = nullptr;
    bool shown = true;
    std::int32_t rightEnd = 0;
    std::int32_t top = 0;
    std::int32_t totalWidth = 0;
    std::int32_t count = 0;
    int hovered = -1;
    int previousHovered = -1;
    int pressed = -1;
    std::vector<std::unique_ptr<LShareIcon>> icons;  // creation order; the first is rightmost
    double scale = 1.0;
};
