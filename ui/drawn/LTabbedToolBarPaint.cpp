// The tool bar's measuring, fitting and painting.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/LPaintContext.h"
#include "platform/qt/LSystemColors.h"
#include "ui/drawn/LDrawPainting.h"
#include "ui/drawn/LGreyColor.h"
#include "ui/drawn/LTabbedToolBar.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LPixelRounding.h"
#include "ui/framework/LWindow.h"

namespace {

// Scales each channel's high byte by f and drops the fraction: 255 at 0.77 gives 196. The result
// must fit a byte, so f must stay between 0 and 1, as with the 0.68 and 0.77 used in this file.
LRGBColor Times(const LRGBColor& c, double f) {
    return LMakeRGBColor(std::uint8_t((c.red >> 8) * f), std::uint8_t((c.green >> 8) * f),
                         std::uint8_t((c.blue >> 8) * f));
}

// Width of a text in a font, rounded up (measured without a view).
std::int32_t MeasureIn(const LFontDescription& font, const char* text) {
    // An empty caption costs no scratch context. The 1 by 1 bitmap exists just to carry the font,
    // which lets LayoutButtons measure outside a paint.
    if (!text || !*text) return 0;
    LPaintContext scratch;
    scratch.CreateBitmapContext(1, 1);
    scratch.SetFont(font);
    float width = 0, height = 0;
    scratch.MeasureText(&width, &height, text, LBoundingBox2T<float>{}, LDrawTextFormat{});
    return static_cast<std::int32_t>(std::ceil(width));
}

// Measures a fixed sample with a tall letter and a descender, so the caption band has the same
// height whatever the button's own text is.
std::int32_t TextHeightIn(const LFontDescription& font) {
    LPaintContext scratch;
    scratch.CreateBitmapContext(1, 1);
    scratch.SetFont(font);
    float width = 0, height = 0;
    scratch.MeasureText(&width, &height, "Ag", LBoundingBox2T<float>{}, LDrawTextFormat{});
    return static_cast<std::int32_t>(std::ceil(height));
}

// The text must not be null, since strlen reads it at once; the caption arrays passed here meet
// that.
void DrawCaption(LPaintContext& context, const char* text, float x, float y, float width, float height,
                 const LRGBColor& colour, int horizontal) {
    LDrawTextFormat format;
    format.horizontal = horizontal;
    format.vertical = 1;
    format.trim = 3;
    LDrawText(context, text, std::strlen(text), LDrawRect{x, y, x + width, y + height}, format, colour);
}

}  // namespace

std::int32_t LTabbedToolBarPrivate::CaptionTextWidth(const char* text) { return MeasureIn(captionFont, text); }

// The minimum applies to the text part alone; margins are added and shrink taken off afterwards,
// so a shrunk tab may end below the minimum. At scale 1 with text 40, minimum 30 and margin 5, the
// width is max(30, 48) + 10 = 58.
std::int32_t LTabbedToolBarPrivate::TabWidth(const LToolBarTab& tab) {
    return std::max(minTabWidth, CaptionTextWidth(tab.caption) + LTruncToPixels(8 * scale)) + 2 * captionMargin -
           tab.shrink;
}

// Counts the gaps between visible tabs but not the one before the first. Code that needs the right
// end of the last caption must add tabGap itself, as Paint does for the share strip.
std::int32_t LTabbedToolBarPrivate::TabsWidth() {
    std::int32_t total = 0;
    bool first = true;
    for (const auto& tab : tabs) {
        if (tab->flags & kLTabHidden) continue;
        if (!first) total += tabGap;
        total += TabWidth(*tab);
        first = false;
    }
    return total;
}

