/*
 * Converts 8-bit colours, font steps and UTF-8 text into the forms the paint context takes. The
 * functions keep no state between calls.
 */
#include "services/suite/LLauncherDrawing.h"

#include "ui/framework/LWindow.h"

#include "foundation/text/LUtf.h"

// Multiplying by 257 spreads 8 bits evenly over 16: 0 stays 0 and 255 becomes 65535, so white
// stays full white.
LGuiColorAlpha LLauncherColor(int r, int g, int b) {
    return LGuiColorAlpha{LRGBColor{static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
                                    static_cast<std::uint16_t>(b * 257)},
                          255};
}

void LLauncherMakeFont(LGuiFont& font, LWindow* window, const LLauncherFontStep& step) {
    font.Release();
    font.CreateScaled(window, nullptr, step.bold, step.italic, false, kLSystemFontSize + static_cast<float>(step.sizeStep));
}

// There is no font parameter, so callers set context.font before each call.
void LLauncherDrawText(LPaintContext& context, const char* text, float left, float top, float right, float bottom,
                       int horizontal, const LGuiColorAlpha& colour, int vertical, int wrap) {
    char16_t units[1024];
    Utf8ToUtf16(units, text, 1024);
    LGuiSolidBrush brush(colour);
    context.DrawTextInRect(units, LBoundingBox2T<float>{left, top, right, bottom}, horizontal, vertical, wrap, 3, &brush);
}
