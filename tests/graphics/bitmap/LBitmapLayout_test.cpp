/*
 * Checks how a bitmap derives its strides and sizes, and when it allocates, keeps, replaces,
 * refuses or hands over memory. Constructing a bitmap only computes the layout; pixel memory comes
 * from CreateLike, CreateAligned, InitWithData or the first access to a plane. A refused layout
 * leaves the bitmap with no format and no data, which is what the tests look for. The last tests
 * move and copy pixels between bitmaps, including one whose planes lie in separate buffers.
 */
#include "graphics/bitmap/LBitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/graphics/bitmap/BitmapTestSupport.h"

using tessary::test::Allocate;
using tessary::test::At;

TEST(BitmapLayout, DefaultStridesAndSizes) {
    struct Case {
        std::uint32_t format;
        int width, height;
        std::uint64_t rowBytes, stride1, stride2;
        std::int32_t chromaWidth, chromaRows;
        std::uint64_t dataSize;
    };
    // Packed rows round up to a multiple of 4 bytes: three YUY2 pixels need 6 and get 8. One Bits4
    // pixel is half a byte, which counts as 0, while three count as one byte and get 4. Planar
    // rows are not rounded; odd chroma sizes round up, so 5 x 3 has chroma planes of 3 x 2.
    const Case cases[] = {
        {LPixelFormat::BGRA32, 10, 2, 40, 0, 0, 0, 0, 80},
        {LPixelFormat::BGR24, 10, 1, 32, 0, 0, 0, 0, 32},  // 30 rounded up to 32
        {LPixelFormat::BGR24, 1, 1, 4, 0, 0, 0, 0, 4},
        {LPixelFormat::Bits4, 3, 1, 4, 0, 0, 0, 0, 4},
        {LPixelFormat::Bits4, 1, 1, 0, 0, 0, 0, 0, 0},
        {LPixelFormat::RGB565, 0, 1, 0, 0, 0, 0, 0, 0},
        {LPixelFormat::YUY2, 3, 2, 8, 0, 0, 0, 0, 16},
        {LPixelFormat::I420, 5, 3, 5, 3, 3, 3, 2, 27},  // 15 + 6 + 6
        {LPixelFormat::J420, 4, 4, 4, 2, 2, 2, 2, 24},
        {LPixelFormat::NV12, 4, 4, 0, 0, 0, 0, 0, 0},  // laid out by its supplier
        {13, 4, 4, 0, 0, 0, 0, 0, 0},                 // no such format: 0 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height);
        LBitmap bitmap(c.format, c.width, c.height);
        EXPECT_EQ(bitmap.rowBytes, c.rowBytes);
        EXPECT_EQ(bitmap.GetDefaultRowBytes(), c.rowBytes);
        EXPECT_EQ(bitmap.stride1, c.stride1);
        EXPECT_EQ(bitmap.stride2, c.stride2);
        EXPECT_EQ(bitmap.chromaWidth1, c.chromaWidth);
        EXPECT_EQ(bitmap.chromaRows1, c.chromaRows);
        EXPECT_EQ(bitmap.GetDataSize(), c.dataSize);
        EXPECT_EQ(bitmap.GetDefaultDataSize(), c.dataSize);
    }
}

TEST(BitmapLayout, Validity) {
    EXPECT_FALSE(LBitmap().IsValid());
    EXPECT_FALSE(LBitmap(kLNoPixelFormat, 4, 4).IsValid());
    EXPECT_FALSE(LBitmap(LPixelFormat::BGRA32, 0, 4).IsValid());
    EXPECT_TRUE(LBitmap(LPixelFormat::BGRA32, 1, 1).IsValid());
    LBitmap planar(LPixelFormat::I420, 4, 4);
    EXPECT_TRUE(planar.IsValid());
    planar.stride2 = 0;
    EXPECT_FALSE(planar.IsValid());  // a planar bitmap needs both chroma strides
    LBitmap empty(LPixelFormat::I420, 0, 4);
    EXPECT_EQ(empty.rowBytes, 0u);
    EXPECT_EQ(empty.stride1, 0u);
}

