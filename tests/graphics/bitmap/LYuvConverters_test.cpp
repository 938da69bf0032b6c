#include <gtest/gtest.h>

#include <cstring>

#include "foundation/system/LSystemVersion.h"
#include "tests/graphics/bitmap/BitmapTestSupport.h"
#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LBitmapConverters.h"

using tessary::test::Allocate;
using tessary::test::At;
using tessary::test::FillPlane;

namespace {

// Runs a block as on a system without the whole-picture luma and chroma
// functions (before 10.10), so the row converters do the work.
template <typename Work>
void WithoutWholePicturePaths(Work work) {
    LSetSystemVersionForTesting(10, 9, 0);
    work();
    LSetSystemVersionForTesting(12, 0, 0);
}

void SetBgra(LBitmap& bitmap, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    std::uint8_t* p = At(bitmap, 0, 4 * x, y);
    p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
}

}  // namespace

// White, black and clamped endpoints hold on both routes of the BGRA32
// cells: the whole-picture path (even heights) and the row converters.
TEST(YuvConverters, RangeEndpoints) {
    struct ToYuv {
        std::uint32_t format;
        std::uint8_t grey, y;
    };
    const ToYuv encodes[] = {{LPixelFormat::I420, 255, 235}, {LPixelFormat::I420, 0, 16},
                             {LPixelFormat::J420, 255, 255}, {LPixelFormat::J420, 0, 0}};
    struct ToRgb {
        std::uint32_t format;
        std::uint8_t y, grey;
    };
    const ToRgb decodes[] = {{LPixelFormat::I420, 16, 0},   {LPixelFormat::I420, 235, 255}, {LPixelFormat::I420, 0, 0},
                             {LPixelFormat::I420, 255, 255}, {LPixelFormat::J420, 0, 0},    {LPixelFormat::J420, 255, 255}};
    auto check = [&] {
        for (int height : {2, 3}) {
            for (const ToYuv& c : encodes) {
                SCOPED_TRACE(testing::Message() << "to " << c.format << " grey " << int(c.grey) << " height " << height);
                LBitmap source, destination;
                Allocate(source, LPixelFormat::BGRA32, 4, height);
                Allocate(destination, c.format, 4, height);
                source.Fill(nullptr, LBgraColor(c.grey, c.grey, c.grey, 255));
                ASSERT_TRUE(destination.Convert(source));
                EXPECT_EQ(*At(destination, 0, 3, height - 1), c.y);
                EXPECT_EQ(*At(destination, 1, 1, (height - 1) / 2), 128);
                EXPECT_EQ(*At(destination, 2, 1, (height - 1) / 2), 128);
            }
            for (const ToRgb& c : decodes) {
                SCOPED_TRACE(testing::Message() << "from " << c.format << " Y " << int(c.y) << " height " << height);
                LBitmap source, destination;
                Allocate(source, c.format, 4, height);
                Allocate(destination, LPixelFormat::BGRA32, 4, height);
                FillPlane(source, 0, c.y);
                FillPlane(source, 1, 128);
                FillPlane(source, 2, 128);
                ASSERT_TRUE(destination.Convert(source));
                const std::uint8_t expected[4] = {c.grey, c.grey, c.grey, 255};
                EXPECT_EQ(std::memcmp(At(destination, 0, 12, height - 1), expected, 4), 0);
            }
        }
    };
    check();
    WithoutWholePicturePaths(check);
}

TEST(YuvConverters, RangeConversions) {
    struct Case {
        std::uint32_t from, to;
        std::uint8_t in, out, chromaIn, chromaOut;
    };
    const Case cases[] = {
        {LPixelFormat::I420, LPixelFormat::J420, 16, 0, 128, 128},
        {LPixelFormat::I420, LPixelFormat::J420, 235, 255, 240, 255},
        {LPixelFormat::I420, LPixelFormat::J420, 0, 0, 0, 0},
        {LPixelFormat::J420, LPixelFormat::I420, 0, 16, 0, 15},
        {LPixelFormat::J420, LPixelFormat::I420, 255, 235, 255, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " Y " << int(c.in));
        LBitmap source, destination;
        Allocate(source, c.from, 3, 3);
        Allocate(destination, c.to, 3, 3);
        FillPlane(source, 0, c.in);
        FillPlane(source, 1, c.chromaIn);
        FillPlane(source, 2, c.chromaIn);
        ASSERT_TRUE(destination.Convert(source));
        EXPECT_EQ(*At(destination, 0, 2, 2), c.out);
        EXPECT_EQ(*At(destination, 1, 1, 1), c.chromaOut);
        EXPECT_EQ(*At(destination, 2, 0, 1), c.chromaOut);
    }
    // Called directly with a narrower destination, nothing is written past its rows.
    LBitmap wide, narrow;
    Allocate(wide, LPixelFormat::I420, 8, 2);
    Allocate(narrow, LPixelFormat::J420, 2, 2);
    EXPECT_FALSE(LConvertI420ToJ420(narrow, wide));
    EXPECT_FALSE(LConvertJ420ToI420(wide, narrow));
}

