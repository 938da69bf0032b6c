/*
 * Converts, fills, shifts and blends whole pictures in buffers the caller owns, checking the sizes
 * before it writes a pixel. The packed conversions share one loop driven by a byte map. The luma
 * and chroma work takes two steps: a generate function turns a float matrix and a code range into
 * fixed-point coefficients, and a convert function then applies them with integer arithmetic, so
 * the conversion struct must be filled first. No state is kept between calls, and the lookup hands
 * out these luma and chroma functions by name.
 */
#include "graphics/bitmap/LImageBufferOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The whole-picture loops are built twice, for the processor's wider vector
// unit when it has one and for the baseline, and the faster is chosen at
// load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TESSARY_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TESSARY_VECTOR_CLONES
#endif

namespace {

std::uint8_t* Row(const LImageBuffer* buffer, std::uint64_t y) {
    return static_cast<std::uint8_t*>(buffer->data) + y * buffer->rowBytes;
}

// The buffer holds `height` rows of `width` pixels of `bytes` bytes.
bool Holds(const LImageBuffer* buffer, std::uint64_t width, std::uint64_t height, std::uint64_t bytes) {
    // Larger buffers than asked for are accepted, and rowBytes may include padding. A null buffer
    // or null data fails here, before any other field is read.
    return buffer && buffer->data && buffer->width >= width && buffer->height >= height &&
           buffer->rowBytes >= width * bytes;
}

// A null on either side is a mismatch, so callers test this first and may then read the width and
// height of both.
bool SameSize(const LImageBuffer* a, const LImageBuffer* b) {
    return a && b && a->width == b->width && a->height == b->height;
}

// Repacks 4 or 3 bytes per pixel into 3 or 4 with a byte map (index into the
// source pixel, or -1 for the constant).
long Repack(const LImageBuffer* source, int sourceBytes, const LImageBuffer* destination, int destinationBytes,
            const int map[4], std::uint8_t constant) {
    // SameSize has to come first: the Holds calls read source->width, which a null source does not
    // have.
    if (!SameSize(source, destination) || !Holds(source, source->width, source->height, sourceBytes) ||
        !Holds(destination, source->width, source->height, destinationBytes))
        return kLImageBufferSizeMismatch;
    for (std::uint64_t y = 0; y < source->height; ++y) {
        const std::uint8_t* s = Row(source, y);
        std::uint8_t* d = Row(destination, y);
        for (std::uint64_t x = 0; x < source->width; ++x, s += sourceBytes, d += destinationBytes) {
            std::uint8_t pixel[4];
            // The pixel is copied out before anything is written, so a 4-to-4 repack may run in
            // place: a swap of bytes 0 and 2 would otherwise read a byte it had just overwritten.
            std::memcpy(pixel, s, sourceBytes);
            for (int i = 0; i < destinationBytes; ++i) d[i] = map[i] < 0 ? constant : pixel[map[i]];
        }
    }
    return kLImageNoError;
}

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }
std::uint8_t Clamp255(int value) { return std::uint8_t(Clamp(value, 0, 255)); }
// Scales to 16 fraction bits and rounds to nearest, so 1.0 becomes 65536 and 0.5 becomes 32768.
// The value must stay below 32768 in magnitude to fit the 32-bit result.
std::int32_t Fixed(double value) { return std::int32_t(std::lround(value * 65536.0)); }

// Positions of A, R, G, B in a pixel from a permutation map; false for a map
// that is not a permutation of 0-3.
bool ChannelPositions(const std::uint8_t map[4], int positions[4]) {
    // Inverts the map: entry p names the channel stored in byte p. {1, 2, 3, 0} gives the
    // positions {3, 0, 1, 2}, which is R, G, B, A in memory, while {3, 2, 1, 0} is its own
    // inverse. A repeated entry is refused because some channel would then have no position.
    bool seen[4] = {};
    for (int p = 0; p < 4; ++p) {
        if (map[p] > 3 || seen[map[p]]) return false;
        seen[map[p]] = true;
        positions[map[p]] = p;
    }
    return true;
}

