// The watermark of the main window: a faint picture in the free corner of the
// folder tree's pane, shown while the tree's items leave room for it; and the
// start view behind the panes.
#include "app/window/MainDialog.h"
#include "app/window/QXWatermarkPaintControl.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "ui/framework/LDialog.h"
#include "ui/framework/LPixelRounding.h"

namespace {


}  // namespace

void MainDialog::CreateStartView() {
    LNativeView* view = AddPaintControl(kMainStartView, LPaintControlFlags{});
    if (view == nullptr || !startView_.Attach(this, kMainStartView)) return;
    LViewSetOpaque(view, false);  // the window's own background shows
}

void MainDialog::CreateWatermark() {
    LPaintControlFlags flags;
    flags.ignoresMouseEvents = 1;  // clicks reach the tree below it
    LNativeView* view = AddPaintControl(kMainWatermark, flags);
    if (view == nullptr || !watermark_.Attach(this, kMainWatermark)) return;
    LViewSetOpaque(view, false);  // the tree shows round the picture
    watermarkShown = true;
    ShowControl(kMainWatermark, false);
}

bool MainDialog::WatermarkFits() {
    const float fontWidth = charWidthPixels > 0 ? charWidthPixels : baseUnitX;
    const float fontHeight = charHeightPixels > 0 ? charHeightPixels : dialogUnitY;
    return LWatermarkFits(treePaneWidth_, treePaneHeight_, LTreeViewGetCount(this, kMainFolderTree),
                          watermark_.width, watermark_.height, fontWidth, fontHeight);
}

void MainDialog::PlaceWatermark(std::int32_t divider, std::int32_t top, std::int32_t paneHeight) {
    if (!watermarkShown) return;
    LControlBringToFront(this, kMainWatermark);
    // Above the tree's horizontal scroll bar when it shows one.
    const std::int32_t scroller = hasTreeScroller_ ? GetScrollerWidth() : 0;
    PlaceControl(kMainWatermark, divider - watermark_.width - LRoundToPixels(0.67f * dialogUnitX),
                 top + paneHeight - watermark_.height - scroller - LRoundToPixels(0.35f * dialogUnitY),
                 watermark_.width, watermark_.height);
    watermark_.UpdateSize();
    if (!opening) ShowControl(kMainWatermark, WatermarkFits());
}

void MainDialog::RefreshWatermark() {
    if (!watermarkShown) return;
    if (opening) {
        SetTimer(kMainWatermark, 500);  // once the open is over
        return;
    }
    const bool fits = WatermarkFits();
    ShowControl(kMainWatermark, fits);
    if (!fits) return;
    const bool scroller = HasHorizontalScroller(kMainFolderTree);
    if (scroller == watermarkTreeScroller_) {
        watermark_.Invalidate();
        return;
    }
    // The tree's scroll bar came or went: the picture moves above or down.
    watermarkTreeScroller_ = scroller;
    hasTreeScroller_ = scroller;
    LFitWindowToScreenAndLayout(this, this);
    SetTimer(kMainWatermark, 100);
}
