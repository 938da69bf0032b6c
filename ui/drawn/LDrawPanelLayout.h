#pragma once
// The layout tables over a drawn panel: a control item addresses the panel's
// child element with its id (the first one in the child list; nothing when
// none has it) through element messages; units are the panel host's dialog
// units (0 without a host).

#include <cstdint>

#include "ui/drawn/LDrawMessage.h"
#include "ui/drawn/LDrawPanel.h"
#include "ui/framework/LGUILayout.h"

template <>
struct LGUILayoutHost<LDrawPanel> {
    static double HorizontalUnit(const LDrawPanel* panel);
    static double VerticalUnit(const LDrawPanel* panel);
    static void PlaceControl(LDrawPanel* panel, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height);
    static void SetControlVisible(LDrawPanel* panel, std::int32_t id, bool shown);
    static bool IsControlVisible(LDrawPanel* panel, std::int32_t id);
    static void EnableControl(LDrawPanel* panel, std::int32_t id, bool enabled);
};

using LDrawLayoutTable = LGUILayoutTableTemplate<LDrawPanel>;
using LDrawLayoutRootTable = LGUILayoutRootTableTemplate<LDrawPanel>;
