#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/system/LSystemVersion.h"
#include "tests/graphics/bitmap/BitmapTestSupport.h"
#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LBitmapConverters.h"

using tessary::test::Allocate;
using tessary::test::At;
using tessary::test::FillPlane;

// Which cells convert directly: '=' same-format copy, 'c' a converter of its
// own, '.' nothing (reached through BGRA32 or not at all).
TEST(BitmapConvertRoutes, ConverterTableCells) {
    const char* rows[13] = {
        "=ccccccccc...",   // BGRA32
        "c=cccccccc...",   // BGR24
        "cc=ccccccc...",   // RGB565
        "ccc=cccccc...",   // ARGB1555
        "cccc=ccccc...",   // RGB555
        "ccccc=cccc...",   // RGBA32
        "cccccc=ccc...",   // RGB24
        "ccccc..=c....",   // YUY2
        "ccccc..c=c...",   // I420
        "ccccc...c=...",   // J420
        "........c.=..",   // NV12
        "...........=.",   // Bits4
        "............=",   // Bits8
    };
    for (std::uint32_t from = 0; from < 13; ++from)
        for (std::uint32_t to = 0; to < 13; ++to)
            EXPECT_EQ(LGetBitmapConverter(from, to) != nullptr, rows[from][to] != '.') << from << " -> " << to;
    EXPECT_EQ(LGetBitmapConverter(13, 0), nullptr);
}

TEST(BitmapConvertRoutes, DirectHubAndRefused) {
    // YUY2 to RGB24 goes through BGRA32: the same bytes as the two steps.
    LBitmap yuy2, direct, hub, twoSteps;
    Allocate(yuy2, LPixelFormat::YUY2, 2, 1);
    const std::uint8_t group[4] = {120, 60, 180, 200};
    std::memcpy(yuy2.GetBits(), group, 4);
    Allocate(direct, LPixelFormat::RGB24, 2, 1);
    Allocate(hub, LPixelFormat::BGRA32, 2, 1);
    Allocate(twoSteps, LPixelFormat::RGB24, 2, 1);
    ASSERT_TRUE(direct.Convert(yuy2));
    ASSERT_TRUE(hub.Convert(yuy2));
    ASSERT_TRUE(twoSteps.Convert(hub));
    EXPECT_EQ(std::memcmp(direct.GetBits(), twoSteps.GetBits(), 6), 0);

    struct Refused {
        std::uint32_t from, to;
        int fromWidth, toWidth;
    };
    const Refused refused[] = {
        {LPixelFormat::NV12, LPixelFormat::BGRA32, 4, 4},
        {LPixelFormat::BGRA32, LPixelFormat::Bits8, 4, 4},
        {LPixelFormat::Bits4, LPixelFormat::Bits8, 4, 4},
        {LPixelFormat::BGRA32, LPixelFormat::NV12, 4, 4},
        {LPixelFormat::BGRA32, LPixelFormat::RGB24, 4, 5},  // sizes differ
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(testing::Message() << r.from << " -> " << r.to);
        LBitmap source, destination;
        if (r.from == LPixelFormat::NV12)
            source.CreateLike(LBitmap(r.from, r.fromWidth, 2), 4, 4, 0);
        else
            Allocate(source, r.from, r.fromWidth, 2);
        if (r.to == LPixelFormat::NV12)
            destination.CreateLike(LBitmap(r.to, r.toWidth, 2), 4, 4, 0);
        else
            Allocate(destination, r.to, r.toWidth, 2);
        ASSERT_TRUE(source.GetBits() && destination.GetBits());
        FillPlane(destination, 0, 0x5A);
        EXPECT_FALSE(destination.Convert(source));
        EXPECT_EQ(*At(destination, 0, 0, 1), 0x5A);
    }
    LBitmap unknown, any;
    Allocate(any, LPixelFormat::BGRA32, 2, 2);
    unknown.CreateLike(LBitmap(LPixelFormat::BGRA32, 2, 2), 0, 0, 0);
    unknown.format = 13;
    EXPECT_FALSE(any.Convert(unknown));
}

namespace {

// The luma of pure red converted at a size.
int RedLuma(std::uint32_t from, std::uint32_t to, int width, int height) {
    LBitmap source, destination;
    Allocate(source, from, width, height);
    Allocate(destination, to, width, height);
    source.Fill(nullptr, LBgraColor(0, 0, 255, 255));
    EXPECT_TRUE(destination.Convert(source));
    return *At(destination, 0, width - 1, height - 1);
}

}  // namespace

