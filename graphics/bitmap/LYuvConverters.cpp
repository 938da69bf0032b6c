// The YUV cells of the converter table: integer fixed point with 10 fraction
// bits after ITU-R BT.601 (video range for YUY2, I420 and NV12; full range
// for J420).
#include <array>
#include <cstring>
#include <type_traits>

#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LBitmapConverters.h"
#include "graphics/bitmap/LPackedPixelBits.h"

namespace {

// Clamps v in [-1024, 2047] to 0-255 by one read: 1024 zeros, the ramp 0-255,
// then 255s. Built once, before first use, by the language's static
// initialisation (safe from any thread).
struct YuvClampTable {
    std::array<std::uint8_t, 3 * 1024> bytes{};
    constexpr YuvClampTable() {
        for (int i = 0; i < 3 * 1024; ++i) bytes[i] = std::uint8_t(i < 1024 ? 0 : i < 1280 ? i - 1024 : 255);
    }
};
constexpr YuvClampTable kClamp;
// The index must stay inside the table, as nothing checks it. The conversions here stay between
// -277 (blue at video Y 0, Cb 0) and 534 (blue at Y 255, Cb 255), well within its limits. For
// example -5 reads entry 1019, a 0, and 300 reads entry 1324, a 255.
inline std::uint8_t Clamp(int v) { return kClamp.bytes[1024 + v]; }

// Integers rather than bytes, because the same type also carries the sum of four pixels, up to
// 1020 in a channel.
struct Rgb {
    int r, g, b;
};

// An RGB pixel of a packed format, 16-bit channels widened from their own bits.
template <std::uint32_t F>
inline Rgb ReadRgbOf(const std::uint8_t* p) {
    // Read for each format, though only the 16-bit ones use it; a pixel of formats 0-6 has at
    // least two bytes, so the read stays inside the pixel.
    unsigned w = LReadPixelWord(p);
    if constexpr (F == LPixelFormat::BGRA32 || F == LPixelFormat::BGR24) return {p[2], p[1], p[0]};
    if constexpr (F == LPixelFormat::RGBA32 || F == LPixelFormat::RGB24) return {p[0], p[1], p[2]};
    if constexpr (F == LPixelFormat::RGB565)
        return {int(LWiden5(w >> 11)), int(LWiden6((w >> 5) & 63)), int(LWiden5(w & 31))};
    if constexpr (F == LPixelFormat::ARGB1555 || F == LPixelFormat::RGB555)
        return {int(LWiden5((w >> 10) & 31)), int(LWiden5((w >> 5) & 31)), int(LWiden5(w & 31))};
}

template <std::uint32_t F>
inline void WriteRgbOf(std::uint8_t* p, int r, int g, int b) {
    // The channels must already be clamped to 0-255. RGBA32 and RGB24 have no branch and would
    // write nothing, which is why the converters from YUV refuse destinations above RGB555.
    if constexpr (F == LPixelFormat::BGRA32 || F == LPixelFormat::BGR24) {
        p[0] = std::uint8_t(b), p[1] = std::uint8_t(g), p[2] = std::uint8_t(r);
        if constexpr (F == LPixelFormat::BGRA32) p[3] = 255;
    } else if constexpr (F == LPixelFormat::RGB565) {
        // The masks drop the low bits before shifting so that channels cannot run into each other:
        // red 255 gives 248 << 8 = 0xF800, green 255 gives 252 << 3 = 0x07E0.
        unsigned w = unsigned(r & 248) << 8 | unsigned(g & 252) << 3 | unsigned(b) >> 3;
        p[0] = std::uint8_t(w), p[1] = std::uint8_t(w >> 8);
    } else if constexpr (F == LPixelFormat::ARGB1555 || F == LPixelFormat::RGB555) {
        // RGB555 leaves bit 15 of the destination pixel as it was.
        unsigned flag = F == LPixelFormat::ARGB1555 ? 0x8000u : (p[1] & 0x80u) << 8;
        unsigned w = flag | unsigned(r & 248) << 7 | unsigned(g & 248) << 2 | unsigned(b) >> 3;
        p[0] = std::uint8_t(w), p[1] = std::uint8_t(w >> 8);
    }
}

// Calls body with the format as a compile-time constant (packed RGB formats).
template <typename Body>
bool WithRgbFormat(std::uint32_t format, Body body) {
    using C = std::uint32_t;
    // Each case passes a different type, so body is compiled once for each format and can use
    // f.value as a template argument. For other codes body is not called and the answer is false.
    switch (format) {
        case 0: return body(std::integral_constant<C, 0>());
        case 1: return body(std::integral_constant<C, 1>());
        case 2: return body(std::integral_constant<C, 2>());
        case 3: return body(std::integral_constant<C, 3>());
        case 4: return body(std::integral_constant<C, 4>());
        case 5: return body(std::integral_constant<C, 5>());
        case 6: return body(std::integral_constant<C, 6>());
        default: return false;
    }
}

// Picks the format again for each pixel, which suits the YUY2 converters that are not templates
// themselves. A format outside 0-6 would read as black.
Rgb ReadRgb(std::uint32_t format, const std::uint8_t* p) {
    Rgb c{};
    WithRgbFormat(format, [&](auto f) {
        c = ReadRgbOf<f.value>(p);
        return true;
    });
    return c;
}

// The run-time counterpart for writing; a format outside 0-6 leaves the pixel untouched.
void WriteRgb(std::uint32_t format, std::uint8_t* p, int r, int g, int b) {
    WithRgbFormat(format, [&](auto f) {
        WriteRgbOf<f.value>(p, r, g, b);
        return true;
    });
}

// 16896 is 16 x 1024 for the black level plus 512 for rounding. The weights add up to 879, so
// black gives 16 and white gives (224145 + 16896) >> 10 = 235; no clamp is needed.
int VideoY(Rgb c) { return (263 * c.r + 516 * c.g + 100 * c.b + 16896) >> 10; }
// The weights add up to 1024, so white stays 255 and black stays 0.
int FullY(Rgb c) { return (306 * c.r + 601 * c.g + 117 * c.b + 512) >> 10; }

// Chroma from the channel sums of n = 4, 2 or 1 pixels.
struct Chroma {
    std::uint8_t cb, cr;
};
// The sum is not divided first: the shift takes out both the 10 fraction bits and the pixel count.
// n must be 1, 2 or 4, as any other count is treated as 1.
Chroma ChromaOf(Rgb sum, int n, bool fullRange) {
    int k = n == 4 ? 12 : n == 2 ? 11 : 10;
    // One less than half, on purpose for the extreme case: full-range pure blue gives (130560 +
    // 511) >> 10 = 127, while 512 would give 128, which wraps to Cb 0 in the return below instead
    // of 255.
    int rounding = (1 << (k - 1)) - 1;
    int cb, cr;
    if (fullRange) {
        cb = (-173 * sum.r - 339 * sum.g + 512 * sum.b + rounding) >> k;
        cr = (512 * sum.r - 429 * sum.g - 83 * sum.b + rounding) >> k;
    } else {
        // The weights of each line add up to 0, so for grey only the rounding remains, which
        // shifts to 0 and gives 128.
        cb = (-152 * sum.r - 298 * sum.g + 450 * sum.b + rounding) >> k;
        cr = (450 * sum.r - 377 * sum.g - 73 * sum.b + rounding) >> k;
    }
    // Flipping the top bit of the low byte adds 128 modulo 256. Video-range blue gives 112 and so
    // 240; yellow gives -112, whose low byte 144 becomes 16.
    return {std::uint8_t((cb & 0xFF) ^ 128), std::uint8_t((cr & 0xFF) ^ 128)};
}

Rgb YuvToRgb(int y, int cb, int cr, bool fullRange) {
    int u = cb - 128, v = cr - 128;
    if (fullRange) {
        int y1 = y * 1024;
        // 512 is half of 1024, for rounding. Each channel can leave 0-255 for strong chroma, hence
        // the clamp.
        return {Clamp((y1 + 1436 * v + 512) >> 10), Clamp((y1 - 731 * v - 352 * u + 512) >> 10),
                Clamp((y1 + 1815 * u + 512) >> 10)};
    }
    int y1 = 1192 * y;
    // 18560 is 16 x 1192 - 512: it removes the black level and adds the rounding half in one step.
    // With neutral chroma, Y 16 gives 512 >> 10 = 0 and Y 235 gives 261560 >> 10 = 255.
    return {Clamp((y1 + 1634 * v - 18560) >> 10), Clamp((y1 - 832 * v - 401 * u - 18560) >> 10),
            Clamp((y1 + 2066 * u - 18560) >> 10)};
}

// Compares the dimensions alone; formats are tested separately by the callers.
bool SameSize(const LBitmap& a, const LBitmap& b) { return a.width == b.width && a.height == b.height; }

Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// The planes of an I420 or J420 bitmap walked in row pairs.
struct PlanarRows {
    // Three independent cursors. The loops that work in row pairs must advance y twice for each
    // step of cb and cr, or luma and chroma drift apart.
    LBitmapRowRange y, cb, cr;
    explicit PlanarRows(LBitmap& bitmap)
        : y(bitmap.GetTargetRows()), cb(bitmap.GetSecondPlaneRows()), cr(bitmap.GetThirdPlaneRows()) {}
    bool Complete() const { return y.HasRow() && cb.HasRow() && cr.HasRow(); }
};

}  // namespace

