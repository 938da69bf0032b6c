// The fills of LBitmap: one colour into every pixel, with progress.
#include <algorithm>
#include <cstring>

#include "foundation/threads/LWaitable.h"
#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LPixelAccess.h"

namespace {

// The progress object is asked before row k when (k + 1) / interval passes
// k / interval, with interval max(500, height / 100).
struct RowProgress {
    LWaitable* progress;
    std::int64_t interval;

    // The interval is 500 up to a height of 50099 and a hundredth of the height beyond: 200000
    // rows give 2000. It is never zero, so StopBeforeRow can divide by it.
    RowProgress(LWaitable* p, std::int64_t height) : progress(p), interval(std::max<std::int64_t>(500, height / 100)) {}
    // With an interval of 500 the object is asked before rows 499 and 999, so a fill of fewer than
    // 500 rows does not ask at all. A null progress never stops a fill.
    bool StopBeforeRow(std::int64_t k) const {
        return (k + 1) / interval > k / interval && progress && progress->IsSignalled();
    }
};

bool Signalled(LWaitable* progress) { return progress && progress->IsSignalled(); }

std::uint8_t Blue(std::uint32_t c) { return std::uint8_t(c); }
std::uint8_t Green(std::uint32_t c) { return std::uint8_t(c >> 8); }
std::uint8_t Red(std::uint32_t c) { return std::uint8_t(c >> 16); }

bool HasAlphaChannel(std::uint32_t format) {
    return format == LPixelFormat::BGRA32 || format == LPixelFormat::ARGB1555 || format == LPixelFormat::RGBA32;
}

struct Yuv {
    std::uint8_t y, cb, cr;
};

// Fixed point with 10 fraction bits; 16896 is 16 x 1024 plus a rounding half, so black gives luma
// 16 and white (224145 + 16896) >> 10 = 235. Each set of chroma weights sums to zero, so greys
// give 0, and the xor with 128 recentres the signed byte: -38 becomes 90.
Yuv VideoRangeYuv(std::uint32_t colour) {
    int r = Red(colour), g = Green(colour), b = Blue(colour);
    return {std::uint8_t((263 * r + 516 * g + 100 * b + 16896) >> 10),
            std::uint8_t(((-152 * r - 298 * g + 450 * b + 511) >> 10) ^ 128),
            std::uint8_t(((450 * r - 377 * g - 73 * b + 511) >> 10) ^ 128)};
}

// The luma weights sum to 1024, so white stays 255. The chroma rounding term is 511, not 512,
// because pure blue must give (130560 + 511) >> 10 = 127, stored as 255; one more would give 128,
// which the xor turns into 0.
Yuv FullRangeYuv(std::uint32_t colour) {
    int r = Red(colour), g = Green(colour), b = Blue(colour);
    return {std::uint8_t((306 * r + 601 * g + 117 * b + 512) >> 10),
            std::uint8_t(((512 * b - 339 * g - 173 * r + 511) >> 10) ^ 128),
            std::uint8_t(((512 * r - 429 * g - 83 * b + 511) >> 10) ^ 128)};
}

// I420 and J420: each plane set to its one value, progress asked between.
int FillPlanar(LBitmap& bitmap, LWaitable* progress, Yuv yuv) {
    std::uint8_t* y = bitmap.GetFirstPlane();
    std::uint8_t* cb = bitmap.GetSecondPlane();
    std::uint8_t* cr = bitmap.GetThirdPlane();
    if (!y || !cb || !cr) return 2;
    std::uint64_t rows = std::uint64_t(bitmap.ChromaRows());
    std::memset(y, yuv.y, std::uint64_t(bitmap.height) * bitmap.rowBytes);
    // A stop here leaves new luma beside old chroma.
    if (Signalled(progress)) return 1;
    std::memset(cb, yuv.cb, rows * bitmap.stride1);
    if (Signalled(progress)) return 1;
    std::memset(cr, yuv.cr, rows * bitmap.stride2);
    return 0;
}

int FillYuy2(LBitmap& bitmap, LWaitable* progress, Yuv yuv) {
    LBitmapRowRange rows = bitmap.GetTargetRows();
    if (!rows.HasRow()) return 2;
    RowProgress asker(progress, bitmap.height);
    std::int64_t groups = bitmap.width / 2;
    for (std::int64_t k = 0; rows.HasRow(); rows.Next(), ++k) {
        if (k > 0 && asker.StopBeforeRow(k)) return 1;
        std::uint8_t* p = rows.current;
        for (std::int64_t i = 0; i < groups; ++i, p += 4) {
            p[0] = yuv.y;
            p[1] = yuv.cb;
            p[2] = yuv.y;
            p[3] = yuv.cr;
        }
    }
    return 0;
}

int FillNv12(LBitmap& bitmap, Yuv yuv) {
    std::uint8_t* y = bitmap.GetFirstPlane();
    if (!y) return 2;
    std::memset(y, yuv.y, std::uint64_t(bitmap.height) * bitmap.rowBytes);
    std::int64_t pairs = bitmap.ChromaWidth();
    // Cb and Cr alternate in this plane, so one memset cannot set them. No progress object is
    // passed in, so this fill cannot be stopped.
    for (LBitmapRowRange rows = bitmap.GetSecondPlaneRows(); rows.HasRow(); rows.Next()) {
        for (std::int64_t i = 0; i < pairs; ++i) {
            rows.current[2 * i] = yuv.cb;
            rows.current[2 * i + 1] = yuv.cr;
        }
    }
    return 0;
}

int FillYuv(LBitmap& bitmap, LWaitable* progress, Yuv yuv) {
    switch (bitmap.format) {
        case LPixelFormat::I420:
        case LPixelFormat::J420:
            return FillPlanar(bitmap, progress, yuv);
        case LPixelFormat::YUY2:
            return FillYuy2(bitmap, progress, yuv);
        case LPixelFormat::NV12:
            return FillNv12(bitmap, yuv);
        default:
            return 2;
    }
}

}  // namespace

