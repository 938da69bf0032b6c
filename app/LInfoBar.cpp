/*
 * Draws a one-line notice strip and turns clicks on it into window commands. Show stores the texts
 * and commands, Paint works out where the close box and buttons lie and keeps their rectangles,
 * and OnLeftUp tests clicks against those rectangles, so what can be clicked is what was last
 * painted. Show and Hide ask the owning window for a new layout only when the strip appears or
 * goes away. A null mainWindow means Create has not succeeded; the methods then skip work on the
 * view.
 */
#include "app/LInfoBar.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/LUtf.h"
#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

namespace {

// The target must hold kLShortStringSize bytes. A null text gives an empty one, which for a button
// means that it is neither drawn nor clickable.
void CopyText(char* out, const char* text) {
    out[0] = '\0';
    if (!text) return;
    LShortString copy;
    copy.Set(text);  // cut at 259 bytes without splitting a character
    std::memcpy(out, copy.c_str(), std::strlen(copy.c_str()) + 1);
}

// The left and top edges belong to the rectangle, the right and bottom ones do not. A rectangle
// without width contains no point, so a button that has not been painted is not hit.
bool Inside(const LRectangle& rect, std::int32_t x, std::int32_t y) {
    return rect.right > rect.left && x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

// The view starts without a size and gets its place from Layout. mainWindow is set only after both
// the control and its attachment succeeded, since the other methods take it as the sign that the
// view exists.
bool LInfoBarBase::Create(LWindow* window) {
    if (!window || !LPaintControlCreate(window, kId, 0, 0, 0, 0, LPaintControlFlags{})) return false;
    if (!Attach(window, kId)) return false;
    mainWindow = window;
    window->ShowControl(kId, false);
    return true;
}

void LInfoBarBase::Show(const char* text, const char* text1, std::int32_t command1, const char* text2,
                        std::int32_t command2, const char* text3, std::int32_t command3,
                        std::int32_t closeCommand) {
    // Clears the old rectangles along with the texts, so a button left over from the previous
    // notice cannot be clicked before the next paint.
    for (LInfoBarButton& button : buttons) button = LInfoBarButton{};
    CopyText(message, text);
    const char* texts[3] = {text1, text2, text3};
    const std::int32_t commands[3] = {command1, command2, command3};
    for (int i = 0; i < 3; ++i) {
        CopyText(buttons[i].text, texts[i]);
        buttons[i].command = commands[i];
    }
    closeButton.command = closeCommand == -1 ? 0 : closeCommand;
    tooltip = message;
    if (mainWindow) LViewSetToolTip(LWindowGetControlView(mainWindow, kId), message);
    Invalidate();
    // A strip that is already visible keeps its place, so new texts need the repaint requested
    // above but no new layout.
    if (shown) return;
    // Changed before Relayout, so a layout pass that reads the flag sees the new state; Hide keeps
    // the same order.
    shown = true;
    if (!mainWindow) return;
    LControlSetEnabled(mainWindow, kId, true);
    mainWindow->ShowControl(kId, true);
    Relayout();
}

void LInfoBarBase::Hide() {
    if (!shown) return;
    shown = false;
    if (!mainWindow) return;
    mainWindow->ShowControl(kId, false);
    Relayout();
}

// Scaled from points to pixels: 30 at a backing scale of 1, 60 at a scale of 2.
std::int32_t LInfoBarBase::Height() const {
    const double scale = mainWindow ? LViewGetBackingScale(mainWindow->view) : 1.0;
    return static_cast<std::int32_t>(30 * scale);
}

void LInfoBarBase::Layout(std::int32_t x, std::int32_t y, std::int32_t width) {
    if (!mainWindow) return;
    mainWindow->PlaceControl(kId, x, y, width, Height());
    // Follows PlaceControl, so the size is taken over after the view has its new frame.
    UpdateSize();
}

void LInfoBarBase::Paint(LPaintContext& context) {
    if (!mainWindow) return;
    const bool dark = mainWindow->UsesDarkTheme();
    const float width = float(context.rect.x + context.rect.width);
    const std::int32_t height = Height();
    const double scale = LViewGetBackingScale(mainWindow->view);
    LGuiSolidBrush background(LGuiColorAlpha{dark ? LRGBColor{0x3C3C, 0x3A3A, 0x2C2C} : LRGBColor{0xFFFF, 0xF5F5, 0xC8C8},
                                             255});
    context.FillRect(&background, 0, 0, width, float(height));

    LFontDescription font;
    font.size = float(13 * scale);
    context.SetFont(font);
    const LRGBColor ink = dark ? LRGBColor{0xE0E0, 0xE0E0, 0xE0E0} : LRGBColor{0x2020, 0x2020, 0x2020};
    LGuiSolidBrush text(LGuiColorAlpha{ink, 255});
    const std::int32_t margin = static_cast<std::int32_t>(10 * scale);
    // The side of the close box and the height of the buttons: at scale 1 this is 30 - 2 * 5 = 20,
    // which leaves 5 pixels above and below.
    const std::int32_t side = height - 2 * static_cast<std::int32_t>(5 * scale);

    // The close box at the right end, the buttons left of it, right to left.
    std::int32_t right = static_cast<std::int32_t>(width) - margin;
    closeButton.rect = LRectangle{right - side, (height - side) / 2, right, (height + side) / 2};
    context.DrawTextInRect(u"\u00D7", LBoundingBox2T<float>{float(closeButton.rect.left), 0.0f,
                                                            float(closeButton.rect.right), float(height)},
                           1, 1, 0, 0, &text);
    // From here on, right is the edge that the next item to the left may reach. With a width of
    // 600 at scale 1 the close box takes 570 to 590, and right becomes 560.
    right = closeButton.rect.left - margin;
    // Running from the last button to the first keeps them in reading order, with button 0
    // leftmost. Empty ones are skipped and leave no gap.
    for (int i = 2; i >= 0; --i) {
        LInfoBarButton& button = buttons[i];
        if (!button.text[0]) continue;
        float textWidth = 0, textHeight = 0;
        LDrawTextFormat format{};
        context.MeasureText(&textWidth, &textHeight, button.text, LBoundingBox2T<float>{}, format);
        // A long caption is shortened rather than taking the message's room.
        const std::int32_t buttonWidth =
            std::min(static_cast<std::int32_t>(textWidth) + 2 * margin, static_cast<std::int32_t>(width / 5));
        button.rect = LRectangle{right - buttonWidth, (height - side) / 2, right, (height + side) / 2};
        context.StrokeRectXYWH(LGuiColorAlpha{ink, 160}, nullptr, float(button.rect.left), float(button.rect.top),
                               float(buttonWidth), float(side), float(scale));
        char16_t units[kLShortStringSize];
        Utf8ToUtf16(units, button.text, kLShortStringSize);
        context.DrawTextInRect(units,
                               LBoundingBox2T<float>{float(button.rect.left + margin / 2), 0.0f,
                                                     float(right - margin / 2), float(height)},
                               1, 1, 0, 1, &text);
        // Half a margin separates neighbouring buttons: a button from 480 to 560 puts the next
        // right edge at 475.
        right = button.rect.left - margin / 2;
    }
    char16_t units[kLShortStringSize];
    Utf8ToUtf16(units, message, kLShortStringSize);
    // The message gets what the buttons left over. The max keeps its box from turning inside out
    // when the strip is too narrow; the box is then empty.
    context.DrawTextInRect(units, LBoundingBox2T<float>{float(margin), 0.0f, float(std::max(right, margin)),
                                                        float(height)},
                           0, 1, 0, 1, &text);
}

void LInfoBarBase::OnLeftUp(std::int32_t x, std::int32_t y) {
    if (!mainWindow) return;
    if (Inside(closeButton.rect, x, y)) {
        // Read before Hide, which lays the window out again. The command is sent last, so its
        // handler finds the strip already hidden and may show a new notice.
        const std::int32_t command = closeButton.command;
        Hide();
        if (command > 0) mainWindow->OnCommand(command, 0);
        return;
    }
    for (const LInfoBarButton& button : buttons) {
        // A button with text but no positive command is drawn and does nothing. Unlike the close
        // box, a button leaves the strip visible; its command has to hide it if that is wanted.
        if (button.text[0] && button.command > 0 && Inside(button.rect, x, y)) {
            mainWindow->OnCommand(button.command, 0);
            return;
        }
    }
}