namespace {

// Packed RGB of format F into I420 (video range) or J420 (full range), rows
// in pairs: four-pixel chroma sums, two at an odd last column or row, one at
// an odd corner.
template <std::uint32_t F, bool Full>
bool RgbToYuv420(LBitmap& destination, LBitmap& source) {
    constexpr int step = LPixelFormatStep(F);
    const std::int64_t width = source.width;
    LBitmapRowRange from = source.GetSourceRows();
    PlanarRows to(destination);
    // Having no rows on either side counts as failure, not as an empty success.
    if (!from.HasRow() || !to.Complete()) return false;
    auto luma = [](Rgb c) { return std::uint8_t(Full ? FullY(c) : VideoY(c)); };
    while (from.HasRow() && to.Complete()) {
        const std::uint8_t* top = from.current;
        std::uint8_t* yTop = to.y.current;
        // Moves on before the second row is known to exist; the pointers to the first row were
        // saved above because Next changes current.
        from.Next();
        to.y.Next();
        const bool pair = from.HasRow() && to.y.HasRow();
        const std::uint8_t* bottom = pair ? from.current : nullptr;
        std::uint8_t* yBottom = pair ? to.y.current : nullptr;
        // Each step handles a block of up to 2 x 2 pixels. In a 5 x 3 picture the blocks hold 4
        // pixels, then 2 at the right edge, 2 along the last row and 1 in the corner.
        for (std::int64_t x = 0; x < width; x += 2) {
            const bool twoColumns = x + 1 < width;
            Rgb a = ReadRgbOf<F>(top + x * step);
            yTop[x] = luma(a);
            Rgb sum = a;
            int n = 1;
            if (twoColumns) {
                Rgb b = ReadRgbOf<F>(top + (x + 1) * step);
                yTop[x + 1] = luma(b);
                sum = Add(sum, b), ++n;
            }
            // Either both pixels or neither is added from a second row of full blocks, so n ends
            // as 1, 2 or 4, the counts ChromaOf knows.
            if (pair) {
                Rgb c = ReadRgbOf<F>(bottom + x * step);
                yBottom[x] = luma(c);
                sum = Add(sum, c), ++n;
                if (twoColumns) {
                    Rgb d = ReadRgbOf<F>(bottom + (x + 1) * step);
                    yBottom[x + 1] = luma(d);
                    sum = Add(sum, d), ++n;
                }
            }
            Chroma chroma = ChromaOf(sum, n, Full);
            to.cb.current[x / 2] = chroma.cb;
            to.cr.current[x / 2] = chroma.cr;
        }
        // The second row is passed over only if it was used; the chroma rows move once for the
        // whole pair.
        if (pair) from.Next(), to.y.Next();
        to.cb.Next();
        to.cr.Next();
    }
    return true;
}

}  // namespace