bool Holds420(const LImageBuffer* yp, const LImageBuffer* cb, const LImageBuffer* cr, std::uint64_t width,
              std::uint64_t height) {
    // Rounded up so that an odd last column or row still has a chroma sample: 5 x 3 pixels need 3
    // x 2 samples.
    std::uint64_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    return Holds(yp, width, height, 1) && Holds(cb, cw, ch, 1) && Holds(cr, cw, ch, 1);
}

// One row of luma from pixels whose channels sit at fixed byte positions
// (one word load per pixel keeps the loop free of byte gathers).
template <int R, int G, int B>
inline void LumaRow(const std::uint8_t* in, std::uint8_t* luma, std::uint64_t width, const LARGBToYpCbCrConversion& k,
                    std::int32_t offset) {
    for (std::uint64_t x = 0; x < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, in + 4 * x, 4);
        // Byte n of the pixel is taken from bits 8n upwards, which relies on little-endian loads.
        // The shift binds tighter than the mask.
        std::int32_t r = std::int32_t(word >> (8 * R) & 255), g = std::int32_t(word >> (8 * G) & 255),
                     b = std::int32_t(word >> (8 * B) & 255);
        // The offset already holds the luma bias and the rounding half, so one shift finishes the
        // sum. Clamping comes before the cast to a byte, which would otherwise wrap an
        // out-of-range value.
        std::int32_t value = (k.rYp * r + k.gYp * g + k.bYp * b + offset) >> 16;
        luma[x] = std::uint8_t(std::min(std::max(value, k.ypMin), k.ypMax));
    }
}

}  // namespace

long LImageConvertRGBA8888toRGB888(const LImageBuffer* source, const LImageBuffer* destination) {
    // Only three bytes are written per pixel, so the fourth entry is not read.
    const int map[4] = {0, 1, 2, -1};
    return Repack(source, 4, destination, 3, map, 0);
}

long LImageConvertBGRA8888toRGB888(const LImageBuffer* source, const LImageBuffer* destination) {
    const int map[4] = {2, 1, 0, -1};
    return Repack(source, 4, destination, 3, map, 0);
}

long LImageConvertRGB888toRGBA8888(const LImageBuffer* source, const LImageBuffer* alphaPlane, std::uint8_t alpha,
                                   const LImageBuffer* destination) {
    // An alpha plane is refused rather than ignored, so a caller cannot lose its alpha unnoticed.
    if (alphaPlane) return kLImageInvalidParameter;
    const int map[4] = {0, 1, 2, -1};
    return Repack(source, 3, destination, 4, map, alpha);
}

long LImagePermuteChannels(const LImageBuffer* source, const LImageBuffer* destination, const std::uint8_t map[4]) {
    // Only the range is checked, because each entry indexes the four-byte source pixel. Repeats
    // are allowed here, unlike in ChannelPositions: {0, 0, 0, 0} spreads byte 0 over the whole
    // pixel.
    for (int i = 0; i < 4; ++i)
        if (map[i] > 3) return kLImageInvalidParameter;
    const int byteMap[4] = {map[0], map[1], map[2], map[3]};
    return Repack(source, 4, destination, 4, byteMap, 0);
}

long LImageBufferFill(const LImageBuffer* destination, const std::uint8_t colour[4]) {
    // The arguments are evaluated before Holds can reject a null destination, hence the two
    // conditionals.
    if (!Holds(destination, destination ? destination->width : 0, destination ? destination->height : 0, 4))
        return kLImageBufferSizeMismatch;
    for (std::uint64_t y = 0; y < destination->height; ++y) {
        std::uint8_t* d = Row(destination, y);
        for (std::uint64_t x = 0; x < destination->width; ++x) std::memcpy(d + 4 * x, colour, 4);
    }
    return kLImageNoError;
}

