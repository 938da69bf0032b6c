/*
 * Measures text by laying it out in a practically unbounded box, or at a given width, with the
 * base class doing the layout. The constructor makes the 1 x 1 bitmap first, since the font and
 * antialiasing are set only once a port exists.
 */
#include "graphics/LMeasureContext.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "foundation/text/LUtf.h"

namespace {
constexpr LBoundingBox2T<float> kUnboundedBox{0, 0, FLT_MAX, FLT_MAX};
}

LMeasureContext::LMeasureContext(const LFontDescription& description, bool antialiasOn) {
    CreateBitmapContext(1, 1);
    if (!port) return;
    SetFont(description);
    SetAntialias(antialiasOn);
}

LMeasureContext::LMeasureContext(const LFontDescription& description, const bool* antialiasOn)
    : LMeasureContext(description, antialiasOn && *antialiasOn) {}

void LMeasureContext::MeasureText(float* width, float* height, const char* text, int count) {
    if (!port) *width = *height = 0;
    if (count == 0) {
        LPaintContext::MeasureText(width, height, "A", kUnboundedBox, format);
        *width = 0;
        return;
    }
    if (!text) {
        *width = *height = 0;
        return;
    }
    // A negative count is taken as 0 characters, not as the whole text.
    std::string prefix(text, LUtf8ByteCount(text, count < 0 ? 0 : std::size_t(count)));
    LPaintContext::MeasureText(width, height, prefix.c_str(), kUnboundedBox, format);
}

float LMeasureContext::MeasureTextWidthW(const char16_t* text, int count) {
    if (count <= 0 || !port || !text) return 0;
    std::u16string prefix;
    // Stops at a terminator, so a count beyond the end of the text reads no further.
    for (int i = 0; i < count && text[i]; ++i) prefix.push_back(text[i]);
    float width = 0, height = 0;
    MeasureTextW(&width, &height, prefix.c_str(), kUnboundedBox, format);
    return width;
}

int LMeasureContext::MeasureTextHeight(const char* text, int wrapWidth) {
    if (!port) return 0;
    float width = 0, height = 0;
    LPaintContext::MeasureText(&width, &height, text, {0, 0, float(wrapWidth), FLT_MAX}, format);
    return int(std::ceil(height));
}
