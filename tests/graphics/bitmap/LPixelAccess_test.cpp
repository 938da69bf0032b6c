/*
 * Checks the per-pixel routes into a bitmap: the reader and writer functions picked by format, and
 * the cursor that walks a rectangle with them. Readers turn stored bytes into one colour value and
 * writers do the reverse, so both are tested on small byte arrays without a bitmap. The cursor is
 * tested by the order in which it visits six numbered pixels.
 */
#include "graphics/bitmap/LPixelAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/graphics/bitmap/BitmapTestSupport.h"
#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LBitmapPixelCursor.h"

using tessary::test::Allocate;
using tessary::test::At;

TEST(PixelAccess, ReadersRoundSixteenBitChannels) {
    struct Case {
        std::uint32_t format;
        std::uint16_t word;
        std::uint32_t colour;
    };
    // Readers round to the nearest value, unlike the bitmap converters, which replicate bits: a
    // 5-bit red of 3 reads as 25 here, while Convert gives 24.
    const Case cases[] = {
        {LPixelFormat::RGB565, 0xFFFF, LBgraColor(255, 255, 255, 255)},
        {LPixelFormat::RGB565, 0x0000, LBgraColor(0, 0, 0, 255)},
        {LPixelFormat::RGB565, 3 << 11, LBgraColor(0, 0, 25, 255)},  // round(3 x 255 / 31)
        {LPixelFormat::RGB565, 11 << 5, LBgraColor(0, 45, 0, 255)},  // round(11 x 255 / 63)
        {LPixelFormat::ARGB1555, 0x7FFF, LBgraColor(255, 255, 255, 0)},
        {LPixelFormat::ARGB1555, 0x8000, LBgraColor(0, 0, 0, 255)},
        {LPixelFormat::RGB555, 0x7FFF, LBgraColor(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " word " << std::hex << c.word);
        std::uint8_t bytes[2] = {std::uint8_t(c.word), std::uint8_t(c.word >> 8)};
        EXPECT_EQ(LGetPixelReader(c.format)(bytes), c.colour);
    }
    // Every 5-bit value reads as its rounded quotient, and no neighbouring bit
    // leaks in.
    for (unsigned v = 0; v < 32; ++v) {
        std::uint8_t bytes[2] = {std::uint8_t(v), 0};
        // Adding 15, half of 31 rounded down, before the division rounds to nearest: v = 3 gives
        // (765 + 15) / 31 = 25. The mask keeps blue, the low byte of the colour.
        EXPECT_EQ(LGetPixelReader(LPixelFormat::RGB555)(bytes) & 0xFF, (v * 255 + 15) / 31) << v;
    }
}

TEST(PixelAccess, WritersAndTheFormatsWithoutColour) {
    std::uint8_t word[2] = {};
    // The one alpha bit is set from 128 upwards: 127 leaves it clear and 128 sets it.
    LGetPixelWriter(LPixelFormat::ARGB1555)(word, LBgraColor(255, 255, 255, 127));
    EXPECT_EQ(word[1] & 0x80, 0);
    LGetPixelWriter(LPixelFormat::ARGB1555)(word, LBgraColor(0, 0, 0, 128));
    EXPECT_EQ(word[1] & 0x80, 0x80);
    LGetPixelWriter(LPixelFormat::RGB565)(word, LBgraColor(10, 20, 30, 200));
    EXPECT_EQ(word[0] | word[1] << 8, 0x18A1);

    std::uint8_t byte = 9;
    LGetPixelWriter(LPixelFormat::I420)(&byte, LBgraColor(1, 2, 3, 4));
    EXPECT_EQ(byte, 9);  // YUV formats are not written pixel by pixel
    // A format that has no per-pixel reader yields opaque magenta, whatever the byte holds.
    EXPECT_EQ(LGetPixelReader(LPixelFormat::YUY2)(&byte), LBgraColor(255, 0, 255, 255));
    LGetPixelWriter(LPixelFormat::Bits8)(&byte, LBgraColor(77, 1, 2, 3));
    EXPECT_EQ(byte, 77);
    EXPECT_EQ(LGetPixelReader(LPixelFormat::Bits8)(&byte), 77u);
}

TEST(PixelCursor, EightTraversalOrders) {
    LBitmap bitmap;
    Allocate(bitmap, LPixelFormat::Bits8, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) *At(bitmap, 0, x, y) = std::uint8_t('0' + y * 3 + x);
    // 0 1 2
    // 3 4 5
    const char* expected[8] = {"012345", "251403", "543210", "304152", "031425", "345012", "524130", "210543"};
    for (int order = 0; order < 8; ++order) {
        LBitmapPixelCursor cursor;
        cursor.InitWithAccessors(bitmap, 0, 0, 3, 2, order);
        std::string visited;
        // The cursor already stands on the first pixel after initialisation, so it is read before
        // Advance, which returns false once the last pixel has been visited.
        do visited += char(cursor.Read()); while (cursor.Advance());
        EXPECT_EQ(visited, expected[order]) << "order " << order;
    }

    LBitmapPixelCursor inner;  // a 2 x 1 rectangle at (1, 1)
    inner.InitWithAccessors(bitmap, 1, 1, 2, 1, 0);
    EXPECT_EQ(inner.pixelCount, 2u);
    EXPECT_EQ(char(inner.Read()), '4');
    // A rectangle that is not wholly inside is refused, not clipped: x = 2 with width 2 ends at 4
    // in a picture 3 wide. A negative origin and a zero width also leave pixelCount at 0.
    for (auto [x, y, w, h] : {std::array{-1, 0, 1, 1}, std::array{2, 0, 2, 1}, std::array{0, 1, 1, 2},
                               std::array{0, 0, 0, 1}}) {
        LBitmapPixelCursor outside;
        outside.InitWithAccessors(bitmap, x, y, w, h, 0);
        EXPECT_EQ(outside.pixelCount, 0u) << x << "," << y << " " << w << "x" << h;
    }
}