// A 3 x 3 picture: the top-left chroma sample comes from four pixels, the
// right column of the first row pair and the left pair of the last row from
// two, the corner from one. Each block is one colour, so each sample is that
// colour's own chroma unless a pixel of another block (or beyond the
// picture) is taken in.
TEST(YuvConverters, ChromaSumsAtOddEdges) {
    LBitmap source, destination;
    Allocate(source, LPixelFormat::BGRA32, 3, 3);
    for (int y = 0; y < 2; ++y) {
        SetBgra(source, 0, y, 255, 0, 0);  // blue
        SetBgra(source, 1, y, 255, 0, 0);
        SetBgra(source, 2, y, 0, 0, 255);  // red
    }
    SetBgra(source, 0, 2, 0, 255, 0);  // green
    SetBgra(source, 1, 2, 0, 255, 0);
    SetBgra(source, 2, 2, 255, 255, 255);
    Allocate(destination, LPixelFormat::I420, 3, 3);
    ASSERT_TRUE(destination.Convert(source));  // odd height: the row converter
    const std::uint8_t cb[2][2] = {{240, 90}, {54, 128}};
    const std::uint8_t cr[2][2] = {{110, 240}, {34, 128}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(*At(destination, 1, x, y), cb[y][x]) << x << "," << y;
            EXPECT_EQ(*At(destination, 2, x, y), cr[y][x]) << x << "," << y;
        }
    EXPECT_EQ(*At(destination, 0, 2, 0), 81);  // red's luma
}

TEST(YuvConverters, Yuy2OddWidthsAndRepacking) {
    // RGB to YUY2, 3 wide: the third pixel's group holds its luma twice.
    LBitmap rgb, yuy2;
    Allocate(rgb, LPixelFormat::RGB24, 3, 1);
    const std::uint8_t pixels[9] = {255, 255, 255, 255, 255, 255, 255, 0, 0};
    std::memcpy(rgb.GetBits(), pixels, 9);
    Allocate(yuy2, LPixelFormat::YUY2, 3, 1);
    ASSERT_TRUE(yuy2.Convert(rgb));
    const std::uint8_t groups[8] = {235, 128, 235, 128, 81, 90, 81, 240};
    EXPECT_EQ(std::memcmp(yuy2.GetBits(), groups, 8), 0);

    // Reading back, the third pixel's luma comes from the third byte.
    yuy2.GetBits()[4] = 16;
    yuy2.GetBits()[6] = 200;
    yuy2.GetBits()[5] = yuy2.GetBits()[7] = 128;
    LBitmap back;
    Allocate(back, LPixelFormat::BGRA32, 3, 1);
    ASSERT_TRUE(back.Convert(yuy2));
    EXPECT_EQ(*At(back, 0, 8, 0), 214);  // (1192 x 200 - 18560) >> 10

    // YUY2 to I420: both chroma samples from the first row only.
    LBitmap packed, planar;
    Allocate(packed, LPixelFormat::YUY2, 4, 2);
    const std::uint8_t rows[2][8] = {{1, 10, 2, 20, 3, 30, 4, 40}, {5, 50, 6, 60, 7, 70, 8, 80}};
    std::memcpy(At(packed, 0, 0, 0), rows[0], 8);
    std::memcpy(At(packed, 0, 0, 1), rows[1], 8);
    Allocate(planar, LPixelFormat::I420, 4, 2);
    ASSERT_TRUE(planar.Convert(packed));
    EXPECT_EQ(std::memcmp(At(planar, 0, 0, 1), "\x05\x06\x07\x08", 4), 0);
    EXPECT_EQ(*At(planar, 1, 0, 0), 10);
    EXPECT_EQ(*At(planar, 1, 1, 0), 30);
    EXPECT_EQ(*At(planar, 2, 1, 0), 40);

    // I420 to YUY2, 3 wide: the last group takes the last pixel's luma twice
    // (there is no fourth luma to read).
    LBitmap odd, repacked;
    Allocate(odd, LPixelFormat::I420, 3, 2);
    const std::uint8_t luma[2][3] = {{1, 2, 3}, {4, 5, 6}};
    std::memcpy(At(odd, 0, 0, 0), luma[0], 3);
    std::memcpy(At(odd, 0, 0, 1), luma[1], 3);
    FillPlane(odd, 1, 100);
    FillPlane(odd, 2, 200);
    Allocate(repacked, LPixelFormat::YUY2, 3, 2);
    ASSERT_TRUE(repacked.Convert(odd));
    const std::uint8_t second[8] = {4, 100, 5, 200, 6, 100, 6, 200};
    EXPECT_EQ(std::memcmp(At(repacked, 0, 0, 1), second, 8), 0);
}

TEST(YuvConverters, Nv12ToI420) {
    LBitmap nv12;
    nv12.CreateLike(LBitmap(LPixelFormat::NV12, 3, 3), 5, 6, 0);
    ASSERT_TRUE(nv12.IsValid());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) *At(nv12, 0, x, y) = std::uint8_t(10 * y + x);
    const std::uint8_t pairs[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    std::memcpy(At(nv12, 1, 0, 0), pairs[0], 4);
    std::memcpy(At(nv12, 1, 0, 1), pairs[1], 4);

    LBitmap destination;  // of another format: still becomes I420
    Allocate(destination, LPixelFormat::RGB24, 1, 1);
    ASSERT_TRUE(LConvertNv12ToI420(destination, nv12));
    EXPECT_EQ(destination.format, LPixelFormat::I420);
    EXPECT_EQ(destination.width, 3);
    EXPECT_EQ(destination.rowBytes, 16u);
    EXPECT_EQ(destination.stride1, 16u);
    EXPECT_EQ(destination.stride2, 16u);
    EXPECT_EQ(*At(destination, 0, 2, 2), 22);
    EXPECT_EQ(std::memcmp(At(destination, 1, 0, 1), "\x05\x07", 2), 0);
    EXPECT_EQ(std::memcmp(At(destination, 2, 0, 1), "\x06\x08", 2), 0);

    LBitmap bgra;
    Allocate(bgra, LPixelFormat::BGRA32, 3, 3);
    EXPECT_FALSE(bgra.Convert(nv12));  // NV12 reaches I420 only
}