// Sizes one button and places it at the cursor, which then moves past it. A hidden button leaves
// the cursor alone and keeps its old x and width, so callers test hidden before they read its
// position.
void LTabbedToolBarPrivate::LayoutButton(LToolBarButton& button, std::int32_t& cursor, bool leftToRight,
                                         std::int32_t height) {
    if (button.hidden) return;
    const double dx = parent ? parent->dialogUnitX : 0.0;
    std::int32_t width;
    if (button.IsGap()) {
        width = LTruncToPixels(10 * scale);
    } else if (button.overflow) {
        width = LTruncToPixels(22 * scale);
    } else {
        const std::int32_t text = MeasureIn(buttonFont, button.caption);
        const std::int32_t content = LRoundToPixels(2 * dx) + text;
        // A short caption still gets a minimum width. A split button then adds its arrow part but
        // gives back up to 2.5 dx of the slack beside the text. At scale 1 with dx 2 and text 20,
        // content is 24 and width 40; a split button becomes 40 + 4 - 5 = 39, an arrow button 44.
        // With no slack, the split button grows by the full extra.
        width = std::max(content, LTruncToPixels(32 * scale) + LRoundToPixels(4 * dx));
        const std::int32_t extra = LRoundToPixels(1.875 * dx);
        if (button.style & kLToolSplit)
            width = width + extra - std::max(0, std::min(LRoundToPixels(2.5 * dx), width + extra - (content + extra)));
        else if (button.style & kLToolArrow)
            width += extra;
    }
    // Running leftwards, the cursor moves before the button is placed, running rightwards after
    // it, so x is the left edge in both directions.
    if (!leftToRight) cursor -= width;
    button.x = cursor;
    button.width = width;
    button.y = captionStripHeight;
    button.height = height;
    if (leftToRight) cursor += width;
}

void LTabbedToolBarPrivate::LayoutButtons() { FitButtons(nullptr); }

