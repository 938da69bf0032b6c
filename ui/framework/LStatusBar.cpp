/*
 * Draws a strip of parts along the bottom of a window and answers the mouse on it. The painter, a
 * paint control that Create binds to the window, passes painting and mouse events on to the bar.
 * Painting and hit testing both walk the same part widths from the left, so what is drawn and what
 * is clicked agree. Create has to succeed before SetPartCount or SetPartText has any effect, while
 * tooltips, commands and icons are stored at any time.
 */
#include "ui/framework/LStatusBar.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/LUtf.h"
#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LGUILayoutWindow.h"
#include "ui/framework/LWindow.h"

namespace {

constexpr double kBarHeightPoints = 30.0;

LRGBColor Grey(std::uint8_t v) { return LMakeRGBColor(v, v, v); }

}  // namespace

// Parts differ only from left to right, so the vertical position is dropped.
void LStatusBarPainter::OnMouseMove(std::int32_t x, std::int32_t) { bar_->OnMouseMove(x); }
void LStatusBarPainter::OnMouseLeave() { bar_->OnMouseExit(); }
void LStatusBarPainter::OnLeftUp(std::int32_t x, std::int32_t) { bar_->OnClick(x); }
void LStatusBarPainter::Paint(LPaintContext& context) { bar_->Paint(context); }

LStatusBar::LStatusBar() : painter(this) {}

// Detached here so that the view does not go on calling a painter that is about to be gone.
LStatusBar::~LStatusBar() { painter.Detach(); }

bool LStatusBar::Ready() const { return painter.IsBound() && painter.parent; }

void LStatusBar::Redraw() {
    if (Ready()) painter.Invalidate();
}

// 30 pixels at scale 1 and 60 at scale 2; scale 1 is assumed until the painter has a window.
std::int32_t LStatusBar::Height() const {
    const double scale = painter.parent ? LViewGetBackingScale(painter.parent->view) : 1.0;
    return static_cast<std::int32_t>(kBarHeightPoints * scale);
}

bool LStatusBar::Create(LNativeView* view) {
    LWindow* window = LGetWindowForView(view);
    if (!window) return false;
    if (!window->AddPaintControl(kLStatusBarId, LPaintControlFlags{})) return false;
    if (!painter.Attach(window, kLStatusBarId)) return false;
    parentView = view;
    UpdateFont();
    // With the bar's view in place the window's client height already leaves
    // out the bar's 30 points; the bar takes the strip below it.
    std::int32_t width = 0, height = 0;
    LWindowGetSize(window, &width, &height);
    // One part over the whole width, until the caller sets its own. SetPartCount needs the painter
    // attached, hence its place after Attach.
    const std::int32_t edge = width;
    SetPartCount(1, &edge);
    // The client height lacks the bar, so it is added back: 570 + 30 gives 600 at scale 1.
    std::int32_t fullHeight = height + Height();
    LReserveBottomBar(window->view, &width, &fullHeight);
    // Comes after the strip is reserved, so the painter takes up its final size.
    painter.UpdateSize();
    return true;
}

void LStatusBar::UpdateFont() {
    // The window view's font: the system font, in pixels of the backing scale.
    const double scale = painter.parent ? LViewGetBackingScale(painter.parent->view) : 1.0;
    fontSize = static_cast<float>(kLSystemFontSize * scale);
}

// Turns right edges, in pixels from the window's left, into widths; -1 takes what is left. In a
// window 800 wide, the edges 200, 500, -1 give widths of 200, 300 and 300. The widths are kept as
// worked out here, so a -1 part does not follow a later resize until this is called again.
void LStatusBar::SetPartCount(int count, const std::int32_t* rightEdges) {
    if (!Ready()) return;
    count = std::clamp(count, 0, kLStatusBarMaxParts);
    // Without parts or edges the present parts stay as they are and are only repainted.
    if (count == 0 || !rightEdges) {
        Redraw();
        return;
    }
    std::int32_t width = 0, height = 0;
    LWindowGetSize(painter.parent, &width, &height);
    std::int64_t remaining = width;
    std::int64_t given = 0;
    for (int i = 0; i < count; ++i) {
        std::int64_t part;
        if (rightEdges[i] == -1)
            part = std::max<std::int64_t>(remaining, 0);
        else
            part = std::max<std::int64_t>(std::int64_t(rightEdges[i]) - given, 0);
        parts[i].width = static_cast<std::uint32_t>(part);
        given += part;
        remaining -= part;
    }
    partCount = count;
    Redraw();
}

void LStatusBar::SetPartText(const char* text, int index) {
    // Eight parts exist: indexes 0 to 7.
    if (!text || index < 0 || index >= kLStatusBarMaxParts || !painter.IsBound()) return;
    Utf8SafeCopy(parts[index].text, text, sizeof parts[index].text);
    // Text for a part past the end brings it into use, along with those before it: with one part,
    // index 3 makes the count 4. Their widths stay whatever they were.
    if (index >= partCount) partCount = index + 1;
    Redraw();
}

void LStatusBar::SetPartTooltip(const char* text, int index) {
    if (!text || index < 0 || index >= kLStatusBarMaxParts) return;
    // Nothing to repaint: OnMouseMove reads the tooltip when the pointer next moves over the part.
    Utf8SafeCopy(parts[index].tooltip, text, sizeof parts[index].tooltip);
}

