#pragma once
// The layout tables over windows: control items place, show and enable the
// window's controls by id; units are the window's dialog units.

#include <cstdint>

#include "ui/framework/LGUILayout.h"
#include "ui/framework/LNativeTypes.h"

class LWindow;

template <>
struct LGUILayoutHost<LWindow> {
    static double HorizontalUnit(const LWindow* window);
    static double VerticalUnit(const LWindow* window);
    static void PlaceControl(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height);
    static void SetControlVisible(LWindow* window, std::int32_t id, bool shown);
    static bool IsControlVisible(LWindow* window, std::int32_t id);
    static void EnableControl(LWindow* window, std::int32_t id, bool enabled);
};

using LGUILayoutTableTemplateW = LGUILayoutTableTemplate<LWindow>;
using LGUILayoutRootTable = LGUILayoutRootTableTemplate<LWindow>;

// A new row of the table holding a nested table for the window (table
// defaults, no rows), the row closed again; answers the nested table.
LGUILayoutTableTemplateW* LAddNestedLayoutTable(LGUILayoutTableTemplateW* table, LWindow* window);

// Places control 800 (the information strip) along the bottom of the view's
// window, 30 points high, takes its height off the client height and answers
// it; 0 without the window or the control.
std::int32_t LReserveBottomBar(LNativeView* contentView, std::int32_t* clientWidth, std::int32_t* clientHeight);
