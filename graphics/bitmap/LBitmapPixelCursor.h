#pragma once
// A cursor over the pixels of a rectangle of plane 0, in one of eight
// traversal orders:
//   0 rows top to bottom, each left to right     4 columns left to right, each top to bottom
//   1 columns right to left, each top to bottom  5 rows bottom to top, each left to right
//   2 rows bottom to top, each right to left     6 columns right to left, each bottom to top
//   3 columns left to right, each bottom to top  7 rows top to bottom, each right to left

#include <cstdint>

#include "graphics/bitmap/LPixelAccess.h"

class LBitmap;

class LBitmapPixelCursor {
public:
    std::uint64_t pixelCount = 0;     // rectangle width x height; 0 visits nothing
    std::uint64_t pixelsPerLine = 0;
    std::int64_t lineWrap = 0;        // line step - pixel step x pixels per line
    std::int64_t pixelStep = 0;       // bytes
    std::int64_t lineStep = 0;        // bytes
    std::uint8_t* start = nullptr;
    std::uint8_t* current = nullptr;
    std::uint64_t index = 0;
    std::uint64_t column = 0;
    LPixelReader reader = nullptr;
    LPixelWriter writer = nullptr;

    // InitForRect plus the format's reader and writer.
    void InitWithAccessors(LBitmap& bitmap, int x, int y, int width, int height, int order);
    // A rectangle inside the bitmap (x, y >= 0, size >= 1, within the bitmap,
    // data size below 0x7FFFFFFF); otherwise the cursor visits nothing.
    void InitForRect(LBitmap& bitmap, int x, int y, int width, int height, int order);
    // The bare set-up over `base` (the rectangle's top-left pixel); absolute
    // values of rowBytes, width and height are taken.
    void Init(std::uint8_t* base, std::uint32_t format, std::int64_t rowBytes, std::int64_t width,
              std::int64_t height, int order);

    // Moves to the next pixel; false (and no move) at the last one.
    bool Advance();
    std::uint32_t Read() const { return reader(current); }
    void Write(std::uint32_t colour) const { writer(current, colour); }
};
