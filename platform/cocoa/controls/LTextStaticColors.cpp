/*
 * Sets the colours of static text controls, found by id or given as a view. The dark form by id
 * resolves the control and hands its view to the form by view, which switches the view to the dark
 * theme and then stores both colours. Both dark forms test the window's theme first.
 */
#include "platform/cocoa/controls/LTextStaticColors.h"

#include <QColor>

#include "graphics/LGuiBrush.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"

namespace {

// Keeps the high byte of each channel: 0x8000 becomes 128. QColor's three-argument form sets alpha
// to 255.
QColor Opaque(const LRGBColor& color) { return QColor(color.red >> 8, color.green >> 8, color.blue >> 8); }

}  // namespace

void LTextStaticSetTextColor(LWindow* window, std::int32_t id, const LRGBColor& color) {
    if (auto* label = LFindControl<LCocoaTextStaticImpl>(window, id)) label->SetTextColor(Opaque(color));
}

void LTextStaticSetDarkColors(LWindow* window, std::int32_t id, const LRGBColor& text,
                              const LGuiSolidBrush& background) {
    if (!LWindowWantsDarkControls(window)) return;
    if (auto* label = LFindControl<LCocoaTextStaticImpl>(window, id))
        LTextStaticSetDarkColors(window, LNativeViewOf(label), text, background);
}

void LTextStaticSetDarkColors(LWindow* window, LNativeView* view, const LRGBColor& text,
                              const LGuiSolidBrush& background) {
    if (!LWindowWantsDarkControls(window)) return;
    // The cast gives null for another kind of widget, so the theme is not switched on for it.
    auto* label = dynamic_cast<LCocoaTextStaticImpl*>(LQtWidget(view));
    if (!label) return;
    LViewEnableDarkTheme(view, true);
    label->SetDarkColors(Opaque(text), Opaque(background.color.rgb));
}
