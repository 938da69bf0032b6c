// The packed RGB cells of the converter table (formats 0-6).
#include <array>
#include <cstring>
#include <utility>

#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LBitmapConverters.h"
#include "graphics/bitmap/LImageBufferOps.h"
#include "graphics/bitmap/LPackedPixelBits.h"

namespace {

// The exchange form between one Read and one Write: each channel is a full byte whatever the
// source format, so 7 readers and 7 writers serve all the pairs.
struct Rgba {
    std::uint8_t r, g, b, a;
};

// Reading by replication keeps every narrowing exact: LWiden5(v) >> 3 == v,
// LWiden6(v) >> 2 == v, LWiden5(v) >> 2 is the 5-to-6-bit replication and
// LWiden6(v) >> 3 == v >> 1.
template <std::uint32_t F>
inline Rgba Read(const std::uint8_t* p) {
    if constexpr (F == LPixelFormat::BGRA32) return {p[2], p[1], p[0], p[3]};
    if constexpr (F == LPixelFormat::BGR24) return {p[2], p[1], p[0], 255};
    if constexpr (F == LPixelFormat::RGBA32) return {p[0], p[1], p[2], p[3]};
    if constexpr (F == LPixelFormat::RGB24) return {p[0], p[1], p[2], 255};
    if constexpr (F == LPixelFormat::RGB565) {
        // A word of 0xF800 has red 31 and nothing else; LWiden5(31) is 248 | 7 = 255, so a full
        // 5-bit channel reaches full scale.
        unsigned w = LReadPixelWord(p);
        return {std::uint8_t(LWiden5(w >> 11)), std::uint8_t(LWiden6((w >> 5) & 63)), std::uint8_t(LWiden5(w & 31)),
                255};
    }
    if constexpr (F == LPixelFormat::ARGB1555 || F == LPixelFormat::RGB555) {
        unsigned w = LReadPixelWord(p);
        // RGB555 reads as opaque whatever bit 15 holds; ARGB1555 has just the two alphas 0 and
        // 255.
        std::uint8_t alpha = (F == LPixelFormat::RGB555 || (w & 0x8000)) ? 255 : 0;
        return {std::uint8_t(LWiden5((w >> 10) & 31)), std::uint8_t(LWiden5((w >> 5) & 31)),
                std::uint8_t(LWiden5(w & 31)), alpha};
    }
}

template <std::uint32_t F>
inline void Write(std::uint8_t* p, Rgba c) {
    if constexpr (F == LPixelFormat::BGRA32) {
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
    } else if constexpr (F == LPixelFormat::BGR24) {
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
    } else if constexpr (F == LPixelFormat::RGBA32) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    } else if constexpr (F == LPixelFormat::RGB24) {
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    } else if constexpr (F == LPixelFormat::RGB565) {
        // Narrowing truncates the low bits and does not round: red 207 becomes 25, which reads
        // back as 206.
        LWritePixelWord(p, unsigned(c.r >> 3) << 11 | unsigned(c.g >> 2) << 5 | unsigned(c.b >> 3));
    } else if constexpr (F == LPixelFormat::ARGB1555) {
        // The alpha flag is the top bit of the alpha byte, so 128 and above set it and 127 clears
        // it.
        LWritePixelWord(p, unsigned(c.a >> 7) << 15 | unsigned(c.r >> 3) << 10 | unsigned(c.g >> 3) << 5 |
                               unsigned(c.b >> 3));
    } else if constexpr (F == LPixelFormat::RGB555) {
        // Bit 15 of the destination pixel is left as it was.
        LWritePixelWord(p, (LReadPixelWord(p) & 0x8000u) | unsigned(c.r >> 3) << 10 | unsigned(c.g >> 3) << 5 |
                               unsigned(c.b >> 3));
    }
}

template <std::uint32_t S, std::uint32_t D>
bool ConvertCell(LBitmap& destination, LBitmap& source) {
    return LConvertPackedBitmap(destination, source, &LConvertPackedRow<S, D>);
}

// Describes the bitmap's own memory without copying pixels, so the buffer must not outlive that
// memory. The data pointer can be null; ConvertWholePicture tests it after the call.
LImageBuffer PictureBuffer(LBitmap& bitmap) {
    LImageBuffer buffer;
    buffer.data = bitmap.GetFirstPlane();
    buffer.height = std::uint64_t(bitmap.height);
    buffer.width = std::uint64_t(bitmap.width);
    buffer.rowBytes = bitmap.rowBytes;
    return buffer;
}

