/*
 * Checks that filling a bitmap writes the right bytes for packed, planar and paired-chroma
 * formats, and that a fill can be stopped midway. Fill reports 0 when it is done, 1 when the
 * progress object stopped it and 2 when there was nothing it could fill. The tests usually dirty
 * the memory with a known byte first, so that bytes written by the fill can be told from bytes
 * left alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/graphics/bitmap/BitmapTestSupport.h"
#include "graphics/bitmap/LBitmap.h"

using tessary::test::Allocate;
using tessary::test::AskedWaitable;
using tessary::test::At;
using tessary::test::FillPlane;

TEST(BitmapFill, BlackWithoutAlphaChannelIsAZeroFill) {
    LBitmap rgb565;
    Allocate(rgb565, LPixelFormat::RGB565, 3, 2);
    FillPlane(rgb565, 0, 0xAB);
    EXPECT_EQ(rgb565.Fill(nullptr, LBgraColor(0, 0, 0, 255)), 0);
    for (std::uint64_t i = 0; i < rgb565.GetDataSize(); ++i) EXPECT_EQ(rgb565.GetBits()[i], 0) << i;

    LBitmap bgra;
    Allocate(bgra, LPixelFormat::BGRA32, 3, 2);
    // With an alpha channel the same black is not all zeros, since its fourth byte is 255. The
    // check reads the third pixel of the second row, at byte 2 x 4 = 8.
    EXPECT_EQ(bgra.Fill(nullptr, LBgraColor(0, 0, 0, 255)), 0);
    const std::uint8_t opaqueBlack[4] = {0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(At(bgra, 0, 8, 1), opaqueBlack, 4), 0);

    LBitmap rgba;
    Allocate(rgba, LPixelFormat::RGBA32, 1, 1);
    // LBgraColor takes blue, green, red, alpha, while RGBA32 stores red first, so 10, 20, 30, 40
    // lands in memory as 30, 20, 10, 40.
    EXPECT_EQ(rgba.Fill(nullptr, LBgraColor(10, 20, 30, 40)), 0);
    const std::uint8_t swapped[4] = {30, 20, 10, 40};
    EXPECT_EQ(std::memcmp(rgba.GetBits(), swapped, 4), 0);

    LBitmap empty;
    EXPECT_EQ(empty.Fill(nullptr, 0), 2);
}

// A bitmap 1,000 rows high asks the progress object before the copies into
// rows 499 and 999 only; one that is always signalled stops the fill after
// rows 1 to 498.
TEST(BitmapFill, ProgressIsAskedEveryInterval) {
    // The first byte of each filled pixel is 1; the recorder below uses it to tell filled rows
    // from zeroed ones.
    const std::uint32_t colour = LBgraColor(1, 2, 3, 4);
    LBitmap bitmap;
    Allocate(bitmap, LPixelFormat::BGRA32, 2, 1000);
    std::vector<int> askedBefore;
    AskedWaitable recorder([&] {
        // The first row not yet filled is the row about to be copied.
        int row = 1;
        while (row < 1000 && *At(bitmap, 0, 0, row) == 1) ++row;
        askedBefore.push_back(row);
        return false;
    });
    FillPlane(bitmap, 0, 0);
    EXPECT_EQ(bitmap.Fill(&recorder, colour), 0);
    EXPECT_EQ(askedBefore, (std::vector<int>{499, 999}));

    // The first run left every row filled, so the memory is cleared again to show where the
    // stopped run ended.
    FillPlane(bitmap, 0, 0);
    AskedWaitable stop([] { return true; });
    EXPECT_EQ(bitmap.Fill(&stop, colour), 1);
    EXPECT_EQ(*At(bitmap, 0, 4, 498), 1);
    EXPECT_EQ(*At(bitmap, 0, 0, 499), 0);
}

TEST(BitmapFill, YuvFills) {
    const std::uint32_t white = LBgraColor(255, 255, 255, 255);

    LBitmap yuy2;  // 3 pixels wide: one group, the third pixel untouched
    Allocate(yuy2, LPixelFormat::YUY2, 3, 2);
    FillPlane(yuy2, 0, 0xEE);
    EXPECT_EQ(yuy2.Fill(nullptr, white), 0);
    const std::uint8_t group[6] = {235, 128, 235, 128, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(At(yuy2, 0, 0, 1), group, 6), 0);

    struct Case {
        std::uint32_t format, colour;
        std::uint8_t y, cb, cr;
    };
    // I420 uses the narrow range, with luma 16 to 235, and J420 the full range 0 to 255. Red in
    // I420 gives 16 + 219 x 0.299 = 81.5, stored as 81; blue in J420 gives 255 x 0.114 = 29.
    // Colour 0 fills as black although its alpha is 0.
    const Case cases[] = {
        {LPixelFormat::I420, white, 235, 128, 128},
        {LPixelFormat::J420, white, 255, 128, 128},
        {LPixelFormat::I420, 0, 16, 128, 128},
        {LPixelFormat::J420, 0, 0, 128, 128},
        {LPixelFormat::I420, LBgraColor(0, 0, 255, 255), 81, 90, 240},  // red
        {LPixelFormat::J420, LBgraColor(255, 0, 0, 255), 29, 255, 107},  // blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " colour " << std::hex << c.colour);
        LBitmap planar;
        Allocate(planar, c.format, 3, 3);
        EXPECT_EQ(planar.Fill(nullptr, c.colour), 0);
        // A 3 x 3 picture has 2 x 2 chroma samples, so these are the last samples of each plane,
        // the ones an odd size could miss.
        EXPECT_EQ(*At(planar, 0, 2, 2), c.y);
        EXPECT_EQ(*At(planar, 1, 1, 1), c.cb);
        EXPECT_EQ(*At(planar, 2, 1, 1), c.cr);
    }

    LBitmap nv12;
    // NV12 has no default strides, so both are passed here.
    nv12.CreateLike(LBitmap(LPixelFormat::NV12, 3, 3), 4, 4, 0);
    ASSERT_TRUE(nv12.IsValid());
    EXPECT_EQ(nv12.GetDataSize(), 4u * 4 + 2 * 4);  // the Y rows made even, two pair rows
    EXPECT_EQ(nv12.Fill(nullptr, white), 0);
    EXPECT_EQ(*At(nv12, 0, 2, 2), 235);
    EXPECT_EQ(*At(nv12, 1, 2, 1), 128);

    AskedWaitable stop([] { return true; });
    LBitmap stopped;
    Allocate(stopped, LPixelFormat::I420, 2, 2);
    EXPECT_EQ(stopped.Fill(&stop, white), 1);  // asked after the Y plane
}