bool LConvertRgbToYuv420(LBitmap& destination, LBitmap& source) {
    if (!SameSize(destination, source) || !LPixelFormatIsPackedRgb(source.format) ||
        !LPixelFormatIsPlanar(destination.format))
        return false;
    // False covers refusals, such as an odd height, as well as failures midway. The integer code
    // then writes the whole picture, so a half-finished attempt does not remain.
    if (source.format == LPixelFormat::BGRA32 && LConvertBgraToYuv420WithVImage(destination, source)) return true;
    const bool full = destination.format == LPixelFormat::J420;
    return WithRgbFormat(source.format, [&](auto f) {
        // Format and range become template arguments here, so the pixel loops carry no run-time
        // test for either.
        return full ? RgbToYuv420<f.value, true>(destination, source) : RgbToYuv420<f.value, false>(destination, source);
    });
}

bool LConvertRgbToYuy2(LBitmap& destination, LBitmap& source) {
    if (!SameSize(destination, source) || !LPixelFormatIsPackedRgb(source.format) ||
        destination.format != LPixelFormat::YUY2)
        return false;
    const int step = LPixelFormatStep(source.format);
    LBitmapRowRange from = source.GetSourceRows();
    LBitmapRowRange to = destination.GetTargetRows();
    if (!from.HasRow() || !to.HasRow()) return false;
    for (; from.HasRow() && to.HasRow(); from.Next(), to.Next()) {
        std::uint8_t* out = to.current;
        // Each step writes a whole 4-byte group, even for a single last pixel: a width of 5 needs
        // 12 bytes in the row, not 10.
        for (std::int64_t x = 0; x < source.width; x += 2, out += 4) {
            Rgb a = ReadRgb(source.format, from.current + x * step);
            // Without a second pixel b repeats a, which keeps the read inside the source row and
            // supplies the second luma byte.
            Rgb b = x + 1 < source.width ? ReadRgb(source.format, from.current + (x + 1) * step) : a;
            bool single = x + 1 >= source.width;
            // A lone pixel is counted once, so the repeated b does not enter its chroma.
            Chroma chroma = single ? ChromaOf(a, 1, false) : ChromaOf(Add(a, b), 2, false);
            out[0] = std::uint8_t(VideoY(a));
            out[1] = chroma.cb;
            out[2] = std::uint8_t(VideoY(b));  // the odd last pixel's luma in both bytes
            out[3] = chroma.cr;
        }
    }
    return true;
}