long LImageAffineWarp(const LImageBuffer* source, const LImageBuffer* destination,
                      const LImageAffineTransform* t) {
    // Comparing with floor admits only whole-pixel shifts, so no pixel ever has to be
    // interpolated; a shift of 1.5 is refused.
    if (!t || t->a != 1 || t->b != 0 || t->c != 0 || t->d != 1 || t->tx != std::floor(t->tx) ||
        t->ty != std::floor(t->ty))
        return kLImageInvalidParameter;
    if (!source || !destination || !Holds(source, source->width, source->height, 4) ||
        !Holds(destination, destination->width, destination->height, 4))
        return kLImageBufferSizeMismatch;
    // The loops run over the destination and look back into the source: with dx = 2, destination
    // column 5 takes source column 3, and columns 0 and 1 find none.
    std::int64_t dx = std::int64_t(t->tx), dy = std::int64_t(t->ty);
    for (std::uint64_t y = 0; y < destination->height; ++y) {
        std::uint8_t* d = Row(destination, y);
        // The row is cleared first, so whatever the source does not reach stays zero. It also
        // means source and destination must not share memory, since the clearing would wipe pixels
        // still to be read.
        std::memset(d, 0, destination->width * 4);
        // Signed arithmetic is needed here: a row above the shifted picture becomes negative
        // instead of a huge unsigned number.
        std::int64_t sy = std::int64_t(y) - dy;
        if (sy < 0 || sy >= std::int64_t(source->height)) continue;
        const std::uint8_t* s = Row(source, std::uint64_t(sy));
        for (std::uint64_t x = 0; x < destination->width; ++x) {
            std::int64_t sx = std::int64_t(x) - dx;
            if (sx >= 0 && sx < std::int64_t(source->width)) std::memcpy(d + 4 * x, s + 4 * sx, 4);
        }
    }
    return kLImageNoError;
}

long LImageAlphaBlend(const LImageBuffer* top, const LImageBuffer* bottom, const LImageBuffer* destination) {
    if (!SameSize(top, bottom) || !SameSize(top, destination) || !Holds(top, top->width, top->height, 4) ||
        !Holds(bottom, top->width, top->height, 4) || !Holds(destination, top->width, top->height, 4))
        return kLImageBufferSizeMismatch;
    for (std::uint64_t y = 0; y < top->height; ++y) {
        const std::uint8_t* t = Row(top, y);
        const std::uint8_t* b = Row(bottom, y);
        std::uint8_t* d = Row(destination, y);
        for (std::uint64_t x = 0; x < top->width; ++x, t += 4, b += 4, d += 4) {
            int topAlpha = t[0];
            // The bottom counts only as far as the top lets it through. A top alpha of 128 over an
            // opaque bottom gives a weight of 127 and a result alpha of 255, so a channel of 200
            // over 100 becomes (25600 + 12700 + 127) / 255 = 150.
            int bottomWeight = ((255 - topAlpha) * b[0] + 127) / 255;
            int alpha = (topAlpha * 255 + (255 - topAlpha) * b[0] + 127) / 255;
            std::uint8_t out[4] = {std::uint8_t(alpha), 0, 0, 0};
            // The test on alpha skips the division when both pixels are fully transparent; the
            // result is then (0, 0, 0, 0).
            for (int c = 1; c < 4 && alpha; ++c)
                out[c] = Clamp255((topAlpha * t[c] + bottomWeight * b[c] + 127) / alpha);
            // Written only once all channels are computed, because destination may be the bottom
            // buffer and b is read up to the last channel.
            std::memcpy(d, out, 4);
        }
    }
    return kLImageNoError;
}

long LImageGenerateYpCbCrToARGB(const LYpCbCrToARGBMatrix* matrix, const LYpCbCrPixelRange* range,
                                LYpCbCrToARGBConversion* out, std::uint32_t inputType, std::uint32_t outputType,
                                std::uint32_t flags) {
    if (!matrix || !range || !out || inputType != kLImage420Yp8Cb8Cr8 || outputType != kLImageARGB8888 || flags)
        return kLImageInvalidParameter;
    // The span is the number of codes between 0 and 1.0. With bias 16 and maximum 235 it is 219,
    // so a luma weight of 1 becomes 255 / 219 in fixed point, 76309.
    double ySpan = range->ypRangeMax - range->ypBias;
    // The chroma maximum is the code of 0.5, so the distance is doubled to cover a full 1.0: 240 -
    // 128 = 112 gives 224.
    double cSpan = 2.0 * (range->cbCrRangeMax - range->cbCrBias);
    // Both spans are divisors below, so an empty or reversed range is refused.
    if (ySpan <= 0 || cSpan <= 0) return kLImageInvalidParameter;
    out->y = Fixed(matrix->yp * 255.0 / ySpan);
    out->crR = Fixed(matrix->crR * 255.0 / cSpan);
    out->crG = Fixed(matrix->crG * 255.0 / cSpan);
    out->cbG = Fixed(matrix->cbG * 255.0 / cSpan);
    out->cbB = Fixed(matrix->cbB * 255.0 / cSpan);
    out->ypBias = range->ypBias;
    out->cbCrBias = range->cbCrBias;
    return kLImageNoError;
}

