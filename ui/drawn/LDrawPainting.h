#pragma once
// Painting helpers of the drawn elements over LPaintContext: scoped
// translations and clips, opaque fills and strokes, and UTF-8 text drawn and
// measured in a box.
//
// Clips nest: the paint context undoes all clips of a nesting at once, so
// LDrawClip keeps the open clips of each context (in the context's base
// space) and, when an inner clip ends, applies the outer ones again.

#include <cstdint>
#include <string>

#include "graphics/LGuiFont.h"
#include "graphics/LPaintContext.h"
#include "ui/drawn/LDrawMessage.h"

// Moves the context's origin by (dx, dy) for the life of the scope.
class LDrawTranslation {
public:
    LDrawTranslation(LPaintContext& context, float dx, float dy);
    ~LDrawTranslation();
    LDrawTranslation(const LDrawTranslation&) = delete;
    LDrawTranslation& operator=(const LDrawTranslation&) = delete;

private:
    LPaintContext& context_;
};

// Narrows painting to a rectangle (or to everything outside it) for the life
// of the scope.
class LDrawClip {
public:
    LDrawClip(LPaintContext& context, const LDrawRect& r, bool outside = false);
    ~LDrawClip();
    LDrawClip(const LDrawClip&) = delete;
    LDrawClip& operator=(const LDrawClip&) = delete;

private:
    LPaintContext& context_;
};

// Colours of the drawn elements: 8-bit alpha over a 16-bit-channel colour.
inline LGuiColorAlpha LDrawAlpha(const LRGBColor& colour, std::uint8_t alpha = 255) {
    return LGuiColorAlpha{colour, alpha};
}

void LDrawFillRect(LPaintContext& context, const LRGBColor& colour, float x, float y, float width, float height,
                   std::uint8_t alpha = 255);
inline void LDrawFillBox(LPaintContext& context, const LRGBColor& colour, const LDrawRect& r) {
    LDrawFillRect(context, colour, r.left, r.top, r.right - r.left, r.bottom - r.top);
}
// A one-pixel frame on pixel centres: (x + 0.5, y + 0.5, width - 1, height - 1).
void LDrawFrame(LPaintContext& context, const LRGBColor& colour, float x, float y, float width, float height);

// Fills the closed polygon through count (x, y) pairs with a vertical
// gradient from `top` at y0 to `bottom` at y1 (a solid fill when the two are
// equal).
void LDrawFillPolygon(LPaintContext& context, const float* points, int count, const LRGBColor& top,
                      const LRGBColor& bottom, float y0, float y1);
// A vertical gradient over a rectangle (solid when the colours are equal).
void LDrawFillGradient(LPaintContext& context, const LRGBColor& top, const LRGBColor& bottom, float x, float y,
                       float width, float height);
// Strokes a polyline through count integer (x, y) pairs in the colour.
void LDrawPolyline(LPaintContext& context, const LRGBColor& colour, float width, const std::int32_t* points,
                   int count);

// UTF-8 bytes as UTF-16 for drawing: every malformed byte becomes U+FFFD.
std::u16string LDrawUtf16(const char* text, std::uint64_t length);

// Draws UTF-8 text in the box with the format, in the colour.
void LDrawText(LPaintContext& context, const char* text, std::uint64_t length, const LDrawRect& box,
               const LDrawTextFormat& format, const LRGBColor& colour, std::uint8_t alpha = 255);
void LDrawTextW(LPaintContext& context, const char16_t* text, const LDrawRect& box, const LDrawTextFormat& format,
                const LRGBColor& colour);

// Font descriptions of drawn elements: the system font with a line height
// of `pixels`.
LFontDescription LDrawFontOfHeight(float pixels);