bool LConvertYuy2ToRgb(LBitmap& destination, LBitmap& source) {
    // This also turns away RGBA32 and RGB24, for which WriteRgb would store nothing.
    if (!SameSize(destination, source) || source.format != LPixelFormat::YUY2 ||
        destination.format > LPixelFormat::RGB555)
        return false;
    const int step = LPixelFormatStep(destination.format);
    LBitmapRowRange from = source.GetSourceRows();
    LBitmapRowRange to = destination.GetTargetRows();
    if (!from.HasRow() || !to.HasRow()) return false;
    for (; from.HasRow() && to.HasRow(); from.Next(), to.Next()) {
        for (std::int64_t x = 0; x < source.width; ++x) {
            // Two pixels share a group of 4 bytes: pixels 2 and 3 both use the one at offset 4.
            const std::uint8_t* group = from.current + (x / 2) * 4;
            // The second pixel of a group, and an odd last pixel, take the
            // third byte.
            int y = (x % 2 == 0 && x + 1 < source.width) ? group[0] : group[2];
            Rgb c = YuvToRgb(y, group[1], group[3], false);
            WriteRgb(destination.format, to.current + x * step, c.r, c.g, c.b);
        }
    }
    return true;
}

bool LConvertYuy2ToI420(LBitmap& destination, LBitmap& source) {
    if (!SameSize(destination, source) || source.format != LPixelFormat::YUY2 ||
        destination.format != LPixelFormat::I420)
        return false;
    LBitmapRowRange from = source.GetSourceRows();
    PlanarRows to(destination);
    if (!from.HasRow() || !to.Complete()) return false;
    const std::int64_t width = source.width;
    auto copyLuma = [width](std::uint8_t* y, const std::uint8_t* row) {
        // Luma sits in bytes 0 and 2 of each group, so pixel 3 comes from 4 + 2 = byte 6.
        for (std::int64_t x = 0; x < width; ++x) y[x] = row[(x / 2) * 4 + (x % 2) * 2];
    };
    while (from.HasRow() && to.Complete()) {
        copyLuma(to.y.current, from.current);
        // Rounded up, so an odd last pixel still gets its chroma sample. The values are copied
        // unscaled, since both formats use video range.
        for (std::int64_t i = 0; i < (width + 1) / 2; ++i) {
            to.cb.current[i] = from.current[i * 4 + 1];
            to.cr.current[i] = from.current[i * 4 + 3];
        }
        from.Next(), to.y.Next();
        // With an odd height the last row has no partner, and its chroma has already been stored
        // above.
        if (from.HasRow() && to.y.HasRow()) {
            copyLuma(to.y.current, from.current);  // the second row's chroma is dropped
            from.Next(), to.y.Next();
        }
        to.cb.Next(), to.cr.Next();
    }
    return true;
}

