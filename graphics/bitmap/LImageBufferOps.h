#pragma once
// Whole-picture pixel operations over plain buffers: the image library that
// the fast conversion paths hand complete pictures to. Each operation answers
// kLImageNoError (0) on success and a negative code on failure; a failure is
// never an error of the caller's conversion, which then runs its own row
// converters.
//
// 32-bit pixels are handled in A, R, G, B channel order; a permutation map
// names, for each channel position, the byte that holds it (the map
// {3, 2, 1, 0} reads and writes B, G, R, A memory as A, R, G, B).

#include <cstdint>

struct LImageBuffer {
    void* data = nullptr;
    std::uint64_t height = 0;
    std::uint64_t width = 0;
    std::uint64_t rowBytes = 0;
};

inline constexpr long kLImageNoError = 0;
inline constexpr long kLImageInvalidParameter = -21773;
inline constexpr long kLImageBufferSizeMismatch = -21766;
inline constexpr long kLImageMemoryAllocation = -21771;

// --- Packed pixels -------------------------------------------------------------
// 4 bytes to 3: the first three bytes kept in order, the fourth dropped.
long LImageConvertRGBA8888toRGB888(const LImageBuffer* source, const LImageBuffer* destination);
// 4 bytes to 3: the first three bytes reversed, the fourth dropped.
long LImageConvertBGRA8888toRGB888(const LImageBuffer* source, const LImageBuffer* destination);
// 3 bytes to 4, in order, with the constant alpha as the fourth byte. An alpha
// plane is not supported (it must be null).
long LImageConvertRGB888toRGBA8888(const LImageBuffer* source, const LImageBuffer* alphaPlane, std::uint8_t alpha,
                                   const LImageBuffer* destination);
// destination byte i = source byte map[i] (in place allowed).
long LImagePermuteChannels(const LImageBuffer* source, const LImageBuffer* destination, const std::uint8_t map[4]);
// Fills every pixel with the four bytes, in memory order.
long LImageBufferFill(const LImageBuffer* destination, const std::uint8_t colour[4]);
// Affine transform (a, b, c, d, tx, ty). Only pure whole-pixel translations
// are supported; pixels of the destination that no source pixel reaches are
// (0, 0, 0, 0).
struct LImageAffineTransform {
    float a, b, c, d, tx, ty;
};
long LImageAffineWarp(const LImageBuffer* source, const LImageBuffer* destination,
                      const LImageAffineTransform* transform);
// Blends `top` over `bottom` (A, R, G, B, alpha not premultiplied) into
// `destination` (which may be `bottom`).
long LImageAlphaBlend(const LImageBuffer* top, const LImageBuffer* bottom, const LImageBuffer* destination);

// --- Luma and chroma -------------------------------------------------------------
// Encoding of Y' and CbCr: the bias is the code of 0, the range maximum the
// code of 1.0 (Y') or 0.5 (CbCr); results are clamped to [min, max].
struct LYpCbCrPixelRange {
    std::int32_t ypBias, cbCrBias, ypRangeMax, cbCrRangeMax, ypMax, ypMin, cbCrMax, cbCrMin;
};
struct LYpCbCrToARGBMatrix {
    float yp, crR, crG, cbG, cbB;
};
struct LARGBToYpCbCrMatrix {
    float rYp, gYp, bYp, rCb, gCb, bCbRCr, gCr, bCr;
};
// A conversion prepared once: fixed-point coefficients with 16 fraction bits.
struct LYpCbCrToARGBConversion {
    std::int32_t y, crR, crG, cbG, cbB;
    std::int32_t ypBias, cbCrBias;
};
struct LARGBToYpCbCrConversion {
    std::int32_t rYp, gYp, bYp, rCb, gCb, bCb, rCr, gCr, bCr;
    std::int32_t ypBias, cbCrBias, ypMin, ypMax, cbCrMin, cbCrMax;
};
// The only layouts: three 8-bit planes 4:2:0 and 8-bit A, R, G, B.
enum : std::uint32_t { kLImage420Yp8Cb8Cr8 = 1, kLImageARGB8888 = 2 };

long LImageGenerateYpCbCrToARGB(const LYpCbCrToARGBMatrix* matrix, const LYpCbCrPixelRange* range,
                                LYpCbCrToARGBConversion* out, std::uint32_t inputType, std::uint32_t outputType,
                                std::uint32_t flags);
long LImageGenerateARGBToYpCbCr(const LARGBToYpCbCrMatrix* matrix, const LYpCbCrPixelRange* range,
                                LARGBToYpCbCrConversion* out, std::uint32_t inputType, std::uint32_t outputType,
                                std::uint32_t flags);
// Planes of (width + 1) / 2 x (height + 1) / 2 chroma samples; a sample serves
// the 2 x 2 block of pixels below it.
long LImageConvert420ToARGB8888(const LImageBuffer* yp, const LImageBuffer* cb, const LImageBuffer* cr,
                                const LImageBuffer* destination, const LYpCbCrToARGBConversion* conversion,
                                const std::uint8_t map[4], std::uint8_t alpha, std::uint32_t flags);
// Chroma from the mean of the pixels of each 2 x 2 block (2 or 1 at an odd
// edge).
long LImageConvertARGB8888To420(const LImageBuffer* source, const LImageBuffer* yp, const LImageBuffer* cb,
                                const LImageBuffer* cr, const LARGBToYpCbCrConversion* conversion,
                                const std::uint8_t map[4], std::uint32_t flags);

// The luma and chroma functions by name, for code that looks them up:
// "vImageConvert_420Yp8_Cb8_Cr8ToARGB8888", "vImageConvert_YpCbCrToARGB_GenerateConversion",
// "vImageConvert_ARGB8888To420Yp8_Cb8_Cr8", "vImageConvert_ARGBToYpCbCr_GenerateConversion".
// Null for any other name.
void* LImageLookupFunction(const char* name);