// BGRA32 to I420 and J420 use the whole-picture path: BT.601 below 1280 x 720
// pixels, BT.709 from there on; odd heights and systems before 10.10 use the
// row converters (BT.601). RGBA32 to J420 has its own cell.
TEST(BitmapConvertRoutes, WholePicturePathsAndTheirMatrices) {
    EXPECT_EQ(RedLuma(LPixelFormat::BGRA32, LPixelFormat::I420, 1279, 720), 81);  // 16 + 219 x 0.299
    EXPECT_EQ(RedLuma(LPixelFormat::BGRA32, LPixelFormat::I420, 1280, 720), 63);  // 16 + 219 x 0.2126
    EXPECT_EQ(RedLuma(LPixelFormat::BGRA32, LPixelFormat::J420, 1280, 720), 54);  // 255 x 0.2126
    EXPECT_EQ(RedLuma(LPixelFormat::BGRA32, LPixelFormat::I420, 1280, 721), 81);  // odd height
    EXPECT_EQ(RedLuma(LPixelFormat::RGBA32, LPixelFormat::J420, 1280, 720), 76);  // its own cell, not the hub
    EXPECT_TRUE(LBitmap::HasYpCbCrFunctions() || (LBitmap::LoadYpCbCrFunctions(), LBitmap::HasYpCbCrFunctions()));

    LSetSystemVersionForTesting(10, 9, 0);
    EXPECT_FALSE(LBitmap::HasYpCbCrFunctions());
    EXPECT_EQ(RedLuma(LPixelFormat::BGRA32, LPixelFormat::I420, 1280, 720), 81);
    LSetSystemVersionForTesting(12, 0, 0);

    // Back to BGRA32 through the whole-picture path: alpha 255 everywhere,
    // and red comes back as red.
    LBitmap planar, bgra;
    Allocate(planar, LPixelFormat::I420, 1280, 720);
    Allocate(bgra, LPixelFormat::BGRA32, 1280, 720);
    FillPlane(planar, 0, 63);
    FillPlane(planar, 1, 102);
    FillPlane(planar, 2, 240);
    ASSERT_TRUE(bgra.Convert(planar));
    const std::uint8_t* p = At(bgra, 0, 4 * 640, 360);
    EXPECT_NEAR(p[2], 255, 2);
    EXPECT_NEAR(p[1], 0, 2);
    EXPECT_NEAR(p[0], 0, 2);
    for (LBitmapRowRange rows = bgra.GetSourceRows(); rows.HasRow(); rows.Next())
        for (int x = 0; x < 1280; ++x) ASSERT_EQ(rows.current[4 * x + 3], 255);
}

TEST(BitmapConvertRoutes, CentredBlendAndSizeMismatchedWholePictures) {
    // Half-transparent red centred over opaque blue.
    LBitmap background, picture;
    Allocate(background, LPixelFormat::BGRA32, 4, 4);
    Allocate(picture, LPixelFormat::BGRA32, 2, 2);
    background.Fill(nullptr, LBgraColor(255, 0, 0, 255));
    picture.Fill(nullptr, LBgraColor(0, 0, 255, 128));
    ASSERT_TRUE(LBlendCenteredWithVImage(background, picture));
    const std::uint8_t* centre = At(background, 0, 4, 1);
    EXPECT_NEAR(centre[0], 127, 1);
    EXPECT_NEAR(centre[2], 128, 1);
    EXPECT_EQ(centre[3], 255);
    const std::uint8_t blue[4] = {255, 0, 0, 255};
    EXPECT_EQ(std::memcmp(At(background, 0, 0, 0), blue, 4), 0);
    EXPECT_EQ(std::memcmp(At(background, 0, 12, 3), blue, 4), 0);

    // One pixel larger: the offsets round to 0 and the picture lands at the
    // top left; the rest stays.
    LBitmap larger;
    Allocate(larger, LPixelFormat::BGRA32, 3, 3);
    larger.Fill(nullptr, LBgraColor(255, 0, 0, 255));
    picture.Fill(nullptr, LBgraColor(0, 255, 0, 255));
    ASSERT_TRUE(LBlendCenteredWithVImage(larger, picture));
    EXPECT_EQ(At(larger, 0, 4, 1)[1], 255);
    EXPECT_EQ(std::memcmp(At(larger, 0, 8, 2), blue, 4), 0);
    EXPECT_FALSE(LBlendCenteredWithVImage(picture, larger));  // the top must fit

    // A smaller BGRA32 picture into I420: centred on opaque black.
    LBitmap white, planar;
    Allocate(white, LPixelFormat::BGRA32, 2, 2);
    white.Fill(nullptr, LBgraColor(255, 255, 255, 255));
    Allocate(planar, LPixelFormat::I420, 4, 4);
    ASSERT_TRUE(LConvertBgraToYuv420WithVImage(planar, white));
    EXPECT_EQ(*At(planar, 0, 1, 1), 235);
    EXPECT_EQ(*At(planar, 0, 0, 0), 16);
}