long LImageGenerateARGBToYpCbCr(const LARGBToYpCbCrMatrix* matrix, const LYpCbCrPixelRange* range,
                                LARGBToYpCbCrConversion* out, std::uint32_t inputType, std::uint32_t outputType,
                                std::uint32_t flags) {
    if (!matrix || !range || !out || inputType != kLImageARGB8888 || outputType != kLImage420Yp8Cb8Cr8 || flags)
        return kLImageInvalidParameter;
    // The opposite scaling to LImageGenerateYpCbCrToARGB: here the spans multiply, taking 0-255
    // channels to the code range. A red weight of 0.299 with a span of 219 becomes 16829.
    double ySpan = (range->ypRangeMax - range->ypBias) / 255.0;
    double cSpan = 2.0 * (range->cbCrRangeMax - range->cbCrBias) / 255.0;
    out->rYp = Fixed(matrix->rYp * ySpan);
    out->gYp = Fixed(matrix->gYp * ySpan);
    out->bYp = Fixed(matrix->bYp * ySpan);
    out->rCb = Fixed(matrix->rCb * cSpan);
    out->gCb = Fixed(matrix->gCb * cSpan);
    // One matrix entry serves both as the blue weight of Cb and as the red weight of Cr, so it is
    // used again in the next line.
    out->bCb = Fixed(matrix->bCbRCr * cSpan);
    out->rCr = Fixed(matrix->bCbRCr * cSpan);
    out->gCr = Fixed(matrix->gCr * cSpan);
    out->bCr = Fixed(matrix->bCr * cSpan);
    out->ypBias = range->ypBias;
    out->cbCrBias = range->cbCrBias;
    // The limits travel with the coefficients, so the pixel loops need only this struct and not
    // the range.
    out->ypMin = range->ypMin;
    out->ypMax = range->ypMax;
    out->cbCrMin = range->cbCrMin;
    out->cbCrMax = range->cbCrMax;
    return kLImageNoError;
}

