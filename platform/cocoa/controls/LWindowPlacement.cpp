// Saving and restoring a window's placement in the settings store.
#include <algorithm>
#include <charconv>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LScreenGeometry.h"
#include "platform/qt/LScreens.h"
#include "ui/framework/LWindow.h"

namespace {

void WriteNumber(const char* section, const char* name, std::int32_t value) {
    char text[16] = {};
    std::to_chars(text, text + sizeof text - 1, value);
    SettingsWriteStringCurrentUser(section, name, text);
}

// A length kept between a minimum and a maximum; one not above the minimum
// gives the minimum.
std::int32_t KeepBetween(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    if (value <= minimum) return minimum;
    return std::min(value, maximum);
}

std::int64_t Overlap(const LPixelRect& a, const LPixelRect& b) {
    const std::int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const std::int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The work area of the screen the stored rectangle was left on: the one
// holding its top-left corner, else the one holding most of it; a rectangle
// on no current screen (one unplugged since) goes to the primary screen.
LPixelRect WorkAreaFor(LWindow* window, const LPixelRect& stored, double* scale) {
    LPixelRect work;
    *scale = LViewGetBackingScale(window->view);
    const std::vector<LScreenInfo> screens = LScreens::Current();
    if (screens.empty()) {
        LGetWorkAreaForView(window->view, &work);
        return work;
    }
    int chosen = 0;
    std::int64_t best = 0;
    for (int i = 0; i < static_cast<int>(screens.size()); ++i) {
        const LPixelRect area = LScreenFrameToPixelRect(screens, i, screens[i].frame);
        if (stored.left >= area.left && stored.left < area.right && stored.top >= area.top &&
            stored.top < area.bottom) {
            chosen = i;
            break;
        }
        const std::int64_t overlap = Overlap(area, stored);
        if (overlap > best) {
            best = overlap;
            chosen = i;
        }
    }
    *scale = screens[chosen].scale;
    return LScreenFrameToPixelRect(screens, chosen, screens[chosen].visibleFrame);
}

}  // namespace

void LWindowRestorePlacement(LWindow* window, const char* section, std::int32_t defaultWidth,
                             std::int32_t defaultHeight, std::int32_t minimumWidth, std::int32_t minimumHeight,
                             bool maximiseByDefault) {
    if (!window || !window->IsAlive()) return;
    std::int32_t x = SettingsReadInt(section, "X", 200);
    std::int32_t y = SettingsReadInt(section, "Y", 200);
    const LPixelRect stored{x, y, x + std::max(SettingsReadInt(section, "Width", defaultWidth), 1),
                            y + std::max(SettingsReadInt(section, "Height", defaultHeight), 1)};
    double scale = 1.0;
    const LPixelRect work = WorkAreaFor(window, stored, &scale);
    minimumWidth = std::min(minimumWidth, work.Width());
    minimumHeight = std::min(minimumHeight, work.Height());

    std::int32_t width = KeepBetween(SettingsReadInt(section, "Width", defaultWidth), minimumWidth, work.Width());
    std::int32_t height = KeepBetween(SettingsReadInt(section, "Height", defaultHeight), minimumHeight, work.Height());
    // The bars above and below the content, measured where the window is now,
    // at the scale of the screen it goes to.
    const double now = LViewGetBackingScale(window->view);
    const double bars = LWindowGetToolbarHeight(window->view) + LWindowGetStripHeight(window->view);
    height += static_cast<std::int32_t>(bars * scale / (now > 0 ? now : 1.0) + 0.5);
    height = KeepBetween(height, minimumHeight, work.Height());

    char maximized[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, "Maximized", "", maximized);
    bool zoom = maximized[0] ? maximized[0] != '0' : maximiseByDefault;
    x = std::max(work.left, std::min(x, work.right - width));
    y = std::max(work.top, std::min(y, work.bottom - height));
    LWindowSetRect(window, x, y, width, height, false);
    // Maximised on the screen it was left on.
    if (zoom) {
        if (LNativeWindowWidget* top = LTopLevelOf(window)) top->setWindowState(top->windowState() | Qt::WindowMaximized);
        return;
    }
    if (window->shown) window->ShowWindow(true);
}

void SaveWindowPlacement(LWindow* window, const char* section) {
    if (!window || !window->view) return;
    LWindow* bound = LGetWindowForView(window->view);
    LNativeWindowWidget* top = LTopLevelOf(bound);
    bool zoomed = top && top->IsResizable() && top->isMaximized();
    SettingsWriteStringCurrentUser(section, "Maximized", zoomed ? "1" : "0");
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    window->GetWindowPos(&x, &y);
    window->GetPlacementSize(&width, &height);
    // Restoring adds the tool bar and the information strip to the stored
    // height, so they are taken off here: saving, restoring and saving again
    // stores the same height instead of growing by the tool bar every time.
    height -= LWindowGetToolbarHeight(window->view) + LWindowGetStripHeight(window->view);
    WriteNumber(section, "X", x);
    WriteNumber(section, "Y", y);
    WriteNumber(section, "Width", width);
    WriteNumber(section, "Height", height);
}