bool LConvertI420ToYuy2(LBitmap& destination, LBitmap& source) {
    if (!SameSize(destination, source) || source.format != LPixelFormat::I420 ||
        destination.format != LPixelFormat::YUY2)
        return false;
    // This must happen before the target rows are taken, which would otherwise be taken from a
    // bitmap without memory. The bitmap serves as its own pattern, so format and size come from
    // what the caller set.
    if (!destination.data) destination.CreateLike(destination, 0, 0, 0);
    PlanarRows from(source);
    LBitmapRowRange to = destination.GetTargetRows();
    if (!from.Complete() || !to.HasRow()) return false;
    const std::int64_t width = source.width;
    auto writeRow = [width](std::uint8_t* out, const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr) {
        // Writes whole groups, so the output row must have room for an odd last pixel's full 4
        // bytes.
        for (std::int64_t i = 0; i < (width + 1) / 2; ++i, out += 4) {
            out[0] = y[2 * i];
            out[1] = cb[i];
            // An odd last pixel has no second luma: its own goes in both bytes.
            out[2] = 2 * i + 1 < width ? y[2 * i + 1] : y[2 * i];
            out[3] = cr[i];
        }
    };
    while (from.Complete() && to.HasRow()) {
        writeRow(to.current, from.y.current, from.cb.current, from.cr.current);
        from.y.Next(), to.Next();
        // YUY2 carries chroma in each row, so the second row repeats the chroma samples of the
        // first; the chroma cursors move after both are written.
        if (from.y.HasRow() && to.HasRow()) {
            writeRow(to.current, from.y.current, from.cb.current, from.cr.current);
            from.y.Next(), to.Next();
        }
        from.cb.Next(), from.cr.Next();
    }
    return true;
}