// Each even row computes the chroma terms for itself and the row below; every row then adds its
// own luma, shifts off the 16 fraction bits and clamps. Parameters are checked before sizes, so a
// call wrong in both ways reports the invalid parameter.
TESSARY_VECTOR_CLONES
long LImageConvert420ToARGB8888(const LImageBuffer* yp, const LImageBuffer* cb, const LImageBuffer* cr,
                                const LImageBuffer* destination, const LYpCbCrToARGBConversion* k,
                                const std::uint8_t map[4], std::uint8_t alpha, std::uint32_t flags) {
    int pos[4];
    if (!k || !map || flags || !ChannelPositions(map, pos)) return kLImageInvalidParameter;
    if (!SameSize(yp, destination) || !Holds420(yp, cb, cr, yp->width, yp->height) ||
        !Holds(destination, yp->width, yp->height, 4))
        return kLImageBufferSizeMismatch;
    const std::uint64_t width = yp->width, height = yp->height;
    // The chroma terms of a row pair, spread to every pixel they serve (the
    // rounding half folded in), so the row loop is one pass of plain
    // arithmetic the compiler can vectorise.
    std::vector<std::int32_t> red(width), green(width), blue(width);
    // True for B, G, R, A in memory, the layout that can be written as one 32-bit word per pixel.
    const bool bgra = pos[3] == 0 && pos[2] == 1 && pos[1] == 2 && pos[0] == 3;
    const std::int32_t ky = k->y, yBias = k->ypBias;
    for (std::uint64_t y = 0; y < height; ++y) {
        // An odd row reuses the vectors of the row before it, so the rows must be visited in
        // order.
        if (y % 2 == 0) {
            const std::uint8_t* cbRow = Row(cb, y / 2);
            const std::uint8_t* crRow = Row(cr, y / 2);
            for (std::uint64_t x = 0; x < width; ++x) {
                int u = cbRow[x / 2] - k->cbCrBias, v = crRow[x / 2] - k->cbCrBias;
                // 32768 is one half in 16 fraction bits, so the later shift rounds to nearest.
                red[x] = k->crR * v + 32768;
                green[x] = k->crG * v + k->cbG * u + 32768;
                blue[x] = k->cbB * u + 32768;
            }
        }
        const std::uint8_t* luma = Row(yp, y);
        std::uint8_t* out = Row(destination, y);
        if (bgra) {
            const std::uint32_t a = std::uint32_t(alpha) << 24;
            for (std::uint64_t x = 0; x < width; ++x) {
                // With ky = 76309 and bias 16, luma 235 gives 76309 x 219 + 32768, which shifts to
                // 255; luma 16 gives 0.
                std::int32_t l = ky * (luma[x] - yBias);
                std::uint32_t r = Clamp255((l + red[x]) >> 16), g = Clamp255((l + green[x]) >> 16),
                              b = Clamp255((l + blue[x]) >> 16);
                // Blue in the low bits lands in byte 0 on a little-endian machine, matching the
                // positions tested for bgra.
                std::uint32_t word = b | g << 8 | r << 16 | a;
                std::memcpy(out + 4 * x, &word, 4);
            }
            continue;
        }
        for (std::uint64_t x = 0; x < width; ++x) {
            std::int32_t l = ky * (luma[x] - yBias);
            std::uint8_t* p = out + 4 * x;
            p[pos[0]] = alpha;
            p[pos[1]] = Clamp255((l + red[x]) >> 16);
            p[pos[2]] = Clamp255((l + green[x]) >> 16);
            p[pos[3]] = Clamp255((l + blue[x]) >> 16);
        }
    }
    return kLImageNoError;
}

