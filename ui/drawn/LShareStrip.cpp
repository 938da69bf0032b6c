/*
 * Lays the share icons out leftwards from rightEnd and turns mouse positions into share commands.
 * Build comes first, because the icon size and gap are read from the owner it stores; without an
 * owner both sizes are 0 and nothing is drawn or hit. Press remembers an icon in pressed,
 * TrackHover then follows that icon alone, and Release answers its command and forgets it.
 */
#include "ui/drawn/LShareStrip.h"

#include <cmath>

#include "foundation/text/LUtf.h"
#include "graphics/LPaintContext.h"
#include "ui/drawn/LTabbedToolBar.h"

namespace {

struct IconDef {
    std::uint32_t command;
    int image;
    const char* tooltip;
};

// In creation order: the first is rightmost.
constexpr IconDef kIcons[] = {
    {kLShareOnLinkedIn, 321, "Share Tessary on LinkedIn"},
    {kLShareOnTwitter, 320, "Share Tessary on Twitter"},
    {kLShareOnFacebook, 318, "Share Tessary on Facebook"},
    {kLShareLikeMaker, 319, "Like Orvel Software on Facebook"},
};

}  // namespace

std::int32_t LShareStrip::IconSize() const { return owner ? owner->iconSize : 0; }
std::int32_t LShareStrip::Step() const { return owner ? owner->halfGap + owner->iconSize : 0; }

// To be called once per strip, as it adds to icons, count and totalWidth without clearing them.
void LShareStrip::Build(LTabbedToolBarPrivate* toolBar) {
    owner = toolBar;
    scale = toolBar->scale;
    const std::int32_t step = Step();
    for (const IconDef& def : kIcons) {
        auto icon = std::make_unique<LShareIcon>();
        icon->command = def.command;
        totalWidth += step;
        // The width grows before it is used, so an offset is the icon's left edge. With a step of
        // 20 the offsets are -20, -40, -60 and -80, and totalWidth ends at 80.
        icon->x = -totalWidth;
        icon->y = 0;
        icon->enabled = true;
        icon->images.LoadResourceOnce(def.image);
        Utf8SafeCopy(icon->tooltip, def.tooltip, sizeof icon->tooltip);
        ++count;
        icons.push_back(std::move(icon));
    }
    menu.BeginSubmenu("Share Options");
    menu.AddItem(kLShareLikeMaker, "Like Orvel Software on Facebook");
    menu.AddSeparator();
    menu.AddItem(kLShareOnFacebook, "Share Tessary on Facebook");
    menu.AddItem(kLShareOnTwitter, "Share Tessary on Twitter");
    menu.AddItem(kLShareOnLinkedIn, "Share Tessary on LinkedIn");
    menu.AddSeparator();
    menu.AddItem(kLShareHideIcons, "Hide share icons");
    menu.AddItem(kLShareShowIcons, "Show share icons");
    menu.EndSubmenu();
    // The row starts out shown, so there is nothing to bring back yet.
    menu.EnableItem(kLShareShowIcons, false);
}

void LShareStrip::Paint(LPaintContext& context) {
    if (!owner || !shown) return;
    const std::int32_t side = IconSize();
    for (const auto& icon : icons) {
        const LGuiCocoaImage* image = &icon->images.greyed;
        if (icon->enabled) image = icon->lit ? &icon->images.darkened : &icon->images.image;
        if (image->IsEmpty()) continue;
        image->Draw(context.port, rightEnd + icon->x, top + icon->y, side, side);
    }
}

int LShareStrip::IconAtIgnoringShown(std::int32_t x, std::int32_t y) const {
    const std::int32_t step = Step();
    if (step <= 0) return -1;
    if (y < top || y >= top + IconSize()) return -1;
    // With rightEnd 500, step 20 and four icons, x from 481 to 499 gives index 0 and 461 to 480
    // gives 1. The lower bound excludes 420, where the division would give 4, one past the last
    // icon.
    if (x < rightEnd + 1 - totalWidth || x >= rightEnd) return -1;
    const int index = (rightEnd - x) / step;
    // An icon whose picture was not found is not drawn and not hit.
    if (index < 0 || index >= static_cast<int>(icons.size()) || icons[static_cast<std::size_t>(index)]->images.image.IsEmpty())
        return -1;
    return index;
}

int LShareStrip::IconAt(std::int32_t x, std::int32_t y) const { return shown ? IconAtIgnoringShown(x, y) : -1; }

bool LShareStrip::Press(std::int32_t x, std::int32_t y) {
    if (!shown) return false;
    // Dropping the hovered index also stops the tooltip while the button is held.
    hovered = -1;
    const int index = IconAt(x, y);
    if (index < 0 || index >= static_cast<int>(icons.size())) return false;
    pressed = index;
    for (int i = 0; i < static_cast<int>(icons.size()); ++i) {
        icons[i]->pressedLook = icons[i]->lit = i == index;
    }
    // A disabled icon still takes the click, but with pressed at -1 Release answers 0.
    if (!icons[index]->enabled) pressed = -1;
    return true;
}

std::uint32_t LShareStrip::Release(std::int32_t x, std::int32_t y) {
    for (const auto& icon : icons) icon->pressedLook = icon->lit = false;
    std::uint32_t command = 0;
    // IconAt gives -1 while the row is hidden, so hiding it during a press also cancels the
    // command.
    if (pressed >= 0 && pressed < static_cast<int>(icons.size()) && IconAt(x, y) == pressed)
        command = icons[pressed]->command;
    pressed = -1;
    return command;
}

bool LShareStrip::TrackHover(std::int32_t x, std::int32_t y) {
    if (!shown) return false;
    if (pressed < 0) {
        previousHovered = hovered;
        int index = IconAt(x, y);
        if (index >= static_cast<int>(icons.size())) index = -1;
        hovered = index;
        if (hovered == previousHovered) return false;
        for (int i = 0; i < static_cast<int>(icons.size()); ++i) icons[i]->hovered = i == hovered;
        return true;
    }
    // While the button is held, the pressed icon loses its lit look when the pointer leaves it and
    // regains it on return; the other icons do not react.
    LShareIcon& icon = *icons[pressed];
    const bool over = IconAt(x, y) == pressed;
    const bool changed = icon.lit != over || icon.hovered != over;
    icon.lit = icon.hovered = over;
    return changed;
}

const char* LShareStrip::GetHoveredTooltip() const {
    if (hovered < 0 || hovered >= static_cast<int>(icons.size())) return nullptr;
    return icons[hovered]->tooltip;
}

// The answer comes from the icons' own flags, because during a press TrackHover sets the icon's
// flag while the hovered index stays at -1.
bool LShareStrip::ClearHover() {
    bool any = false;
    for (const auto& icon : icons) {
        any = any || icon->hovered;
        icon->hovered = false;
    }
    hovered = -1;
    return any;
}

void LShareStrip::Rescale(double newScale) {
    if (newScale == scale || scale <= 0) return;
    const double factor = newScale / scale;
    for (const auto& icon : icons) {
        // Offsets are zero or negative, so subtracting 0.5 before truncating rounds to the nearest
        // pixel: -25 at factor 1.5 is -37.5 and becomes -38, and 0 stays 0.
        icon->x = static_cast<std::int32_t>(std::trunc(icon->x * factor - 0.5));
        icon->y = static_cast<std::int32_t>(std::trunc(icon->y * factor - 0.5));
    }
    scale = newScale;
    // Step reads the owner's current sizes, so these must already be at the new scale for the
    // width to match the offsets.
    totalWidth = count * Step();
}
