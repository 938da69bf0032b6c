#pragma once
// A paint context that only measures text: it paints into a 1 x 1 image of
// its own, so it needs no view. Made on the stack around a measuring job.
// Its own format lays text out from the top left, wrapping at words.

#include "graphics/LPaintContext.h"

class LMeasureContext : public LPaintContext {
public:
    LDrawTextFormat format{0, 0, 1, 0, 0, false, 0.0f};

    LMeasureContext(const LFontDescription& font, bool antialias);
    LMeasureContext(const LFontDescription& font, const bool* antialias);
    ~LMeasureContext() override = default;

    using LPaintContext::MeasureText;
    // The first `count` characters (UTF-8) in an unbounded box. A count of 0
    // measures "A" and answers width 0: the height of one line.
    void MeasureText(float* width, float* height, const char* text, int count);
    // The width of the first `count` UTF-16 units; 0 for a count of 0.
    float MeasureTextWidthW(const char16_t* text, int count);
    // The height of the text wrapped at the width, rounded up.
    int MeasureTextHeight(const char* text, int wrapWidth);
};
