// The LWindow operations that add controls for the layout to place and that
// set their look by id.
#include <cmath>

#include "graphics/LGraphicsTypes.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlGeometry.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LTextStaticColors.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"

namespace {

// Placed later by the layout: out of sight until then.
constexpr std::int32_t kLLayoutParkedY = -300;

// 1.23 vertical dialog units, rounded to the nearest pixel: the default unit of 17 gives 20.91, so
// 21.
std::int32_t OneLineHeight(const LWindow* window) {
    return static_cast<std::int32_t>(std::lround(1.23 * window->dialogUnitY));
}

}  // namespace

void LWindow::AddStaticText(std::int32_t id, const char* text) {
    // The result may be null, so both look changes below test it. They need the finished view,
    // which is why they follow the creation.
    LNativeView* label = LTextStaticCreateForLayout(this, id, text, LTextStaticFormat{});
    // An unthemed window keeps its texts in the plain colour.
    if (label && !themed) LViewEnableDarkTheme(label, false);
    // The choice rests on `themed` and the global theme; AddSeparator asks UsesDarkTheme as well,
    // which reads the window's own flag.
    if (label && themed && IsDarkTheme()) LViewEnableDarkTheme(label, true);
}

void LWindow::AddHyperlink(std::int32_t id, const char* text) {
    // The width of 8 is only a placeholder, as the layout gives the link its real rectangle; the
    // height is already that of one line.
    LHyperLinkCreate(this, id, text, "", 0, kLLayoutParkedY, 8, OneLineHeight(this));
}

void LWindow::AddControlWide(std::int32_t id, const char* text) {
    // Points become pixels here, because framework sizes are pixels: 192 at a backing scale of 2.
    // The height needs no such step, since dialog units are already in pixels.
    const auto width = static_cast<std::int32_t>(96 * LViewGetBackingScale(view));
    LButtonCreatePush(this, id, text, 0, 0, width, OneLineHeight(this));
}

void LWindow::AddControlFlagged(std::int32_t id, const char* text) {
    LButtonFormat format;
    format.textPlacement = 1;
    LButtonCreateForLayout(this, id, text, format);
}

void LWindow::AddCheckBoxOffscreen(std::int32_t id, const char* text) {
    LButtonCreateCheckBox(this, id, text, 0, kLLayoutParkedY, 500, 30);
}

void LWindow::AddSeparator(std::int32_t id) {
    LSeparatorCreate(this, id, 0, kLLayoutParkedY, 500);
    // The look is set by id, so the separator has to exist first.
    if (IsDarkTheme() && UsesDarkTheme()) LSeparatorEnableDarkTheme(this, id);
}

LNativeView* LWindow::AddPaintControl(std::int32_t id, const LPaintControlFlags& options) {
    // An empty rectangle serves instead of a parked position: the host view covers no area until
    // the layout places it.
    return LPaintControlCreate(this, id, 0, 0, 0, 0, options);
}

void LWindow::SetControlTextColor(std::int32_t id, const LRGBColor& color) { LTextStaticSetTextColor(this, id, color); }

void LWindow::SetDefaultButton(std::int32_t id) { LButtonSetDefault(this, id); }

void LWindow::ShowListColumn(std::int32_t id, int column, bool show) { LListViewShowColumn(this, id, column, show); }

void LWindow::GetControlRect(std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                             std::int32_t* height) {
    LControlGetRect(this, id, x, y, width, height);
}