// Luma is written for every row, while chroma is summed over a row pair and written when the pair
// is complete. Both the word path and the byte path use the same arithmetic; they differ only in
// how the channels are fetched.
TESSARY_VECTOR_CLONES
long LImageConvertARGB8888To420(const LImageBuffer* source, const LImageBuffer* yp, const LImageBuffer* cb,
                                const LImageBuffer* cr, const LARGBToYpCbCrConversion* k, const std::uint8_t map[4],
                                std::uint32_t flags) {
    int pos[4];
    if (!k || !map || flags || !ChannelPositions(map, pos)) return kLImageInvalidParameter;
    if (!SameSize(source, yp) || !Holds(source, source->width, source->height, 4) ||
        !Holds420(yp, cb, cr, source->width, source->height))
        return kLImageBufferSizeMismatch;
    const std::uint64_t width = source->width, height = source->height, chromaWidth = (width + 1) / 2;
    const int pr = pos[1], pg = pos[2], pb = pos[3];
    const std::int32_t yOffset = (k->ypBias << 16) + 32768;
    // Channel sums of each 2 x 2 block (fewer pixels at an odd edge).
    std::vector<std::int32_t> sumR(chromaWidth), sumG(chromaWidth), sumB(chromaWidth), count(chromaWidth);
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint8_t* in = Row(source, y);
        std::uint8_t* luma = Row(yp, y);
        if (pr == 2 && pg == 1 && pb == 0)
            LumaRow<2, 1, 0>(in, luma, width, *k, yOffset);
        else
            for (std::uint64_t x = 0; x < width; ++x) {
                const std::uint8_t* p = in + 4 * x;
                std::int32_t value = (k->rYp * p[pr] + k->gYp * p[pg] + k->bYp * p[pb] + yOffset) >> 16;
                luma[x] = std::uint8_t(std::min(std::max(value, k->ypMin), k->ypMax));
            }
        // A new pair starts here; without the reset its mean would include the rows above.
        if (y % 2 == 0) {
            std::fill(sumR.begin(), sumR.end(), 0);
            std::fill(sumG.begin(), sumG.end(), 0);
            std::fill(sumB.begin(), sumB.end(), 0);
            std::fill(count.begin(), count.end(), 0);
        }
        const std::uint64_t pairs = width / 2;
        if (pr == 2 && pg == 1 && pb == 0) {
            for (std::uint64_t i = 0; i < pairs; ++i) {
                std::uint32_t w[2];
                std::memcpy(w, in + 8 * i, 8);
                sumR[i] += std::int32_t((w[0] >> 16 & 255) + (w[1] >> 16 & 255));
                sumG[i] += std::int32_t((w[0] >> 8 & 255) + (w[1] >> 8 & 255));
                sumB[i] += std::int32_t((w[0] & 255) + (w[1] & 255));
                count[i] += 2;
            }
        } else {
            for (std::uint64_t i = 0; i < pairs; ++i) {
                const std::uint8_t* p = in + 8 * i;
                sumR[i] += p[pr] + p[4 + pr];
                sumG[i] += p[pg] + p[4 + pg];
                sumB[i] += p[pb] + p[4 + pb];
                count[i] += 2;
            }
        }
        // The last column of an odd width has no neighbour, so it adds one pixel per row to the
        // final block.
        if (width % 2) {
            const std::uint8_t* p = in + 4 * (width - 1);
            sumR[pairs] += p[pr];
            sumG[pairs] += p[pg];
            sumB[pairs] += p[pb];
            count[pairs] += 1;
        }
        // An even row waits for its partner unless it is the last one, when its chroma is written
        // from that row alone.
        if (y % 2 == 0 && y + 1 < height) continue;
        // The mean of 1, 2 or 4 pixels: 16 fraction bits plus 0, 1 or 2.
        std::uint8_t* cbRow = Row(cb, y / 2);
        std::uint8_t* crRow = Row(cr, y / 2);
        for (std::uint64_t i = 0; i < chromaWidth; ++i) {
            // The extra bits do the division by the count: 4 pixels shift by 18, 2 by 17 and 1 by
            // 16.
            int shift = 16 + (count[i] == 4 ? 2 : count[i] == 2 ? 1 : 0);
            // The bias and the half are scaled by the same shift as the sum. Four pixels of blue
            // 255 with bCb = 28784 and bias 128 give (29359680 + 33554432 + 131072) >> 18 = 240.
            std::int32_t offset = (k->cbCrBias << shift) + (1 << (shift - 1));
            std::int32_t u = (k->rCb * sumR[i] + k->gCb * sumG[i] + k->bCb * sumB[i] + offset) >> shift;
            std::int32_t v = (k->rCr * sumR[i] + k->gCr * sumG[i] + k->bCr * sumB[i] + offset) >> shift;
            cbRow[i] = std::uint8_t(std::min(std::max(u, k->cbCrMin), k->cbCrMax));
            crRow[i] = std::uint8_t(std::min(std::max(v, k->cbCrMin), k->cbCrMax));
        }
    }
    return kLImageNoError;
}

void* LImageLookupFunction(const char* name) {
    struct Entry {
        const char* name;
        // The signature is lost in the void pointer, so the caller must cast back to the exact
        // type of the function before calling it.
        void* function;
    };
    static const Entry table[] = {
        {"vImageConvert_420Yp8_Cb8_Cr8ToARGB8888", reinterpret_cast<void*>(&LImageConvert420ToARGB8888)},
        {"vImageConvert_YpCbCrToARGB_GenerateConversion", reinterpret_cast<void*>(&LImageGenerateYpCbCrToARGB)},
        {"vImageConvert_ARGB8888To420Yp8_Cb8_Cr8", reinterpret_cast<void*>(&LImageConvertARGB8888To420)},
        {"vImageConvert_ARGBToYpCbCr_GenerateConversion", reinterpret_cast<void*>(&LImageGenerateARGBToYpCbCr)},
    };
    if (!name) return nullptr;
    // Names are compared whole and with case, so a prefix or a different spelling finds nothing.
    for (const Entry& entry : table)
        if (std::strcmp(entry.name, name) == 0) return entry.function;
    return nullptr;
}