void LStatusBar::SetPartCommand(std::int32_t command, int index) {
    if (index >= 0 && index < kLStatusBarMaxParts) parts[index].command = command;
}

void LStatusBar::SetPartIcon(const LGuiImage& icon, int index) {
    if (index < 0 || index >= kLStatusBarMaxParts) return;
    parts[index].icon = icon;
    Redraw();
}

// A part covers its left edge but not its right. With widths 200 and 300, x = 199 is part 0, 200
// is part 1, and 500 gives -1. For x from 0 up, a part of width 0 is never hit.
int LStatusBar::PartAt(std::int32_t x) const {
    std::int64_t right = 0;
    for (int i = 0; i < partCount; ++i) {
        right += parts[i].width;
        if (right > x) return i;
    }
    return -1;
}

void LStatusBar::OnMouseMove(std::int32_t x) {
    if (!Ready()) return;
    const int part = PartAt(x);
    if (part >= 0) {
        if (!parts[part].tooltip[0]) return;
        LViewSetToolTip(painter.hostView, parts[part].tooltip);
        tooltipShown = true;
    } else if (tooltipShown) {
        // Past the last part counts as having left the bar.
        OnMouseExit();
    }
}

void LStatusBar::OnMouseExit() {
    // The flag spares the view a call when no tooltip is set.
    if (!Ready() || !tooltipShown) return;
    LViewSetToolTip(LWindowGetControlView(painter.parent, kLStatusBarId), nullptr);
    tooltipShown = false;
}

void LStatusBar::OnClick(std::int32_t x) {
    if (!Ready()) return;
    const int part = PartAt(x);
    // A command of -1 marks a part that does nothing when clicked.
    if (part < 0 || parts[part].command == -1) return;
    LViewSendCommandUnchecked(painter.hostView, parts[part].command, 0, painter.parent);
}

void LStatusBar::Paint(LPaintContext& context) {
    // The host view paints only while it and its ancestors are shown.
    LWindow* window = painter.parent;
    // Also shows that window is not null, so it has to come before window is used.
    if (!Ready()) return;
    const bool dark = window->UsesDarkTheme();
    const bool active = LWindowIsActive(window);
    // The painted rectangle.
    const float left = float(context.rect.x), top = float(context.rect.y);
    const float right = left + float(context.rect.width), bottom = top + float(context.rect.height);

    // The flat look of current systems.
    LGuiSolidBrush background(LGuiColorAlpha{dark ? Grey(48) : Grey(200), 255});
    context.FillRect(&background, left, top, right - left, bottom - top);
    // The top border is drawn only when the area being painted reaches the bar's upper edge.
    if (top <= 0.0f) {
        const LRGBColor border = active ? (dark ? Grey(32) : LSystemColors::WindowFrame())
                                        : (dark ? Grey(64) : LSystemColors::LightGray());
        context.SetStroke(LGuiColorAlpha{border, 255}, 1.0f);
        context.DrawLine(int(left), 0, int(right), 0);
    }
    const LRGBColor textColour = dark ? Grey(205) : LSystemColors::ControlText();
    const double scale = painter.backingScale;
    // Until the window has measured its font, 7 by 16 pixels at scale 1 stand in. With these,
    // inset is 9, offset 7 and iconGap 5, so text after an icon starts 9 + 16 + 5 = 30 pixels into
    // its part.
    const float u = window->charWidthPixels > 0 ? window->charWidthPixels : 7.0f * float(scale);
    const float ch = window->charHeightPixels > 0 ? window->charHeightPixels : 16.0f * float(scale);
    const std::int32_t inset = static_cast<std::int32_t>(u * 1.25f + 0.5f);
    const std::int32_t offset = static_cast<std::int32_t>(ch * 0.42f + 0.5f);
    const std::int32_t iconSide = static_cast<std::int32_t>(16.0 * scale);
    const std::int32_t iconGap = static_cast<std::int32_t>(u * 0.7f + 0.5f);

    LFontDescription font;
    font.size = fontSize;
    font.sizeUnit = kLFontUnitPoints;
    context.SetFont(font);
    std::int64_t x = 0;
    for (int i = 0; i < partCount; ++i) {
        const LStatusBarPart& part = parts[i];
        const std::int64_t partStart = x;
        const std::int64_t partEnd = x + part.width;
        // Moved on before any part is skipped, so the parts after it keep their places.
        x = partEnd;
        // A part that ends left of the painted area needs no drawing.
        if (float(partEnd) < left) continue;
        std::int64_t start = partStart + inset;
        // Starts never decrease from part to part, so the remaining ones lie to the right of the
        // painted area too.
        if (float(start) > right) break;
        if (!part.icon.IsEmpty()) {
            part.icon.Draw(context.port, int(start), offset, iconSide, iconSide);
            start += iconSide + iconGap;
        }
        // Once the inset and the icon have used up the part's width, no room is left for text.
        if (start >= partEnd || !part.text[0]) continue;
        char16_t units[kLShortStringSize];
        Utf8ToUtf16(units, part.text, kLShortStringSize);
        LGuiSolidBrush brush(LGuiColorAlpha{textColour, 255});
        // The box ends at the part's right edge, which gives the text its own part to be laid out
        // in.
        const LBoundingBox2T<float> box{float(start), float(offset), float(partEnd), float(Height())};
        context.DrawTextInRect(units, box, 0, 0, 0, 3, &brush);
    }
}