// The five cells the image library converts as whole pictures.
bool ConvertWholePicture(LBitmap& destination, LBitmap& source) {
    using namespace LPixelFormat;
    std::uint32_t from = source.format, to = destination.format;
    bool served = (from == BGRA32 && (to == BGR24 || to == RGBA32)) || (from == RGBA32 && (to == BGR24 || to == BGRA32)) ||
                  (from == BGR24 && to == BGRA32);
    // False means "not done here" and is no error: LConvertPackedBitmap then walks the rows.
    if (!served) return false;
    LImageBuffer in = PictureBuffer(source);
    LImageBuffer out = PictureBuffer(destination);
    if (!in.data || !out.data) return false;
    // Exchanges bytes 0 and 2 and keeps green and alpha. The map is its own inverse, so it serves
    // both BGRA32 to RGBA32 and the way back.
    static constexpr std::uint8_t swapRedBlue[4] = {2, 1, 0, 3};
    long result = kLImageInvalidParameter;
    // What counts in the function names is whether the two orders agree. BGRA32 to BGR24 keeps the
    // byte order and just drops the fourth byte, while RGBA32 to BGR24 must also swap red and
    // blue. BGR24 has no alpha, so 255 is supplied.
    if (from == BGRA32 && to == BGR24)
        result = LImageConvertRGBA8888toRGB888(&in, &out);
    else if (from == RGBA32 && to == BGR24)
        result = LImageConvertBGRA8888toRGB888(&in, &out);
    else if (from == BGR24)
        result = LImageConvertRGB888toRGBA8888(&in, nullptr, 255, &out);
    else
        result = LImagePermuteChannels(&in, &out, swapRedBlue);
    // After a library failure the destination may be partly written; that does no harm to the
    // result, because the row walk that follows writes the pixels again.
    return result == kLImageNoError;
}

}  // namespace

template <std::uint32_t S, std::uint32_t D>
void LConvertPackedRow(std::uint8_t* to, const std::uint8_t* from, std::int64_t width) {
    constexpr int sourceStep = LPixelFormatStep(S), destinationStep = LPixelFormatStep(D);
    // Going through Read and Write would change bit 15: RGB555 to ARGB1555 would set it for each
    // pixel, and ARGB1555 to RGB555 would keep the destination's old bit. Copying the word carries
    // the source's bit across.
    constexpr bool wordCopy = (S == LPixelFormat::ARGB1555 && D == LPixelFormat::RGB555) ||
                              (S == LPixelFormat::RGB555 && D == LPixelFormat::ARGB1555);
    for (std::int64_t x = 0; x < width; ++x, to += destinationStep, from += sourceStep) {
        if constexpr (wordCopy)
            std::memcpy(to, from, 2);  // the 16-bit word unchanged, bit 15 included
        else
            Write<D>(to, Read<S>(from));
    }
}

// The row function must have been instantiated for exactly these two formats, since its pointer
// steps are fixed at compile time and nothing here compares them. It goes unused when the
// whole-picture path succeeds.
bool LConvertPackedBitmap(LBitmap& destination, LBitmap& source, LPackedRowFunction row) {
    if (destination.width != source.width || destination.height != source.height) return false;
    if (!LPixelFormatIsPackedRgb(source.format) || !LPixelFormatIsPackedRgb(destination.format)) return false;
    if (ConvertWholePicture(destination, source)) return true;
    LBitmapRowRange from = source.GetSourceRows();
    LBitmapRowRange to = destination.GetTargetRows();
    // Stops at the shorter of the two row ranges; with no rows at all the loop is skipped and the
    // answer is still true.
    for (; from.HasRow() && to.HasRow(); from.Next(), to.Next()) row(to.current, from.current, source.width);
    return true;
}

// The packed cells of the table, [source][destination]; the diagonal is filled
// by the table itself.
LBitmapConverter LGetPackedConverter(std::uint32_t from, std::uint32_t to);

namespace {
template <std::uint32_t S, std::size_t... D>
constexpr auto PackedRow(std::index_sequence<D...>) {
    // Expands to one entry for each destination 0-6, with null where source and destination are
    // the same format.
    return std::array<LBitmapConverter, 7>{(S == D ? nullptr : &ConvertCell<S, std::uint32_t(D)>)...};
}
template <std::size_t... S>
constexpr auto PackedTable(std::index_sequence<S...>) {
    return std::array<std::array<LBitmapConverter, 7>, 7>{PackedRow<std::uint32_t(S)>(std::make_index_sequence<7>())...};
}
constexpr auto kPackedTable = PackedTable(std::make_index_sequence<7>());
}  // namespace

LBitmapConverter LGetPackedConverter(std::uint32_t from, std::uint32_t to) {
    // The bounds test comes first because YUV codes and kLNoPixelFormat would index past the 7 x 7
    // table. Callers must expect null, for those codes and for equal formats.
    return from < 7 && to < 7 ? kPackedTable[from][to] : nullptr;
}