// Settles which gaps show, packs the left group from the left and the right group from the right,
// then drops left buttons that collide. With a null context it does all of this except the
// drawing, so hidden, shown and the positions come out as in a paint. The last entry of a tab's
// buttons must be its overflow button.
void LTabbedToolBarPrivate::FitButtons(LPaintContext* context) {
    LToolBarTab* tab = ActiveTab();
    if (!tab || tab->buttons.empty()) return;
    auto& buttons = tab->buttons;
    const int n = static_cast<int>(buttons.size());
    LToolBarButton& overflow = *buttons[static_cast<std::size_t>(n - 1)];
    // Hidden first, so that it does not count as a visible button in the gap pass below; it comes
    // back only if the groups collide.
    overflow.hidden = true;

    // Separators and spaces stand only between visible buttons.
    bool visibleAfter = false;
    int leftmostReshown = -1;
    // Walks from the right, so each gap knows whether a visible button stands between it and the
    // next gap. Of two neighbouring gaps only the right one is shown again; a space on the left is
    // hidden, while a separator keeps its state. The hidden flag of a space is thus recomputed
    // here, and a value set elsewhere does not last.
    for (int i = n - 1; i >= 0; --i) {
        LToolBarButton& button = *buttons[static_cast<std::size_t>(i)];
        if (button.IsGap()) {
            if (visibleAfter) {
                button.hidden = false;
                leftmostReshown = i;
            } else if (button.style & kLToolSpace) {
                button.hidden = true;
            }
            visibleAfter = false;
        } else if (!button.hidden) {
            visibleAfter = true;
        }
    }
    // Checking the leftmost reshown gap is enough: a visible button follows it before the next
    // gap, so the later ones already have a button on their left.
    if (leftmostReshown >= 0) {
        bool visibleBefore = false;
        for (int i = 0; i < leftmostReshown && !visibleBefore; ++i) {
            const LToolBarButton& button = *buttons[static_cast<std::size_t>(i)];
            visibleBefore = !button.IsGap() && !button.hidden;
        }
        if (!visibleBefore) buttons[static_cast<std::size_t>(leftmostReshown)]->hidden = true;
    }

    // Left group: up to and including the first separator.
    const std::int32_t W = Width();
    int separator = -1;
    std::int32_t cursor = 0;
    for (int i = 0; i < n; ++i) {
        LToolBarButton& button = *buttons[static_cast<std::size_t>(i)];
        LayoutButton(button, cursor, true, buttonAreaHeight - 2);
        // The style is tested even when the separator is hidden, so it still divides the groups.
        if (button.style & kLToolSeparator) {
            separator = i;
            break;
        }
    }
    // Without a separator this is n, which leaves the right group empty and makes its loops do
    // nothing.
    const int rightFirst = separator >= 0 ? separator + 1 : n;
    // Places the right group from its last button back, leaving out the overflow button, and
    // returns the group's left edge. From 299, with widths 40 for the last and 50 for the one
    // before, the buttons land at 259 and 209.
    auto placeRight = [&](std::int32_t start) {
        std::int32_t c = start;
        for (int i = n - 2; i >= rightFirst; --i)
            LayoutButton(*buttons[static_cast<std::size_t>(i)], c, false, buttonAreaHeight);
        return c;
    };
    cursor = placeRight(W - 1);
    // Shown just for this call, because LayoutButton skips hidden buttons; the position is
    // replaced below if the bar is crowded.
    overflow.hidden = false;
    LayoutButton(overflow, cursor, false, buttonAreaHeight);
    overflow.hidden = true;

    // Does the left group run into the right one?
    std::int32_t rightStart = W - 1;
    // Hidden buttons are passed over because their x is left from an earlier layout.
    for (int i = rightFirst; i < n - 1; ++i) {
        if (!buttons[static_cast<std::size_t>(i)]->hidden) {
            rightStart = buttons[static_cast<std::size_t>(i)]->x;
            break;
        }
    }
    bool crowded;
    if (separator >= 0) {
        // Only the separator's left edge counts. With the separator at 200 and the right group at
        // 209 the bar is not crowded, although a 10 pixel separator would end at 210; the last
        // loop then drops the separator alone, and a button ending at 200 stays.
        crowded = buttons[static_cast<std::size_t>(separator)]->x >= rightStart;
    } else {
        std::int32_t leftEnd = 0;
        for (int i = 0; i < n - 1; ++i) {
            const LToolBarButton& button = *buttons[static_cast<std::size_t>(i)];
            if (!button.hidden) leftEnd = button.x + button.width;
        }
        crowded = leftEnd > W - 1;
    }
    if (crowded) {
        // The overflow button takes the right end and the right group is placed again beside it.
        // At scale 1 and W 300 it stands at 277, which moves buttons of 40 and 50 from 259 and 209
        // to 237 and 187.
        overflow.hidden = false;
        std::int32_t c = W - 1;
        LayoutButton(overflow, c, false, buttonAreaHeight);
        for (int i = n - 2; i >= rightFirst; --i)
            LayoutButton(*buttons[static_cast<std::size_t>(i)], c, false, buttonAreaHeight);
    }

    // Left-group buttons reaching the first visible button of the right
    // (or the overflow button) go to the overflow menu.
    std::int32_t limit = W;
    // Runs to n - 1, so with a separator and no visible right button the overflow button itself
    // sets the limit.
    for (int i = rightFirst; i < n; ++i) {
        const LToolBarButton& button = *buttons[static_cast<std::size_t>(i)];
        if (!button.hidden) {
            limit = button.x;
            break;
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        LToolBarButton& button = *buttons[static_cast<std::size_t>(i)];
        if (button.hidden) {
            button.shown = false;
            continue;
        }
        // A button that ends exactly on the limit is dropped too. It keeps hidden false with shown
        // false, which tells it apart from a button hidden on purpose, and it loses its hover,
        // press and tooltip state because it is no longer drawn.
        if (i < rightFirst && button.x + button.width >= limit) {
            button.shown = button.tooltipShown = button.hovered = button.pressed = false;
            continue;
        }
        if (context) PaintButton(*context, button);
        button.shown = true;
    }
}

// Covers the whole area, so it must run before FitButtons paints the buttons over it.
void LTabbedToolBarPrivate::PaintButtonArea(LPaintContext& context) {
    LDrawFillGradient(context, colours.areaTop, colours.areaBottom, 0, float(captionStripHeight), float(Width()),
                      float(buttonAreaHeight));
    const std::int32_t y = captionStripHeight + buttonAreaHeight - 1;
    const std::int32_t line[] = {0, y, Width(), y};
    LDrawPolyline(context, LGreyColor(0), 1.0f, line, 2);
}

void LTabbedToolBarPrivate::PaintButton(LPaintContext& context, LToolBarButton& button) {
    const bool darkNow = IsDarkTheme();
    const double dx = parent ? parent->dialogUnitX : 0.0;
    const double dy = parent ? parent->dialogUnitY : 0.0;
    const std::int32_t s4 = LTruncToPixels(4 * scale);
    if (button.style & kLToolSeparator) {
        const std::int32_t x = button.x + button.width / 2;
        const std::int32_t line[] = {x, button.y + s4, x, button.y + button.height - s4};
        LDrawPolyline(context, colours.borderPen1.colour, 1.0f, line, 2);
        return;
    }
    if (button.style & kLToolSpace) return;

    const bool splitOrArrow = (button.style & (kLToolSplit | kLToolArrow)) != 0;
    const std::int32_t reserve = splitOrArrow ? LRoundToPixels(1.875 * dx) : 0;
    const std::int32_t x = button.x, y = button.y, w = button.width, h = button.height;
    const std::int32_t left = x + 1, right = x + w - 2, top = y + 2, bottom = y + h - 3;
    // Draws a button face with its corners cut by 2 pixels. The ninth point repeats the first to
    // close the outline. The arrowPart flag changes the colour in the dark look only.
    auto frame = [&](std::int32_t l, std::int32_t r, bool sunken, bool arrowPart) {
        const LRGBColor control = LSystemColors::ControlBackground();
        const LRGBColor from = darkNow ? (arrowPart ? LGreyColor(100) : LGreyColor(75)) : LGreyColor(255);
        const LRGBColor to =
            darkNow ? (sunken ? LGreyColor(51) : LGreyColor(57)) : Times(control, sunken ? 0.68 : 0.77);
        LDrawFillGradient(context, from, to, float(l), float(top), float(r - l), float(bottom - top));
        const std::int32_t outline[] = {l + 2, top, r - 2, top, r, top + 2, r, bottom - 2, r - 2, bottom,
                                        l + 2, bottom, l, bottom - 2, l, top + 2, l + 2, top};
        LDrawPolyline(context, sunken ? LGreyColor(0) : colours.borderPen2.colour, 1.0f, outline, 9);
    };
    if (button.overflow) {
        if (button.hovered || button.pressed) frame(left, right, button.pressed, false);
        // A double chevron pointing right.
        const std::int32_t cy = y + h / 2, half = LTruncToPixels(4 * scale);
        // This array hides the member of the same name within the block; the frame lambda above
        // still reads the member. The three strokes lie at offsets -1, 0 and 1, giving the black
        // chevron a light left edge and a grey-blue right one.
        const LRGBColor colours[] = {LGreyColor(255), LGreyColor(0), LMakeRGBColor(96, 96, 128)};
        for (int chevron = 0; chevron < 2; ++chevron) {
            const std::int32_t cx = x + w / 2 - LTruncToPixels(3 * scale) + chevron * LTruncToPixels(5 * scale);
            for (int line = 0; line < 3; ++line) {
                const std::int32_t points[] = {cx - half / 2 + line - 1, cy - half, cx + half / 2 + line - 1, cy,
                                               cx - half / 2 + line - 1, cy + half};
                LDrawPolyline(context, colours[line], 1.0f, points, 3);
            }
        }
        return;
    }
    // A checked button looks like a pressed one, and both win over hovering.
    const bool sunken = button.pressed || button.checked;
    if (sunken)
        frame(left, right, true, false);
    else if (button.hovered)
        frame(left, right, false, false);
    if ((button.style & kLToolSplit) && (button.hovered || button.arrowPressed || button.pressed)) {
        const std::int32_t split = x + w / 2 + 19;
        // A narrow button has no room for a divider. It first appears at width 43, where 21 + 19 =
        // 40 lies left of the right edge at 41; at 42 both are 40.
        if (split < right) {
            if (button.arrowPressed) frame(split, right, true, true);
            const std::int32_t line[] = {split, top + 1, split, bottom - 1};
            LDrawPolyline(context, colours.borderPen1.colour, 1.0f, line, 2);
        }
    }

    // The image above the caption.
    if (!button.imageTried) {
        // Set before loading, so a picture that fails to load is not tried again on each paint. To
        // load another image, clear this flag and empty the slot as well. A picture already in the
        // slot is kept and gets no Build here.
        button.imageTried = true;
        if (button.images.image.IsEmpty() && LoadImage(std::abs(button.image), &button.images.image))
            button.images.Build();
    }
    // The arrow part is left out of the centring, so the image stands over the caption, which uses
    // the same reduced width.
    const std::int32_t imageX = x + (w - reserve - imageBox) / 2;
    const std::int32_t imageY = y + LTruncToPixels(4 * scale);
    if ((button.style & kLToolArrow) && button.pressed && button.active && !button.disabled) {
        LDrawFillGradient(context, LGreyColor(160), LGreyColor(210), float(imageX - s4), float(imageY - s4),
                          float(imageBox + LTruncToPixels(16 * scale)), float(imageBox + LTruncToPixels(6 * scale)));
        context.StrokeRectXYWH(LDrawAlpha(LGreyColor(130)), nullptr, float(imageX - s4), float(imageY - s4),
                               float(imageBox + LTruncToPixels(16 * scale)),
                               float(imageBox + LTruncToPixels(6 * scale)), 1.0f);
    }
    const bool disabled = button.disabled || !button.active;
    // Disabled wins over sunken, so a checked button that is disabled shows its greyed picture. An
    // empty picture is skipped and the caption is still drawn.
    const LGuiCocoaImage& picture = disabled ? button.images.greyed
                                    : sunken  ? button.images.darkened
                                              : button.images.image;
    if (!picture.IsEmpty()) picture.Draw(context.port, imageX, imageY, imageBox, imageBox);

    // The caption line at the bottom of the button.
    context.SetFont(buttonFont);
    const std::int32_t band = LRoundToPixels(0.25 * dy) + TextHeightIn(buttonFont);
    const LRGBColor text = darkNow ? LGreyColor(disabled ? 160 : 255) : LGreyColor(disabled ? 128 : 0);
    DrawCaption(context, button.caption, float(x), float(y + h - band), float(w - reserve), float(band), text, 1);

    // Drop arrows.
    if (splitOrArrow) {
        const std::int32_t arrowHeight = LTruncToPixels(7 * scale);
        std::int32_t ax;
        std::int32_t ay = y + h / 2 - arrowHeight / 2;
        if (button.style & kLToolArrow) {
            ax = x + w / 2 + LTruncToPixels(19 * scale);
            if (button.pressed) {
                ax += LTruncToPixels(scale);
                ay += LTruncToPixels(scale);
            }
        } else {
            const std::int32_t split = x + w / 2 + 19;
            ax = (split + right) / 2;
        }
        const LRGBColor arrow = darkNow ? LGreyColor(button.active ? 205 : 160) : LGreyColor(disabled ? 128 : 0);
        // Each row is two pixels shorter than the one above, which makes a triangle pointing down:
        // at scale 1 the first row reaches 6 pixels to either side of ax and the seventh is a
        // single point.
        for (std::int32_t row = 0; row < arrowHeight; ++row) {
            const std::int32_t half = arrowHeight - row - 1;
            const std::int32_t line[] = {ax - half, ay + row, ax + half, ay + row};
            LDrawPolyline(context, arrow, 1.0f, line, 2);
        }
    }
}

// Lays out the whole bar as it draws it, storing the tab, help, share strip and overflow positions
// in the members. With no width it returns early and those keep their previous values.
void LTabbedToolBarPrivate::Paint(LPaintContext& context) {
    const std::int32_t W = Width();
    if (W <= 0) return;
    LDrawFillRect(context, colours.background, 0, 0, float(W), float(captionStripHeight));
    const std::int32_t reserved = iconSize + 2 * halfGap;
    tabAreaRight = W - reserved;
    // TabWidth subtracts shrink, so the values of the last paint must go before the captions are
    // measured; otherwise tabs would not grow back after the window widens.
    for (const auto& tab : tabs) tab->shrink = 0;
    const std::int32_t lineY = captionStripHeight - 1;
    const std::int32_t line[] = {0, lineY, W, lineY};
    LDrawPolyline(context, colours.borderPen1.colour, 1.0f, line, 2);

    // The active tab is never a hidden one.
    if (activeTab >= 0 && activeTab < static_cast<int>(tabs.size()) &&
        (tabs[static_cast<std::size_t>(activeTab)]->flags & kLTabHidden)) {
        // Looks to the right first, then to the left, and keeps the index if every tab is hidden.
        // The index is assigned directly, without SelectTab, so no tab command is sent from here.
        int next = -1;
        for (int i = activeTab + 1; i < static_cast<int>(tabs.size()) && next < 0; ++i)
            if (!(tabs[static_cast<std::size_t>(i)]->flags & kLTabHidden)) next = i;
        for (int i = activeTab - 1; i >= 0 && next < 0; --i)
            if (!(tabs[static_cast<std::size_t>(i)]->flags & kLTabHidden)) next = i;
        if (next >= 0) activeTab = next;
    }

    // Captions wider than the tab area give up width from the last tab on.
    context.SetFont(captionFont);
    std::int32_t total = TabsWidth();
    if (total > tabAreaRight) {
        std::int32_t excess = total - tabAreaRight;
        for (int i = static_cast<int>(tabs.size()) - 1; i >= 0 && excess > 0; --i) {
            LToolBarTab& tab = *tabs[static_cast<std::size_t>(i)];
            if (tab.flags & kLTabHidden) continue;
            // A tab may shrink until 8 pixels remain beyond its text. With width 58 and text 40 it
            // can give 10, so an excess of 15 takes 10 from the last such tab and 5 from the one
            // before. If all the room together is too small, the captions still exceed the area.
            const std::int32_t room = TabWidth(tab) - 8 - CaptionTextWidth(tab.caption);
            const std::int32_t take = excess < 1 ? 0 : std::max(0, std::min(room, excess));
            tab.shrink = take;
            excess -= take;
        }
        total = TabsWidth();
    }
    std::int32_t x = tabGap;
    bool first = true;
    const std::int32_t t = LTruncToPixels(scale);
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        LToolBarTab& tab = *tabs[static_cast<std::size_t>(i)];
        if (tab.flags & kLTabHidden) continue;
        if (!first) x += tabGap;
        first = false;
        // Hidden tabs skip this and keep old positions, so their flag must be tested before x or
        // width is used.
        tab.x = x;
        tab.width = TabWidth(tab);
        const bool isActive = i == activeTab, isHovered = i == hoveredTab && !isActive;
        if (isActive || isHovered) {
            // The active tab in the first scheme, a hovered one in the second.
            const LToolBarColourScheme& scheme = colours.schemes[isActive ? 0 : 1];
            const LRGBColor fill = isActive ? scheme.colour1 : scheme.colour2;
            const LRGBColor frameColour = scheme.pen1.colour;
            LDrawFillRect(context, fill, float(x + t), float(topGap + t), float(tab.width - t), float(captionHeight));
            // Four points leave the outline open at the bottom, so the tab runs into the button
            // area.
            const std::int32_t outline[] = {x, captionHeight, x, topGap, x + tab.width, topGap, x + tab.width,
                                            captionHeight + t};
            LDrawPolyline(context, frameColour, 1.0f, outline, 4);
        }
        context.SetFont(captionFont);
        // The caption is drawn in the context's first colour, so that colour is saved and put back
        // for whatever is drawn next.
        const LGuiColorAlpha ink = context.colors[0];
        context.colors[0] = LDrawAlpha(colours.captionText);
        context.DrawTextDefault(tab.caption, float(x + captionMargin), float(topGap + captionMargin),
                                float(tab.width - 2 * captionMargin), float(captionHeight - 2 * captionMargin));
        context.colors[0] = ink;
        x += tab.width;
    }

    // The help button.
    helpX = W - iconSize - halfGap;
    helpY = (captionStripHeight - iconSize) / 2;
    const LGuiCocoaImage& help = helpPress == 1 && helpPressedInside ? helpImage.darkened : helpImage.image;
    if (!help.IsEmpty()) help.Draw(context.port, helpX, helpY, iconSize, iconSize);

    // The share strip hides itself when the captions need its room.
    shareStrip.rightEnd = W - reserved - halfGap;
    shareStrip.top = (captionStripHeight - iconSize) / 2;
    // Compares the strip's left end with the right end of the last caption: total 150 and tabGap 2
    // need 152, so a strip of 100 ending at 272 fits, starting at 172.
    const bool fits = shareStrip.rightEnd - shareStrip.totalWidth >= total + tabGap;
    if (shareStrip.shown && !fits) {
        shareStrip.shown = false;
        // Keeps the strip allowed, so it returns by itself once there is room. A strip hidden with
        // this flag false stays hidden however wide the bar is. The menu items are switched along
        // with it so that only the opposite action is offered.
        shareStripAllowed = true;
        shareStrip.menu.EnableItem(kLShareHideIcons, false);
        shareStrip.menu.EnableItem(kLShareShowIcons, true);
    } else if (!shareStrip.shown && shareStripAllowed && fits) {
        shareStrip.shown = true;
        shareStrip.menu.EnableItem(kLShareHideIcons, true);
        shareStrip.menu.EnableItem(kLShareShowIcons, false);
    }
    shareStrip.Paint(context);

    // The anchor is the bar's right edge, from the top to the bottom of the button area.
    overflowAnchor[0] = W;
    overflowAnchor[1] = captionStripHeight;
    overflowAnchor[2] = W;
    overflowAnchor[3] = captionStripHeight + buttonAreaHeight;
    PaintButtonArea(context);
    context.SetFont(buttonFont);
    FitButtons(&context);
}