TEST(BitmapLayout, CreateLikeKeepsMemoryUpToTwiceTheNeed) {
    LBitmap bitmap;
    Allocate(bitmap, LPixelFormat::BGRA32, 10, 10);  // plane 0: 400 bytes
    ASSERT_NE(bitmap.data, nullptr);
    // Comparing this pointer later shows whether the block was kept, which the capacity alone
    // would not prove.
    LBitmapData* block = bitmap.data;

    // A block is kept while its capacity is at most twice the need: 400 against 2 x 200 stays, but
    // 400 against 2 x 160 = 320 below is replaced.
    bitmap.CreateLike(LBitmap(LPixelFormat::BGRA32, 10, 5), 0, 0, 0);  // needs 200: exactly half
    EXPECT_EQ(bitmap.data, block);
    EXPECT_EQ(bitmap.data->capacity, 400u);
    EXPECT_EQ(bitmap.height, 5);

    LBitmap large;
    Allocate(large, LPixelFormat::BGRA32, 10, 10);
    large.CreateLike(LBitmap(LPixelFormat::BGRA32, 10, 4), 0, 0, 0);  // 400 is 2.5 times 160
    ASSERT_NE(large.data, nullptr);
    EXPECT_EQ(large.data->capacity, 160u);  // a new block of the size needed
}

TEST(BitmapLayout, AlignedStridesAndPixelMemory) {
    LBitmap bitmap;
    // The alignment applies to all three planes, so luma rows of 5 bytes and chroma rows of 3 all
    // become 16.
    bitmap.CreateAligned(LBitmap(LPixelFormat::I420, 5, 3), 10);  // rounded up to 16
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.rowBytes, 16u);
    EXPECT_EQ(bitmap.stride1, 16u);
    EXPECT_EQ(bitmap.stride2, 16u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bitmap.GetBits()) % 64, 0u);
    // An alignment of 0 is refused, and the bitmap loses the valid layout and memory it had
    // before.
    bitmap.CreateAligned(LBitmap(LPixelFormat::I420, 5, 3), 0);
    EXPECT_EQ(bitmap.format, kLNoPixelFormat);
    EXPECT_EQ(bitmap.data, nullptr);
}

// Sizes from files and callers are hostile: a layout that would overflow, be
// larger than 4 GiB, or have rows shorter than the pixels need is refused,
// never allocated short.
TEST(BitmapLayout, HostileSizesAreRefused) {
    auto refused = [](LBitmap& bitmap) { return bitmap.format == kLNoPixelFormat && bitmap.data == nullptr; };

    LBitmap huge;
    huge.CreateLike(LBitmap(LPixelFormat::BGRA32, 70000, 70000), 0, 0, 0);  // 19.6 GB
    EXPECT_TRUE(refused(huge));

    LBitmap wide;
    // A row is about 8.6 GB, beyond 32 bits, and the total lies just below 2 to the power of 64.
    // The product does not wrap, so it is the size limit that has to catch it.
    wide.CreateLike(LBitmap(LPixelFormat::BGRA32, 0x7FFFFFFF, 0x7FFFFFFF), 0, 0, 0);
    EXPECT_TRUE(refused(wide));

    LBitmap overflowing;  // row bytes x height would wrap 64 bits
    // The stride is 2 to the power of 61 minus 1; times 16 rows it passes 64 bits, so the product
    // cannot be trusted for a later size comparison.
    overflowing.CreateLike(LBitmap(LPixelFormat::BGRA32, 4, 16), UINT64_MAX / 8, 0, 0);
    EXPECT_TRUE(refused(overflowing));
    EXPECT_EQ(LBitmap(LPixelFormat::BGRA32, 4, 16).GetDataSize(), 256u);

    LBitmap shortRows;  // 4 bytes per row cannot hold 100 pixels
    shortRows.CreateLike(LBitmap(LPixelFormat::BGRA32, 100, 2), 4, 0, 0);
    EXPECT_TRUE(refused(shortRows));

    LBitmap shortChroma;
    // Luma rows of 8 are enough, but 8 pixels need 4 chroma bytes per row and the second plane
    // gets 2. Each plane's stride has to be checked by itself.
    shortChroma.CreateLike(LBitmap(LPixelFormat::I420, 8, 8), 8, 2, 4);
    EXPECT_TRUE(refused(shortChroma));

    LBitmap smallBlock;  // an outside block smaller than the layout
    // The layout needs 32 x 8 = 256 bytes and the block has 64.
    smallBlock.InitWithData(LBitmap(LPixelFormat::BGRA32, 8, 8), new LBitmapData(64), 32, 0, 0);
    EXPECT_TRUE(refused(smallBlock));

    // Strides widened after allocation no longer fit the block: no plane is
    // handed out and nothing is written.
    LBitmap widened;
    Allocate(widened, LPixelFormat::BGRA32, 4, 4);
    // The block holds 4 x 16 = 64 bytes, while four rows of 4096 would reach far past it.
    // SetStrides itself does not reallocate, so the plane getters and Fill have to compare the
    // layout with the block.
    widened.SetStrides(4096, 0, 0);
    EXPECT_EQ(widened.GetBits(), nullptr);
    EXPECT_FALSE(widened.GetTargetRows().HasRow());
    EXPECT_EQ(widened.Fill(nullptr, LBgraColor(1, 2, 3, 4)), 2);
}

