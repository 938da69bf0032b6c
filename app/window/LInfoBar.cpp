/*
 * Paints a notice strip and turns mouse clicks on it into window commands. Create must succeed
 * before the bar can appear; Show then stores the content and Relayout leads to Layout, which
 * claims the space. Paint works out where each element lies and stores the rectangles that HitTest
 * and OnLeftUp read, so the mouse can only reach what the last paint placed. hoverCommand and
 * pressedCommand identify elements by command number, with -1 for none, and decide which one is
 * drawn pressed.
 */
#include "app/window/LInfoBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/system/LSystemVersion.h"
#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

namespace {

const LRGBColor kFrameColor{0x9B9B, 0x8A8A, 0x3232};
const LRGBColor kBlack{0, 0, 0};

// x rounded by adding 0.5 and truncating toward zero.
std::int32_t R(float x) { return static_cast<std::int32_t>(x + 0.5f); }

// Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 245 (0xF5)
// becomes 0xF5F5.
LGuiColorAlpha Color(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return LGuiColorAlpha{LRGBColor{std::uint16_t(r * 257), std::uint16_t(g * 257), std::uint16_t(b * 257)}, 255};
}

// The buffer must hold kLShortStringSize bytes, as no size is passed. A null text leaves it empty,
// which for a button means it is not drawn.
void CopyText(char* out, const char* text) {
    out[0] = '\0';
    if (!text) return;
    LShortString copy;
    copy.Set(text);  // cut at 4,095 bytes without splitting a character
    std::memcpy(out, copy.c_str(), std::strlen(copy.c_str()) + 1);
}

// Right and bottom are excluded, so an all-zero rectangle contains no point. Clearing a rectangle
// is therefore enough to make its element unclickable.
bool Inside(const LRectangle& rect, std::int32_t x, std::int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

void ResetStroke(LPaintContext& context) { context.SetStroke(LGuiColorAlpha{kBlack, 255}, 1.0f); }

// Width and height of the text laid out with the format in a box (0 x 0:
// unbounded), each rounded up.
void Measure(LPaintContext& context, const char* text, float boxWidth, bool wrap, std::int32_t* width,
             std::int32_t* height) {
    float w = 0, h = 0;
    LDrawTextFormat format{};
    format.wrap = wrap ? 1 : 0;
    // A width of 0 or less selects the unbounded box. A bounded box limits only the width; its
    // height of 2^31 leaves wrapped text free to grow downward.
    const LBoundingBox2T<float> box = boxWidth > 0 ? LBoundingBox2T<float>{0, 0, boxWidth, 2147483648.0f}
                                                   : LBoundingBox2T<float>{};
    context.MeasureText(&w, &h, text, box, format);
    *width = static_cast<std::int32_t>(std::ceil(w));
    if (height) *height = static_cast<std::int32_t>(std::ceil(h));
}

}  // namespace

bool LInfoBarBase::Create(LWindow* window) {
    if (!window || !window->AddPaintControl(kId, LPaintControlFlags{})) return false;
    if (!Attach(window, kId)) return false;
    // Set only once both steps have succeeded. After a failure it stays null, and the other
    // methods then skip their window calls.
    mainWindow = window;
    window->ShowControl(kId, false);
    return true;
}

// The fallbacks of 8 and 17 keep the geometry usable without a window. With vu = 17 the bar is 40
// pixels high: 40.375 + 0.5, truncated.
float LInfoBarBase::Hu() const { return mainWindow ? mainWindow->dialogUnitX : 8.0f; }
float LInfoBarBase::Vu() const { return mainWindow ? mainWindow->dialogUnitY : 17.0f; }

std::int32_t LInfoBarBase::BarHeight() const { return R(2.375f * Vu()); }

void LInfoBarBase::Show(const char* text, const char* text1, std::int32_t command1, const char* text2,
                        std::int32_t command2, const char* text3, std::int32_t command3,
                        std::int32_t closeCommand) {
    // This also empties the rectangles, so a click arriving before the next paint cannot hit a
    // button of the previous notice.
    for (LInfoBarButton& button : buttons) {
        button = LInfoBarButton{};
        button.command = -1;
    }
    CopyText(message, text);
    const char* texts[3] = {text1, text2, text3};
    const std::int32_t commands[3] = {command1, command2, command3};
    for (int i = 0; i < 3; ++i) {
        CopyText(buttons[i].text, texts[i]);
        buttons[i].command = commands[i];
    }
    // 0 keeps the cross clickable without sending anything, whereas -1 would be confused with "no
    // element" in the hover and pressed state.
    closeButton.command = closeCommand == -1 ? 0 : closeCommand;
    closeButton.rect = LRectangle{};
    if (mainWindow) LViewSetToolTip(LWindowGetControlView(mainWindow, kId), message);
    Invalidate();
    if (shown) return;
    // Must be set before Relayout, because Layout reserves no space while the flag is false. Hide
    // clears it first for the same reason.
    shown = true;
    if (!mainWindow) return;
    mainWindow->EnableControl(kId, true);
    mainWindow->ShowControl(kId, true);
    Relayout();
}

void LInfoBarBase::Hide() {
    if (!shown) return;
    shown = false;
    if (!mainWindow) return;
    LControlSetEnabled(mainWindow, kId, false);
    Invalidate();
    mainWindow->ShowControl(kId, false);
    Relayout();
}

void LInfoBarBase::Layout(std::int32_t* x, std::int32_t*, std::int32_t* width, std::int32_t* height) {
    if (!shown) return;
    const std::int32_t bh = BarHeight();
    // *height serves as the bottom edge of the free area. With 600 and a 40-pixel bar, the bar is
    // placed at y = 560 and 560 is handed back for the rest.
    if (mainWindow) mainWindow->PlaceControl(kId, *x, *height - bh, *width, bh);
    *height -= bh;
    UpdateSize();
}

// Runs at the first paint and again when the backing scale changes; the old font is released
// before its replacement is made.
void LInfoBarBase::CreateFont() {
    font_.Release();
    font_.CreateScaled(mainWindow, nullptr, false, false, false, kLSystemFontSize);
}

void LInfoBarBase::OnBackingScaleChanged(double) { CreateFont(); }

// Draws the cross and returns the left edge of its click area, which is the right limit for
// message and buttons. With hu = 8 and width 800, rx is 784 and s is 2, so the cross spans 768 to
// 784 and the area 752 to 800.
std::int32_t LInfoBarBase::PaintClose(LPaintContext& context, std::int32_t width) {
    const float hu = Hu();
    const std::int32_t bh = BarHeight();
    // Both must match: dragging off the cross while holding the button changes hoverCommand, and
    // the cross springs back.
    const std::int32_t d = hoverCommand == closeButton.command && pressedCommand == closeButton.command ? 1 : 0;
    const std::int32_t rx = width - R(2 * hu) + d;
    const std::int32_t cy = (bh - 1) / 2 + d + 1;
    const std::int32_t s = R(1.5f * hu) / 6;
    context.SetStroke(LGuiColorAlpha{kFrameColor, 255}, 1.0f);
    // Each diagonal is three parallel lines, one in the middle and one s to either side, which
    // gives the stroke its thickness.
    context.DrawLine(rx - 8 * s, cy - 4 * s, rx, cy + 4 * s);
    context.DrawLine(rx - 7 * s, cy - 4 * s, rx, cy + 3 * s);
    context.DrawLine(rx - 8 * s, cy - 3 * s, rx - s, cy + 4 * s);
    context.DrawLine(rx - 8 * s, cy + 3 * s, rx, cy - 5 * s);
    context.DrawLine(rx - 8 * s, cy + 2 * s, rx - s, cy - 5 * s);
    context.DrawLine(rx - 7 * s, cy + 3 * s, rx, cy - 4 * s);
    ResetStroke(context);
    closeButton.rect = LRectangle{rx - 8 * s - R(2 * hu), 0, rx + R(2 * hu), bh};
    return closeButton.rect.left;
}

void LInfoBarBase::PaintButton(LPaintContext& context, LInfoBarButton& button, std::int32_t left,
                               std::int32_t width) {
    const float vu = Vu();
    const std::int32_t bh = BarHeight();
    const std::int32_t d = hoverCommand == button.command && pressedCommand == button.command ? 1 : 0;
    const std::int32_t cy = (bh - 1) / 2 + d;
    const std::int32_t x0 = left + d;
    // With vu = 17 and a 40-pixel bar, hb is 21 and half is 10; unpressed, cy is 19, so the frame
    // covers rows 10 to 29 and the face rows 11 to 28.
    const std::int32_t hb = std::min(R(1.23f * vu), R(1.9f * vu));
    const std::int32_t half = hb / 2;
    const std::int32_t top = cy + 1 - half;
    const std::int32_t bottom = cy + half + 1;
    LGuiSolidBrush face(Color(245, 245, 245));
    context.FillRect(&face, float(x0 + 1), float(top + 1), float(width - 2), float(hb - 3));
    // The half-pixel offsets centre the one-pixel line on whole pixels, keeping the frame sharp.
    context.StrokeRectXYWH(LGuiColorAlpha{kFrameColor, 255}, nullptr, float(x0) + 0.5f, float(top) + 0.5f,
                           float(width - 1), float(bottom - top - 1), 1.0f);
    context.colors[0] = LGuiColorAlpha{kBlack, 255};
    context.DrawText(button.text, 1, 1, 1, 1, true, float(x0), float(top), float(width), float(hb - 1));
    // The click area includes the pressed shift, so it matches what is on screen.
    button.rect = LRectangle{x0, top, x0 + width, bottom};
}

void LInfoBarBase::Paint(LPaintContext& context) {
    int width = 0, height = 0;
    context.GetSizeInPixels(&width, &height);
    const float hu = Hu();
    int major = 0, minor = 0, patch = 0;
    GetSystemVersion(&major, &minor, &patch);
    if (major < 14) {
        context.FillGradientRect(Color(255, 245, 131), Color(250, 235, 62), 1, 0, 0, width, height);
    } else {
        LGuiSolidBrush flat(Color(255, 245, 131));
        context.FillRect(&flat, 0, 0, float(width), float(height));
    }
    context.SetStroke(Color(145, 145, 145), 1.0f);
    context.DrawLine(0, 0, width, 0);
    ResetStroke(context);

    if (!font_.font) CreateFont();
    const LGuiFont saved = context.font;
    context.font = font_;

    // Comes first because its result limits the room for everything else.
    const std::int32_t cl = PaintClose(context, width);
    std::int32_t widths[3] = {};
    std::int32_t total = 0;
    int present = 0;
    for (int i = 0; i < 3; ++i) {
        if (!buttons[i].text[0]) {
            // Unlabelled buttons keep their command but lose their rectangle, so they cannot be
            // hit.
            buttons[i].rect = LRectangle{};
            continue;
        }
        std::int32_t labelWidth = 0;
        Measure(context, buttons[i].text, 0, false, &labelWidth, nullptr);
        // With hu = 8, a 100-pixel label gives max(120, 100 + 32) = 132; the gap of 10 before the
        // button brings its share of total to 142.
        widths[i] = std::max(R(15 * hu), labelWidth + 2 * R(2 * hu));
        total += widths[i] + R(1.25f * hu);
        ++present;
    }
    if (present > 0) total += R(2 * hu);

    // Continuing that example, total is 142 + 16 = 158, and with cl = 752 the message may take 752
    // - 158 - 16 = 578 pixels.
    const std::int32_t maxWidth = cl - total - R(2 * hu);
    std::int32_t singleLine = 0;
    Measure(context, message, 0, false, &singleLine, nullptr);
    std::int32_t tw = 0, th = 0;
    // At least 1, since Measure would take 0 or less as unbounded and a very narrow bar would get
    // an unwrapped message.
    Measure(context, message, float(std::max(maxWidth, 1)), true, &tw, &th);
    // Row 0 holds the top line, so the text is limited to the remaining height - 1 rows and
    // centred within them.
    th = std::min(th, height - 1);
    // A 300-pixel message starts at (752 - 158 - 300) / 2 = 147. Its button then runs from 473 to
    // 605, leaving the same 147 pixels before the close area.
    const std::int32_t mx = (cl - total - tw) / 2;
    const std::int32_t my = (height - 1 - th) / 2 + 1;
    context.colors[0] = LGuiColorAlpha{kBlack, 255};
    if (maxWidth < singleLine) {
        context.DrawText(message, 0, 0, 1, 0, false, float(mx), float(my), float(tw), float(th));
    } else {
        context.DrawText(message, 0, 0, 0, 3, false, float(mx), float(my), float(tw), float(th));
    }

    std::int32_t x = mx + tw + (present > 0 ? R(2 * hu) : 0);
    for (int i = 0; i < 3; ++i) {
        if (!buttons[i].text[0]) continue;
        x += R(1.25f * hu);
        PaintButton(context, buttons[i], x, widths[i]);
        x += widths[i];
    }
    context.font = saved;
}

// Uses the rectangles of the last paint, so after Show it returns -1 until the bar has been
// painted again.
std::int32_t LInfoBarBase::HitTest(std::int32_t x, std::int32_t y) const {
    for (const LInfoBarButton& button : buttons) {
        if (Inside(button.rect, x, y)) return button.command;
    }
    if (Inside(closeButton.rect, x, y)) return closeButton.command;
    return -1;
}

void LInfoBarBase::OnMouseMove(std::int32_t x, std::int32_t y) {
    const std::int32_t hit = HitTest(x, y);
    // Repaints only when the pointer crosses to an element with another command, not on each
    // movement.
    if (hit == hoverCommand) return;
    hoverCommand = hit;
    Invalidate();
}

void LInfoBarBase::OnLeftDown(std::int32_t x, std::int32_t y) {
    // Setting both makes the element appear pressed at once, without waiting for a mouse move.
    hoverCommand = pressedCommand = HitTest(x, y);
    Invalidate();
}

void LInfoBarBase::OnLeftUp(std::int32_t x, std::int32_t y) {
    std::int32_t activated = -1;
    // Kept apart from activated because a click on an element with command 0 is still a click: it
    // hides the bar but sends nothing.
    bool any = false;
    for (const LInfoBarButton& button : buttons) {
        if (button.command == pressedCommand && Inside(button.rect, x, y)) {
            activated = button.command;
            any = true;
            break;
        }
    }
    if (!any && closeButton.command == pressedCommand && Inside(closeButton.rect, x, y)) {
        activated = closeButton.command;
        any = true;
    }
    hoverCommand = pressedCommand = -1;
    if (!any) {
        Invalidate();
        return;
    }
    // Hiding first means that a notice shown by the command's own handler stays up instead of
    // being hidden straight after.
    Hide();
    if (activated > 0 && mainWindow) mainWindow->SendCommand(activated);
}

// Forgetting the press means that leaving the bar cancels the click, even if the pointer returns
// before the button is released.
void LInfoBarBase::OnMouseLeave() { hoverCommand = pressedCommand = -1; }
