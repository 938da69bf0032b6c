/*
 * Checks LBitmap::Convert between packed RGB formats, from single pixels up to rows and round
 * trips. A table of cells sends one pixel each through ConvertPixel and compares the exact bytes,
 * which pins channel order as well as rounding. A second test varies the width to watch the row
 * padding, and a third goes through each 24- and 32-bit format and back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/graphics/bitmap/BitmapTestSupport.h"
#include "graphics/bitmap/LBitmap.h"

using tessary::test::Allocate;
using tessary::test::At;
using tessary::test::FillPlane;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Converts a 1 x 1 picture; the destination pixel starts as `before`.
Bytes ConvertPixel(std::uint32_t from, const Bytes& pixel, std::uint32_t to, std::uint8_t before = 0) {
    // The destination is filled before Convert runs, so bits that the conversion leaves alone show
    // up in the result. Failure is reported with EXPECT_TRUE because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    LBitmap source, destination;
    Allocate(source, from, 1, 1);
    Allocate(destination, to, 1, 1);
    std::memcpy(source.GetBits(), pixel.data(), pixel.size());
    FillPlane(destination, 0, before);
    EXPECT_TRUE(destination.Convert(source));
    const std::uint8_t* out = destination.GetBits();
    return Bytes(out, out + LPixelFormatStep(to));
}

// Low byte first, as the converters expect 16-bit pixels in memory: 0x18A1 becomes A1 18.
Bytes Word(std::uint16_t w) { return {std::uint8_t(w), std::uint8_t(w >> 8)}; }

}  // namespace

TEST(PackedConverters, CellValues) {
    using namespace LPixelFormat;
    struct Case {
        std::uint32_t from;
        Bytes pixel;
        std::uint32_t to;
        Bytes expected;
        std::uint8_t before = 0;
    };
    // Narrowing drops low bits: blue 10, green 20 and red 30 give 10 >> 3 = 1, 20 >> 2 = 5 and 30
    // >> 3 = 3, so the word is 3 << 11 | 5 << 5 | 1 = 0x18A1. Widening repeats the high bits: a
    // 5-bit green of 1 becomes 1 << 1 | 1 >> 4 = 2, which turns 0x0421 into 0x0841.
    const Case cases[] = {
        {BGRA32, {10, 20, 30, 200}, RGB565, Word(0x18A1)},
        {RGB565, Word(0xFFFF), BGRA32, {255, 255, 255, 255}},
        {RGB565, Word(0x0000), BGRA32, {0, 0, 0, 255}},
        {RGB565, Word(0x1800), BGRA32, {0, 0, 24, 255}},  // red 3 widened by replication
        {ARGB1555, Word(0x7FFF), RGBA32, {255, 255, 255, 0}},
        {ARGB1555, Word(0x8000), RGBA32, {0, 0, 0, 255}},
        {RGB24, {255, 0, 0}, RGB555, Word(0x7C00)},
        {BGR24, {255, 0, 0}, RGB555, Word(0x001F)},
        {BGRA32, {0, 0, 0, 255}, RGB555, Word(0x8000), 0xFF},  // bit 15 left as it was
        {BGR24, {8, 16, 24}, ARGB1555, Word(0x8000 | 3 << 10 | 2 << 5 | 1)},
        {RGB565, Word(0x07E0), ARGB1555, Word(0x83E0)},    // green 63 narrowed to 31
        {ARGB1555, Word(0x03E0), RGB565, Word(0x07E0)},    // green 31 widened to 63
        {RGB555, Word(0x7FFF), ARGB1555, Word(0x7FFF)},    // the word copied: no alpha flag set
        {ARGB1555, Word(0x8001), RGB555, Word(0x8001), 0}, // the word copied, bit 15 included
        {RGB555, Word(0x0421), RGB565, Word(0x0841)},
        // The five cells served by whole-picture operations.
        {BGRA32, {1, 2, 3, 4}, BGR24, {1, 2, 3}},
        {RGBA32, {1, 2, 3, 4}, BGR24, {3, 2, 1}},
        {BGRA32, {1, 2, 3, 4}, RGBA32, {3, 2, 1, 4}},
        {RGBA32, {1, 2, 3, 4}, BGRA32, {3, 2, 1, 4}},
        {BGR24, {1, 2, 3}, BGRA32, {1, 2, 3, 255}},
        {RGB24, {1, 2, 3}, BGR24, {3, 2, 1}},
        {BGR24, {1, 2, 3}, RGBA32, {3, 2, 1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(ConvertPixel(c.from, c.pixel, c.to, c.before), c.expected);
    }
}

// Each row converts exactly `width` pixels: the padding at the end of a row
// is never written, whatever the width modulo the step of eight.
TEST(PackedConverters, RowsConvertExactlyTheirWidth) {
    for (int width : {1, 7, 8, 9, 17}) {
        SCOPED_TRACE(width);
        LBitmap source, destination;
        Allocate(source, LPixelFormat::RGBA32, width, 2);
        Allocate(destination, LPixelFormat::RGB24, width, 2);
        // Just the second row is filled and checked. The largest value is 17 x 4 - 1 = 67, so no
        // byte wraps and none can be mistaken for the 0xEE filler.
        for (int x = 0; x < width * 4; ++x) *At(source, 0, x, 1) = std::uint8_t(x);
        FillPlane(destination, 0, 0xEE);
        ASSERT_TRUE(destination.Convert(source));
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(*At(destination, 0, 3 * x, 1), 4 * x);
            EXPECT_EQ(*At(destination, 0, 3 * x + 2, 1), 4 * x + 2);
        }
        for (std::uint64_t pad = 3 * width; pad < destination.rowBytes; ++pad) EXPECT_EQ(*At(destination, 0, int(pad), 1), 0xEE);
    }
}

// Converting into a 24- or 32-bit format and back gives the colour again.
TEST(PackedConverters, LosslessRoundTrips) {
    const std::uint32_t formats[] = {LPixelFormat::BGRA32, LPixelFormat::BGR24, LPixelFormat::RGBA32, LPixelFormat::RGB24};
    LBitmap original;
    Allocate(original, LPixelFormat::BGRA32, 5, 3);
    for (int i = 0; i < 60; ++i) original.GetBits()[(i / 20) * original.rowBytes + i % 20] = std::uint8_t(i * 37 % 256);
    // Alpha has to be 255 here: the 24-bit formats drop it and the way back writes 255, so another
    // value would fail the comparison.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) *At(original, 0, 4 * x + 3, y) = 255;
    for (std::uint32_t via : formats) {
        SCOPED_TRACE(via);
        LBitmap middle, back;
        Allocate(middle, via, 5, 3);
        Allocate(back, LPixelFormat::BGRA32, 5, 3);
        ASSERT_TRUE(middle.Convert(original));
        ASSERT_TRUE(back.Convert(middle));
        // Compares the 5 x 4 = 20 pixel bytes of a row and leaves its padding out.
        for (int y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(At(back, 0, 0, y), At(original, 0, 0, y), 20), 0);
    }
}