namespace {

// I420 (video range) or J420 (full range) into format F: each chroma sample
// serves the 2 x 2 block below it, its terms formed once.
template <std::uint32_t F, bool Full>
bool Yuv420ToRgb(LBitmap& destination, LBitmap& source) {
    constexpr int step = LPixelFormatStep(F);
    const std::int64_t width = source.width;
    PlanarRows from(source);
    LBitmapRowRange to = destination.GetTargetRows();
    if (!from.Complete() || !to.HasRow()) return false;
    while (from.Complete() && to.HasRow()) {
        // The second entries stay null when a last row has no partner, and the block loop below
        // stops at that null.
        const std::uint8_t* rows[2] = {from.y.current, nullptr};
        std::uint8_t* outs[2] = {to.current, nullptr};
        from.y.Next(), to.Next();
        if (from.y.HasRow() && to.HasRow()) {
            rows[1] = from.y.current;
            outs[1] = to.current;
            from.y.Next(), to.Next();
        }
        for (std::int64_t x = 0; x < width; x += 2) {
            // Recentres the chroma on 0. The index x / 2 is exact because x is even here.
            int u = from.cb.current[x / 2] - 128, v = from.cr.current[x / 2] - 128;
            // R = (Y1 + red) >> 10 and so on, with Y1 = 1192 Y (video) or 1024 Y.
            const int red = Full ? 1436 * v + 512 : 1634 * v - 18560;
            // These are the chroma parts of YuvToRgb with its rounding and black level folded in,
            // so each pixel needs just one multiplication and three additions. A change to the
            // constants there has to be made here too.
            const int green = Full ? -731 * v - 352 * u + 512 : -832 * v - 401 * u - 18560;
            const int blue = Full ? 1815 * u + 512 : 2066 * u - 18560;
            // Covers one or two rows and, at an odd right edge, one column instead of two.
            for (int r = 0; r < 2 && rows[r]; ++r)
                for (std::int64_t column = x; column < x + 2 && column < width; ++column) {
                    int y1 = Full ? rows[r][column] * 1024 : 1192 * rows[r][column];
                    WriteRgbOf<F>(outs[r] + column * step, Clamp((y1 + red) >> 10), Clamp((y1 + green) >> 10),
                                  Clamp((y1 + blue) >> 10));
                }
        }
        from.cb.Next(), from.cr.Next();
    }
    return true;
}

}  // namespace

bool LConvertYuv420ToRgb(LBitmap& destination, LBitmap& source) {
    if (!SameSize(destination, source) || !LPixelFormatIsPlanar(source.format) ||
        destination.format > LPixelFormat::RGB555)
        return false;
    // The library is tried for BGRA32 alone; if it declines or fails, the integer conversion below
    // writes the picture from the start.
    if (destination.format == LPixelFormat::BGRA32 && LConvertYuv420ToBgraWithVImage(destination, source))
        return true;
    const bool full = source.format == LPixelFormat::J420;
    return WithRgbFormat(destination.format, [&](auto f) {
        return full ? Yuv420ToRgb<f.value, true>(destination, source) : Yuv420ToRgb<f.value, false>(destination, source);
    });
}

namespace {

// Maps every byte of the three planes, over the source's width and chroma
// width, through two functions (luma and chroma). The table reaches these
// only with equal sizes; a direct call with other sizes is refused rather
// than written past the narrower rows.
template <typename LumaMap, typename ChromaMap>
bool MapPlanes(LBitmap& destination, LBitmap& source, LumaMap luma, ChromaMap chroma) {
    if (!SameSize(destination, source) || !LPixelFormatIsPlanar(source.format) ||
        !LPixelFormatIsPlanar(destination.format))
        return false;
    // Bytes to map in a row of each plane. Padding beyond the width is neither read nor written.
    const std::int64_t widths[3] = {source.width, source.ChromaWidth(), source.ChromaWidth()};
    PlanarRows from(source), to(destination);
    LBitmapRowRange* fromPlanes[3] = {&from.y, &from.cb, &from.cr};
    LBitmapRowRange* toPlanes[3] = {&to.y, &to.cb, &to.cr};
    for (int plane = 0; plane < 3; ++plane) {
        LBitmapRowRange& in = *fromPlanes[plane];
        LBitmapRowRange& out = *toPlanes[plane];
        // Each plane runs through its own rows to the end, so no pairing is needed; an empty plane
        // is passed over and the answer stays true.
        for (; in.HasRow() && out.HasRow(); in.Next(), out.Next())
            for (std::int64_t x = 0; x < widths[plane]; ++x)
                out.current[x] = plane == 0 ? luma(in.current[x]) : chroma(in.current[x]);
    }
    return true;
}

}  // namespace