// A result of 1 means progress stopped the fill part way, with what was already written left in
// place; 2 means the data, plane or format cannot be used.
int LBitmap::Fill(LWaitable* progress, std::uint32_t colour) {
    if (!data || !IsValid()) return 2;
    // The YUV formats leave before the zero shortcut because black is not all zero bytes there: in
    // video range it is 16, 128, 128.
    if (format == LPixelFormat::YUY2 || format == LPixelFormat::I420 || format == LPixelFormat::NV12)
        return FillVideoRangeYuv(progress, colour);
    if (format == LPixelFormat::J420) return FillFullRangeYuv(progress, colour);

    std::uint8_t* plane = GetFirstPlane();
    if (!plane) return 2;
    bool black = (colour & 0x00FFFFFFu) == 0;
    // Without an alpha channel the top byte of the colour is ignored, so 0xFF000000 also counts as
    // zero.
    if (colour == 0 || (black && !HasAlphaChannel(format))) {
        std::uint64_t size = GetDataSize();
        if (size < kLBitmapDataSizeLimit) std::memset(plane, 0, size);
        return 0;
    }
    // One row through the format's writer, then copied into the others.
    LPixelWriter writer = LGetPixelWriter(format);
    int step = LPixelFormatStep(format);
    for (std::int64_t x = 0; x < width; ++x) writer(plane + x * step, colour);
    RowProgress asker(progress, height);
    LBitmapRowRange rows = GetTargetRows();
    // Row 0 is the pattern just written; skipping it keeps memcpy from copying a row onto itself.
    rows.Next();
    for (std::int64_t k = 1; rows.HasRow(); rows.Next(), ++k) {
        if (asker.StopBeforeRow(k)) return 1;
        std::memcpy(rows.current, plane, rowBytes);
    }
    return 0;
}

int LBitmap::FillVideoRangeYuv(LWaitable* progress, std::uint32_t colour) {
    return FillYuv(*this, progress, VideoRangeYuv(colour));
}

int LBitmap::FillFullRangeYuv(LWaitable* progress, std::uint32_t colour) {
    return FillYuv(*this, progress, FullRangeYuv(colour));
}
