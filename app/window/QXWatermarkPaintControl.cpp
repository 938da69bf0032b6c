/*
 * Sizes, loads and draws the faint picture, and decides whether a folder pane has room for it.
 * Attach fixes the size from the window's units and the screens, and the first Paint loads the
 * picture at that size. Attach and a change of theme only drop the picture, which leaves the
 * loading to the next Paint.
 */
#include "app/window/QXWatermarkPaintControl.h"

#include <algorithm>

#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LScreenFunctions.h"
#include "ui/framework/LPixelRounding.h"
#include "ui/framework/LWindow.h"

namespace {


}  // namespace

void QXWatermarkPaintControl::PictureSize(float unitX, float unitY, std::int32_t screensWidth,
                                          std::int32_t screensHeight, std::int32_t* width, std::int32_t* height) {
    // The lower bound of 1 keeps the divisions below from dividing by zero. With units of 10 and
    // 16 and screens of 1920 x 1080, across is 19 and down is 10, giving 101 x 108, above the
    // least size of 83 x 44.
    const std::int32_t across = std::max(1, LRoundToPixels(1.9f * unitX));
    const std::int32_t down = std::max(1, LRoundToPixels(0.625f * unitY));
    *width =
        std::max(LRoundToPixels(8.33f * unitX), static_cast<std::int32_t>(static_cast<float>(screensWidth) / across));
    *height =
        std::max(LRoundToPixels(2.75f * unitY), static_cast<std::int32_t>(static_cast<float>(screensHeight) / down));
}

bool QXWatermarkPaintControl::Attach(LWindow* window, std::int32_t id) {
    if (!LPaintControl::Attach(window, id)) return false;
    std::int32_t screensWidth = 0, screensHeight = 0;
    LScreenUnionSize(&screensWidth, &screensHeight);
    PictureSize(window->dialogUnitX, window->dialogUnitY, screensWidth, screensHeight, &width, &height);
    picture.Release();
    pictureLoaded_ = false;
    return true;
}

void QXWatermarkPaintControl::LoadPicture() {
    // Set before the attempt, so a picture that fails to load is not tried again at every Paint.
    pictureLoaded_ = true;
    picture.Release();
    if (parent == nullptr) return;
    if (picture.LoadResource(parent->UsesDarkTheme() ? "400" : "353")) picture.ResizeTo(width, height);
}

// The new look's picture is decoded when next drawn.
void QXWatermarkPaintControl::OnDarkThemeChanged() {
    picture.Release();
    pictureLoaded_ = false;
}

void QXWatermarkPaintControl::Paint(LPaintContext& context) {
    // Decoded when first drawn: many windows never show it.
    if (!pictureLoaded_) LoadPicture();
    if (!picture.IsEmpty()) picture.Draw(context.port, 0, 0, width, height);
}

bool LWatermarkFits(std::int32_t paneWidth, std::int32_t paneHeight, int treeItems, std::int32_t pictureWidth,
                    std::int32_t pictureHeight, float fontWidth, float fontHeight) {
    const std::int32_t line = LRoundToPixels(1.23f * fontHeight);
    // With a line of 20 and a picture 100 high, a pane of 300 holds 9 items (10 * 20 + 100 = 300)
    // but not 10. The product is taken in 64 bits so that a long tree cannot overflow it.
    return paneHeight > pictureHeight + line &&
           static_cast<std::int64_t>(treeItems + 1) * line + pictureHeight <= paneHeight &&
           paneWidth - LRoundToPixels(1.25f * fontWidth) > pictureWidth;
}
