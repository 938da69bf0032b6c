/*
 * Draws into bitmaps of several pixel formats through a paint surface, and checks the scale of its
 * logical coordinates. Each drawing runs in an inner scope: the surface is built over the target,
 * its context draws, and the finished bytes are read once the scope has closed. The extent test
 * looks at no pixels: it sets a scale and reads it back as a unit size.
 */
#include "graphics/LBitmapPaintSurface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/graphics/bitmap/BitmapTestSupport.h"

using tessary::test::Allocate;
using tessary::test::At;

namespace {
const LGuiColorAlpha kBlack = LMakeColorAlpha(0, 0, 0);
}

// A 24-bit target is drawn through a BGRA32 copy and converted back when the
// surface ends; pixels outside the drawing keep their values, and a line at
// y = 0 marks the first row.
TEST(BitmapPaintSurface, DrawsIntoAnotherFormat) {
    LBitmap target;
    Allocate(target, LPixelFormat::RGB24, 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 18; ++x) *At(target, 0, x, y) = std::uint8_t(10 * y + x);
    {
        LBitmapPaintSurface surface(&target);
        EXPECT_EQ(surface.working.format, LPixelFormat::BGRA32);
        ASSERT_NE(surface.context.port, nullptr);
        surface.context.SetAntialias(false);
        surface.context.StrokeLine(kBlack, nullptr, 0, 0, 6, 0, 1);
        EXPECT_EQ(*At(target, 0, 0, 0), 0);  // the target changes only at the end
        // Byte 0 held 0 before the black line too; byte 1, still 1, is the one that shows the
        // target untouched.
        EXPECT_EQ(*At(target, 0, 1, 0), 1);
    }
    for (int x = 0; x < 18; ++x) EXPECT_EQ(*At(target, 0, x, 0), 0) << x;
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 18; ++x) EXPECT_EQ(*At(target, 0, x, y), 10 * y + x);
}

TEST(BitmapPaintSurface, Bgra32TargetsAndPlanarTargets) {
    LBitmap bgra;
    Allocate(bgra, LPixelFormat::BGRA32, 4, 4);
    bgra.Fill(nullptr, LBgraColor(255, 255, 255, 255));
    {
        LBitmapPaintSurface surface(&bgra);
        LGuiSolidBrush red(LMakeColorAlpha(255, 0, 0));
        surface.context.FillRect(&red, 1, 1, 2, 2);
    }
    const std::uint8_t redPixel[4] = {0, 0, 255, 255}, whitePixel[4] = {255, 255, 255, 255};
    // Offsets count bytes, four to a pixel: 4 in row 1 is pixel 1, inside the rectangle, and 12 in
    // row 3 is pixel 3, outside it.
    EXPECT_EQ(std::memcmp(At(bgra, 0, 4, 1), redPixel, 4), 0);
    EXPECT_EQ(std::memcmp(At(bgra, 0, 12, 3), whitePixel, 4), 0);

    LBitmap planar;
    Allocate(planar, LPixelFormat::I420, 4, 4);
    planar.Fill(nullptr, 0);
    {
        LBitmapPaintSurface surface(&planar);
        LGuiSolidBrush white(LMakeColorAlpha(255, 255, 255));
        surface.context.FillRect(&white, 0, 0, 2, 2);
    }
    // Plane 0 is luma, one byte per pixel, in the limited range where white is 235 and black 16.
    EXPECT_EQ(*At(planar, 0, 1, 1), 235);
    EXPECT_EQ(*At(planar, 0, 3, 3), 16);

    LBitmap empty;  // nothing to draw into: no port, nothing written
    LBitmapPaintSurface surface(&empty);
    EXPECT_EQ(surface.context.port, nullptr);
}

TEST(BitmapPaintSurface, LogicalExtents) {
    LBitmap target;
    Allocate(target, LPixelFormat::BGRA32, 100, 50);
    LBitmapPaintSurface surface(&target);
    float x = 0, y = 0, sx = 0, sy = 0;
    // Each axis is scaled alone: 100 / 10 = 10 pixels per unit across and 50 / 10 = 5 down, so a
    // pixel is 0.1 by 0.2 units.
    surface.SetLogicalExtentInt(&surface.context, 10, 10, &x, &y, 1);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 1);
    surface.GetUnitSize(&surface.context, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 0.1f);
    EXPECT_FLOAT_EQ(sy, 0.2f);

    LBitmapPaintSurface uniform(&target);
    uniform.SetLogicalExtentInt(&uniform.context, 10, 5, &x, &y, 3);  // min(100, 50) / max(10, 5)
    uniform.GetUnitSize(&uniform.context, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 0.2f);
    EXPECT_FLOAT_EQ(sy, 0.2f);

    LBitmapPaintSurface flipped(&target);
    // Here the last two arguments come back as the unit size itself, with y negated.
    flipped.SetLogicalExtent(&flipped.context, &x, &y, 0, 4, 2);  // flipped: y grows upwards
    flipped.GetUnitSize(&flipped.context, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 4);
    EXPECT_FLOAT_EQ(sy, -2);
    flipped.SetLogicalExtent(&flipped.context, &x, &y, 0, 0, 2);  // a zero extent changes nothing
    flipped.GetUnitSize(&flipped.context, &sx, &sy);
    EXPECT_FLOAT_EQ(sx, 4);
}
