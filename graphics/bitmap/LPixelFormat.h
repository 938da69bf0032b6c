#pragma once
// Pixel formats of LBitmap.
//
// A format is a 32-bit code; 0xFFFFFFFF (kLNoPixelFormat) marks an empty
// bitmap. BGRA32 is the hub of the conversions and the working format of
// drawing: its bytes are B, G, R, A (a little-endian word 0xAARRGGBB).

#include <cstdint>

namespace LPixelFormat {
enum : std::uint32_t {
    BGRA32 = 0,    // bytes B, G, R, A
    BGR24 = 1,     // bytes B, G, R
    RGB565 = 2,    // LE word: red 11-15, green 5-10, blue 0-4
    ARGB1555 = 3,  // LE word: alpha flag 15 (1 opaque), red 10-14, green 5-9, blue 0-4
    RGB555 = 4,    // as ARGB1555; bit 15 means nothing when read
    RGBA32 = 5,    // bytes R, G, B, A
    RGB24 = 6,     // bytes R, G, B
    YUY2 = 7,      // packed 4:2:2, groups Y0, Cb, Y1, Cr
    I420 = 8,      // planar 4:2:0, video range: Y, Cb, Cr planes
    J420 = 9,      // planar 4:2:0, full range
    NV12 = 10,     // Y plane, then rows of Cb, Cr pairs
    Bits4 = 11,    // 4 bits per pixel, copied only
    Bits8 = 12,    // 1 byte per pixel, copied only
};
}

inline constexpr std::uint32_t kLNoPixelFormat = 0xFFFFFFFFu;
inline constexpr std::uint32_t kLPixelFormatCount = 13;

// Bits per pixel by format (0 for codes above 12); used only for the default
// row length.
constexpr int LPixelFormatBits(std::uint32_t format) {
    constexpr int bits[kLPixelFormatCount] = {32, 24, 16, 16, 16, 32, 24, 16, 12, 12, 0, 4, 8};
    return format < kLPixelFormatCount ? bits[format] : 0;
}

// Bytes by which the pixel cursor advances per pixel.
constexpr int LPixelFormatStep(std::uint32_t format) {
    constexpr int steps[kLPixelFormatCount] = {4, 3, 2, 2, 2, 4, 3, 1, 1, 1, 1, 1, 1};
    return format < kLPixelFormatCount ? steps[format] : 0;
}

// I420 and J420: the formats with three planes laid out by the bitmap.
constexpr bool LPixelFormatIsPlanar(std::uint32_t format) { return (format & ~1u) == 8; }

// The packed RGB formats 0-6.
constexpr bool LPixelFormatIsPackedRgb(std::uint32_t format) { return format <= LPixelFormat::RGB24; }