TEST(BitmapLayout, FirstAccessAllocatesOpaqueMagenta) {
    LBitmap bitmap(LPixelFormat::BGRA32, 3, 2);
    ASSERT_EQ(bitmap.data, nullptr);
    // The first call of At asks for plane 0, and that is what allocates and colours the memory.
    // The expected bytes are in blue, green, red, alpha order.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint8_t expected[4] = {255, 0, 255, 255};
            EXPECT_EQ(std::memcmp(At(bitmap, 0, 4 * x, y), expected, 4), 0);
        }
    EXPECT_EQ(bitmap.data->kind, LBitmapData::kAllocated);

    // A placeholder block is replaced by cleared memory.
    LBitmap placeholder;
    auto* block = new LBitmapData();
    block->kind = LBitmapData::kPlaceholder;
    placeholder.InitWithData(LBitmap(LPixelFormat::RGB24, 2, 2), block, 8, 0, 0);
    ASSERT_TRUE(placeholder.EnsureAllocated());
    EXPECT_NE(placeholder.data, block);
    // Byte 5 of row 1 is the last pixel byte of the picture, as two RGB24 pixels take 6 of the
    // row's 8 bytes.
    EXPECT_EQ(*At(placeholder, 0, 5, 1), 0);
}

TEST(BitmapLayout, MoveFromTakesOrCopiesAndAlwaysEmptiesTheSource) {
    LBitmap source;
    Allocate(source, LPixelFormat::RGB24, 2, 2);
    *At(source, 0, 0, 0) = 42;
    LBitmapData* block = source.data;
    LBitmap target;
    // A movable block changes hands by pointer, without copying pixels, so the target must hold
    // the very same block.
    target.MoveFrom(source);
    EXPECT_EQ(target.data, block);
    EXPECT_EQ(*At(target, 0, 0, 0), 42);
    EXPECT_EQ(source.format, kLNoPixelFormat);
    EXPECT_EQ(source.data, nullptr);

    LBitmap fixed;
    Allocate(fixed, LPixelFormat::RGB24, 2, 2);
    // A block marked as not movable cannot be handed over, so MoveFrom copies the pixels; the
    // source still ends up empty, and callers must not use it afterwards.
    fixed.data->movable = 0;
    *At(fixed, 0, 1, 1) = 7;
    LBitmap copy;
    copy.MoveFrom(fixed);
    ASSERT_NE(copy.data, nullptr);
    EXPECT_EQ(*At(copy, 0, 1, 1), 7);
    EXPECT_EQ(fixed.format, kLNoPixelFormat);
    EXPECT_EQ(fixed.data, nullptr);
}

TEST(BitmapLayout, CopyPixelsAcrossStridesAndPlaneTables) {
    LBitmap source;
    Allocate(source, LPixelFormat::I420, 3, 3);
    // Each sample encodes its plane, row and column as plane x 50 + y x 10 + x, so a mixed-up
    // plane or stride shows up as a wrong value. Row 1, column 1 of the third plane holds 100 + 10
    // + 1 = 111.
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < (plane ? 2 : 3); ++y)
            for (int x = 0; x < (plane ? 2 : 3); ++x) *At(source, plane, x, y) = std::uint8_t(plane * 50 + y * 10 + x);

    // The same picture with its planes elsewhere, named by a plane table.
    std::vector<std::uint8_t> y(8 * 3, 0xEE), cb(8 * 2, 0xEE), cr(8 * 2, 0xEE);
    // This block holds three plane addresses instead of pixels. The vectors they point into are
    // declared before the bitmap and so outlive it.
    auto* table = new LBitmapData(3 * sizeof(std::uint8_t*));
    std::uint8_t* planes[3] = {y.data(), cb.data(), cr.data()};
    std::memcpy(table->data, planes, sizeof planes);
    LBitmap like(LPixelFormat::I420, 3, 3);
    // Storage 1 marks the block as a plane table; without it the addresses themselves would be
    // taken for pixel bytes.
    like.storage = 1;
    LBitmap outside;
    outside.InitWithData(like, table, 8, 8, 8);
    // Source rows are tightly packed and the target's are 8 bytes apart, so the copy must go row
    // by row with each side's own stride.
    ASSERT_TRUE(outside.CopyPixels(source));
    EXPECT_EQ(y[8 * 2 + 2], 22);
    EXPECT_EQ(cb[8 + 1], 61);
    EXPECT_EQ(cr[8 + 1], 111);
    EXPECT_EQ(y[3], 0xEE);  // beyond the width: untouched

    LBitmap other;
    // Copying neither scales nor crops: a width of 4 against 3 is refused.
    Allocate(other, LPixelFormat::I420, 4, 3);
    EXPECT_FALSE(other.CopyPixels(source));
}
