/*
 * Carries the layout tables' generic calls over to an LWindow, which does the measuring, placing,
 * showing and enabling. Two helpers sit beside this: one nests a table in a new row of another,
 * the other claims a strip along the bottom edge and lowers the client height, so it has to run
 * before the remaining area is laid out.
 */
#include "ui/framework/LGUILayoutWindow.h"

#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDialogControls.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LWindow.h"

// A null window is tolerated here and gives 0.0; the placing and showing calls below need a real
// one.
double LGUILayoutHost<LWindow>::HorizontalUnit(const LWindow* window) { return window ? window->dialogUnitX : 0.0; }

double LGUILayoutHost<LWindow>::VerticalUnit(const LWindow* window) { return window ? window->dialogUnitY : 0.0; }

void LGUILayoutHost<LWindow>::PlaceControl(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                           std::int32_t width, std::int32_t height) {
    window->PlaceControl(id, x, y, width, height);
}

void LGUILayoutHost<LWindow>::SetControlVisible(LWindow* window, std::int32_t id, bool shown) {
    window->ShowControl(id, shown);
}

bool LGUILayoutHost<LWindow>::IsControlVisible(LWindow* window, std::int32_t id) { return LControlIsShown(window, id); }

void LGUILayoutHost<LWindow>::EnableControl(LWindow* window, std::int32_t id, bool enabled) {
    LControlSetEnabled(window, id, enabled);
}

std::int32_t LReserveBottomBar(LNativeView* contentView, std::int32_t* clientWidth, std::int32_t* clientHeight) {
    LWindow* window = LGetWindowForView(contentView);
    if (!window || !LFindControlView(contentView, kLInfoStripId)) return 0;
    const std::int32_t strip = static_cast<std::int32_t>(LViewGetBackingScale(contentView) * 30.0);
    std::int32_t width = 0, height = 0;
    window->GetWindowSize(&width, &height);
    // A client size passed in wins over the window's own. With a client height of 400 and a
    // backing scale of 2, the strip is 60 high, sits at y 340 and leaves 340.
    if (clientWidth) width = *clientWidth;
    if (clientHeight) height = *clientHeight;
    window->PlaceControl(kLInfoStripId, 0, height - strip, width, strip);
    if (clientHeight) *clientHeight -= strip;
    return strip;
}

LGUILayoutTableTemplateW* LAddNestedLayoutTable(LGUILayoutTableTemplateW* table, LWindow* window) {
    if (!table) return nullptr;
    table->AddRow();
    auto* nested = new LGUILayoutTableTemplateW(window);
    table->AddItem(nested);
    table->FinishRow();
    return nested;
}
