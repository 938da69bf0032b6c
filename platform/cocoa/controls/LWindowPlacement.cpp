// Saving and restoring a window's placement in the settings store.
#include <algorithm>
#include <charconv>

#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LMacWindowManager.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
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

}  // namespace

void LWindowRestorePlacement(LWindow* window, const char* section, std::int32_t defaultWidth,
                             std::int32_t defaultHeight, std::int32_t minimumWidth, std::int32_t minimumHeight,
                             bool maximiseByDefault) {
    if (!window || !window->IsAlive()) return;
    LPixelRect work;
    LGetWorkAreaForView(window->view, &work);
    minimumWidth = std::min(minimumWidth, work.Width());
    minimumHeight = std::min(minimumHeight, work.Height());

    std::int32_t width = KeepBetween(SettingsReadInt(section, "Width", defaultWidth), minimumWidth, work.Width());
    std::int32_t height = KeepBetween(SettingsReadInt(section, "Height", defaultHeight), minimumHeight, work.Height());
    height += LWindowGetToolbarHeight(window->view) + LWindowGetStripHeight(window->view);
    height = KeepBetween(height, minimumHeight, work.Height());

    char maximized[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, "Maximized", "", maximized);
    bool zoom = maximized[0] ? maximized[0] != '0' : maximiseByDefault;
    if (zoom) {
        if (LNativeWindowWidget* top = LTopLevelOf(window)) top->setWindowState(top->windowState() | Qt::WindowMaximized);
        return;
    }
    std::int32_t x = SettingsReadInt(section, "X", 200);
    std::int32_t y = SettingsReadInt(section, "Y", 200);
    x = std::max(work.left, std::min(x, work.right - width));
    y = std::max(work.top, std::min(y, work.bottom - height));
    LWindowSetRect(window, x, y, width, height, false);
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