bool LConvertI420ToJ420(LBitmap& destination, LBitmap& source) {
    // Stretches video range to full range: luma 16 becomes 0 and 235 becomes 255, while chroma
    // keeps its centre, (148608 - 17024) >> 10 = 128. Bytes outside the nominal range, such as
    // luma 5 or 250, leave 0-255 and need the clamp.
    return MapPlanes(
        destination, source, [](int y) { return Clamp((1192 * y - 18560) >> 10); },
        [](int c) { return Clamp((1161 * c - 17024) >> 10); });
}

bool LConvertJ420ToI420(LBitmap& destination, LBitmap& source) {
    // The reverse squeeze: luma 0-255 becomes 16-235, and chroma 255 becomes 240 with 128 staying
    // 128. The results fit a byte for any input, so there is no clamp.
    return MapPlanes(
        destination, source, [](int y) { return std::uint8_t((879 * y + 16896) >> 10); },
        [](int c) { return std::uint8_t((903 * c + 16000) >> 10); });
}

bool LConvertNv12ToI420(LBitmap& destination, LBitmap& source) {
    if (source.format != LPixelFormat::NV12 || !source.data) return false;
    // The destination's former format and size are not consulted, unlike in the other converters:
    // it is created anew as I420 of the source's size.
    LBitmap like;
    like.format = LPixelFormat::I420;
    like.width = source.width;
    like.height = source.height;
    like.ResetStrides();
    destination.CreateAligned(like, 16);
    // The plane pointers are taken after the destination is created, because creating it settles
    // where its planes lie.
    std::uint8_t* yIn = source.GetFirstPlane();
    std::uint8_t* pairs = source.GetSecondPlane();
    std::uint8_t* yOut = destination.GetFirstPlane();
    std::uint8_t* cbOut = destination.GetSecondPlane();
    std::uint8_t* crOut = destination.GetThirdPlane();
    if (!yIn || !pairs || !yOut || !cbOut || !crOut) return false;
    const std::uint64_t width = std::uint64_t(source.width), height = std::uint64_t(source.height);
    // One copy is right only if neither side has padding between rows; otherwise the strides
    // differ from the width and each row is copied by itself.
    if (source.rowBytes == destination.rowBytes && destination.rowBytes == width) {
        std::memcpy(yOut, yIn, width * height);
    } else {
        for (std::uint64_t y = 0; y < height; ++y)
            std::memcpy(yOut + y * destination.rowBytes, yIn + y * source.rowBytes, width);
    }
    // Both are rounded up, so a 5 x 3 picture has 3 x 2 chroma samples.
    const std::uint64_t chromaWidth = (width + 1) / 2, chromaRows = (height + 1) / 2;
    for (std::uint64_t row = 0; row < chromaRows; ++row) {
        const std::uint8_t* in = pairs + row * source.stride1;
        std::uint8_t* cb = cbOut + row * destination.stride1;
        std::uint8_t* cr = crOut + row * destination.stride2;
        for (std::uint64_t i = 0; i < chromaWidth; ++i) {
            // Splits the interleaved pairs, Cb first: sample 3 takes bytes 6 and 7. The values are
            // not rescaled.
            cb[i] = in[2 * i];
            cr[i] = in[2 * i + 1];
        }
    }
    return true;
}
