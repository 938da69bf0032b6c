// The main window's own painting of two buttons: the large Extract button
// (3140) and the header above the folder tree (3141, "   Archive").
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/window/MainDialog.h"
#include "foundation/settings/LSplitTest.h"
#include "graphics/LGuiImage.h"
#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "ui/framework/LPixelRounding.h"

namespace {

// Shorthand for an opaque-by-default colour from three channels of 0 to 255; being constexpr, the
// fixed palettes below cost nothing at run time.
constexpr LGuiColorAlpha Colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return LMakeColorAlpha(red, green, blue);
}

constexpr const char* kTreeHeaderTitle = "   Archive";

}  // namespace

// Passes the paint on to the dialog. The owner is null before AttachDrawnButtons and after
// DetachDrawnButtons, and a paint that arrives then draws nothing.
void MainDialogButtonDrawer::DrawButton(LPaintContext& context, std::int32_t id) {
    if (owner != nullptr) owner->DrawButton(context, id);
}

// The owner is set before either button is attached, so a paint set off by attaching already
// reaches the dialog.
void MainDialog::AttachDrawnButtons() {
    buttonDrawer_.owner = this;
    buttonDrawer_.SetWindow(this);
    // Read once here and kept, so every later paint uses the same variant.
    blueButtons_ = LSplitTestVariant("TESSARYBluebtnon", "TESSARYBluebtnoff");
    buttonDrawer_.AttachToButton(kMainTreeHeader);
    buttonDrawer_.AttachToButton(kMainLargeExtract);
    // The large button says when it is pressed (3154) and released (3153).
    buttonDrawer_.SetButtonCommands(kMainLargeExtract, 3153, 3154, false);
}

// The window is let go first and the owner cleared second, the reverse of AttachDrawnButtons.
void MainDialog::DetachDrawnButtons() {
    buttonDrawer_.ClearWindow();
    buttonDrawer_.owner = nullptr;
}

// Paints in layers: gradient, frame, then picture and title. The title read from the button
// decides the layout, so changing the words "Extract" or "   Archive" elsewhere would change how
// the button is drawn.
void MainDialog::DrawButton(LPaintContext& context, std::int32_t id) {
    int w = 0, h = 0;
    context.GetSizeInPixels(&w, &h);
    const bool dark = UsesDarkTheme();
    LGuiColorAlpha top = dark ? Colour(76, 76, 76) : Colour(255, 255, 255);
    LGuiColorAlpha bottom = dark ? Colour(54, 54, 54) : Colour(240, 240, 240);
    const LGuiColorAlpha frame = dark ? Colour(32, 32, 32) : Colour(173, 173, 173);
    LGuiColorAlpha text = dark ? Colour(255, 255, 255) : Colour(0, 0, 0);
    // Blue needs both the variant and an enabled button; a disabled one keeps the theme's colours.
    // The frame colour stays the theme's in either case.
    if (blueButtons_ && LViewIsEnabled(LFindControlView(view, id))) {
        text = Colour(255, 255, 255);
        // Pressed wins over hover. The flag is raised by command 3154 and cleared by 3153.
        if (extractButtonPressed) {
            top = Colour(38, 86, 172);
            bottom = Colour(52, 99, 194);
        } else if (buttonDrawer_.IsMouseOverButton(id)) {
            top = Colour(86, 138, 238);
            bottom = Colour(64, 110, 210);
        } else {
            top = Colour(78, 124, 214);
            bottom = Colour(56, 100, 192);
        }
    }
    context.FillGradientRect(top, bottom, 1, 0, 0, w, h);
    auto frameRect = [&](const LGuiColorAlpha& colour) {
        // The half-pixel inset puts a one-pixel line on pixel centres: for w = 100 it runs from
        // 0.5 to 99.5. The min and abs keep this true for a negative size: w = -10 starts at -9.5
        // and is 9 wide.
        context.StrokeRectXYWH(colour, nullptr, std::min(w, 0) + 0.5f, std::min(h, 0) + 0.5f,
                               static_cast<float>(std::abs(w) - 1), static_cast<float>(std::abs(h) - 1),
                               context.lineWidth);
    };
    frameRect(frame);

    context.colors[0] = text;
    char title[kLShortStringSize] = {};
    LButtonGetText(this, id, title);
    LFontDescription font;
    font.size = static_cast<float>(LRoundToPixels(0.8f * dialogUnitY));
    font.sizeUnit = kLFontUnitLinePixels;
    context.SetFont(font);
    float measured = 0, ignored = 0;
    context.MeasureText(&measured, &ignored, title, LBoundingBox2T<float>{}, LDrawTextFormat{});
    const int tw = static_cast<int>(std::ceil(measured));

    const bool extract = std::strcmp(title, "Extract") == 0;
    // Side of the square picture; zero for another title, which makes the sums below centre the
    // text alone.
    const int s = extract ? LRoundToPixels(1.5f * dialogUnitY) : 0;
    if (std::strcmp(title, kTreeHeaderTitle) == 0) {
        // The tree's header: plain, whatever the blue buttons say.
        context.FillGradientRect(dark ? Colour(48, 48, 48) : Colour(255, 255, 255),
                                 dark ? Colour(64, 64, 64) : Colour(255, 255, 255), 1, 0, 0, w, h);
        frameRect(dark ? Colour(92, 92, 92) : Colour(235, 235, 235));
        context.colors[0] = dark ? Colour(255, 255, 255) : Colour(0, 0, 0);
    }
    const int rh = LRoundToPixels(1.23f * dialogUnitY);
    // Centres picture and text line as one block. With dialogUnitY 100 and h 301, s is 150 and rh
    // 123, so t is 14 and the title is drawn at 14 + 150 + 12 = 176.
    const int t = (h - s - rh) / 2;
    if (extract && extractPicture_.LoadResourceOnce(423)) {
        // The picture in colour once there is something to extract; its
        // greyed form over it in every case.
        if (LListViewGetCount(this, kMainFileList) > 0) extractPicture_.image.DrawAlpha(&context, (w - s) / 2, t, s, s, 1.0f);
        extractPicture_.greyed.DrawAlpha(&context, (w - s) / 2, t, s, s, 1.0f);
    }
    // A title wider than the button gets a negative x, so it overhangs both sides evenly: w = 50
    // and tw = 60 give -5.
    context.DrawText(title, 0, 0, 0, 0, true, static_cast<float>((w - tw) / 2),
                     static_cast<float>(t + s + LRoundToPixels(0.12f * dialogUnitY)), 2147483647.0f, 2147483647.0f);
}
