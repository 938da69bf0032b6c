/*
 * Turns a rectangle and a traversal order into a start pointer and two signed byte steps, so that
 * walking the pixels takes only additions. InitForRect checks the rectangle and finds its top-left
 * byte, Init derives the steps from it, and Advance then moves along them. Read and Write also
 * need the accessors that InitWithAccessors sets.
 */
#include "graphics/bitmap/LBitmapPixelCursor.h"

#include <cstdlib>

#include "graphics/bitmap/LBitmap.h"

void LBitmapPixelCursor::InitWithAccessors(LBitmap& bitmap, int x, int y, int w, int h, int order) {
    InitForRect(bitmap, x, y, w, h, order);
    // Set after InitForRect, which resets the whole cursor and would clear them.
    reader = LGetPixelReader(bitmap.format);
    writer = LGetPixelWriter(bitmap.format);
}

void LBitmapPixelCursor::InitForRect(LBitmap& bitmap, int x, int y, int w, int h, int order) {
    *this = LBitmapPixelCursor();
    // The sums are 64-bit so that a large x + w cannot wrap and pass.
    bool inside = x >= 0 && y >= 0 && w >= 1 && h >= 1 && std::int64_t(y) + h <= bitmap.height &&
                  std::int64_t(x) + w <= bitmap.width && bitmap.GetDataSize() < 0x7FFFFFFF;
    if (!inside) return;
    std::uint8_t* plane = bitmap.GetFirstPlane();
    if (!plane) return;
    std::uint8_t* base = plane + std::uint64_t(y) * bitmap.rowBytes + std::uint64_t(x) * LPixelFormatStep(bitmap.format);
    Init(base, bitmap.format, std::int64_t(bitmap.rowBytes), w, h, order);
}

void LBitmapPixelCursor::Init(std::uint8_t* base, std::uint32_t format, std::int64_t rowBytes, std::int64_t w,
                              std::int64_t h, int order) {
    std::int64_t b = LPixelFormatStep(format);
    std::int64_t s = std::llabs(rowBytes);
    w = std::llabs(w);
    h = std::llabs(h);
    struct Steps {
        std::int64_t pixel, line, perLine, offset;
    };
    Steps steps;
    switch (order) {
        case 1: steps = {s, -b, h, (w - 1) * b}; break;
        case 2: steps = {-b, -s, w, (w - 1) * b + (h - 1) * s}; break;
        case 3: steps = {-s, b, h, (h - 1) * s}; break;
        case 4: steps = {s, b, h, 0}; break;
        case 5: steps = {b, -s, w, (h - 1) * s}; break;
        case 6: steps = {-s, -b, h, (w - 1) * b + (h - 1) * s}; break;
        case 7: steps = {-b, s, w, (w - 1) * b}; break;
        default: steps = {b, s, w, 0}; break;
    }
    pixelStep = steps.pixel;
    lineStep = steps.line;
    pixelsPerLine = std::uint64_t(steps.perLine);
    // Order 2 with w 3, h 2, b 4 and s 16 starts at offset 24 with steps -4 and -16, so the wrap
    // is -16 + 12 = -4; Advance adds -8 at the line end, from byte 16 to byte 8.
    lineWrap = lineStep - pixelStep * steps.perLine;
    pixelCount = std::uint64_t(w) * std::uint64_t(h);
    start = current = base + steps.offset;
    index = column = 0;
}

bool LBitmapPixelCursor::Advance() {
    if (index + 1 >= pixelCount) return false;
    ++index;
    ++column;
    if (column == pixelsPerLine) {
        column = 0;
        current += pixelStep + lineWrap;  // one step to the next line's first pixel
    } else {
        current += pixelStep;
    }
    return true;
}
