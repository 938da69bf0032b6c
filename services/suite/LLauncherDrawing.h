#pragma once
// What the suite's two drawn panels share when they paint: colours from
// 8-bit channels, their two fonts and a UTF-8 text drawn into a box.

#include "graphics/LPaintContext.h"
#include "services/suite/LLauncherPanelModel.h"

inline constexpr float kLLauncherTitleSize = 13;
inline constexpr float kLLauncherTextSize = 12;

LGuiColorAlpha LLauncherColor(int r, int g, int b);
inline LGuiColorAlpha LLauncherColor(const LLauncherRgb& c) { return LLauncherColor(c.r, c.g, c.b); }
LFontDescription LLauncherFont(float size, bool bold);
// horizontal and vertical: 0 left or top, 1 centre; wrapped unless wrap is 0,
// shortened at the end.
void LLauncherDrawText(LPaintContext& context, const char* text, float left, float top, float right, float bottom,
                       int horizontal, const LGuiColorAlpha& colour, int vertical = 0, int wrap = 1);
