#pragma once
// What the suite's two drawn panels share when they paint: colours from
// 8-bit channels, their fonts and a UTF-8 text drawn into a box.

#include "graphics/LPaintContext.h"
#include "services/suite/LLauncherPanelModel.h"

class LWindow;

LGuiColorAlpha LLauncherColor(int r, int g, int b);
inline LGuiColorAlpha LLauncherColor(const LLauncherRgb& c) { return LLauncherColor(c.r, c.g, c.b); }
// A panel's font: the system font at the system size plus the size step,
// for the window's view (LGuiFont::CreateForView).
struct LLauncherFontStep {
    int sizeStep;
    bool bold;
    bool italic;
};
void LLauncherMakeFont(LGuiFont& font, LWindow* window, const LLauncherFontStep& step);
// horizontal and vertical: 0 left or top, 1 centre; wrapped unless wrap is 0,
// shortened at the end.
void LLauncherDrawText(LPaintContext& context, const char* text, float left, float top, float right, float bottom,
                       int horizontal, const LGuiColorAlpha& colour, int vertical = 0, int wrap = 1);
