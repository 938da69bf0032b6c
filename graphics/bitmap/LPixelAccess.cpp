/*
 * Two tables indexed by format code turn a run-time format into a plain function pointer, so a
 * caller looks the format up once and then calls the pointer for each pixel. Pixels pass between
 * formats as one 32-bit colour word, and the small channel helpers take that word apart for the
 * writers. The functions keep no state and check no bounds: the caller must pass a pointer to a
 * whole pixel of the format it asked for.
 */
#include "graphics/bitmap/LPixelAccess.h"

#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LPackedPixelBits.h"

namespace {

constexpr std::uint32_t kMagenta = LBgraColor(255, 0, 255, 255);

// Adding 15, half the divisor, rounds to nearest: 3 gives 780 / 31 = 25, where the bit replication
// of LWiden5 gives 24. Shifting the result right by 3 still returns the original 5 bits.
std::uint8_t Expand5(unsigned v) { return std::uint8_t((v * 255 + 15) / 31); }
// Likewise with half of 63: 11 gives 2836 / 63 = 45, where LWiden6 gives 44.
std::uint8_t Expand6(unsigned v) { return std::uint8_t((v * 255 + 31) / 63); }
std::uint8_t B(std::uint32_t c) { return std::uint8_t(c); }
std::uint8_t G(std::uint32_t c) { return std::uint8_t(c >> 8); }
std::uint8_t R(std::uint32_t c) { return std::uint8_t(c >> 16); }
std::uint8_t A(std::uint32_t c) { return std::uint8_t(c >> 24); }

std::uint32_t ReadBgra32(const std::uint8_t* p) { return LBgraColor(p[0], p[1], p[2], p[3]); }
std::uint32_t ReadBgr24(const std::uint8_t* p) { return LBgraColor(p[0], p[1], p[2], 255); }
std::uint32_t ReadRgb565(const std::uint8_t* p) {
    unsigned w = LReadPixelWord(p);
    return LBgraColor(Expand5(w & 31), Expand6((w >> 5) & 63), Expand5(w >> 11), 255);
}
std::uint32_t ReadArgb1555(const std::uint8_t* p) {
    unsigned w = LReadPixelWord(p);
    return LBgraColor(Expand5(w & 31), Expand5((w >> 5) & 31), Expand5((w >> 10) & 31), (w & 0x8000) ? 255 : 0);
}
// Bit 15 carries no alpha here, so the alpha byte that ReadArgb1555 derived from it is forced to
// 255.
std::uint32_t ReadRgb555(const std::uint8_t* p) { return ReadArgb1555(p) | 0xFF000000u; }
std::uint32_t ReadRgba32(const std::uint8_t* p) { return LBgraColor(p[2], p[1], p[0], p[3]); }
std::uint32_t ReadRgb24(const std::uint8_t* p) { return LBgraColor(p[2], p[1], p[0], 255); }
std::uint32_t ReadMagenta(const std::uint8_t*) { return kMagenta; }
// The upper three bytes stay 0, so the colour has alpha 0: byte 0x40 reads as 0x00000040.
std::uint32_t ReadBits8(const std::uint8_t* p) { return p[0]; }

void WriteBgra32(std::uint8_t* p, std::uint32_t c) {
    p[0] = B(c);
    p[1] = G(c);
    p[2] = R(c);
    p[3] = A(c);
}
void WriteBgr24(std::uint8_t* p, std::uint32_t c) {
    p[0] = B(c);
    p[1] = G(c);
    p[2] = R(c);
}
void WriteRgb565(std::uint8_t* p, std::uint32_t c) {
    LWritePixelWord(p, unsigned(B(c) >> 3) | unsigned(G(c) >> 2) << 5 | unsigned(R(c) >> 3) << 11);
}
// Colour bits are truncated, and alpha becomes a flag with its threshold at 128.
void WriteArgb1555(std::uint8_t* p, std::uint32_t c) {
    LWritePixelWord(p, unsigned(B(c) >> 3) | unsigned(G(c) >> 3) << 5 | unsigned(R(c) >> 3) << 10 |
                   (A(c) >= 128 ? 0x8000u : 0u));
}
void WriteRgba32(std::uint8_t* p, std::uint32_t c) {
    p[0] = R(c);
    p[1] = G(c);
    p[2] = B(c);
    p[3] = A(c);
}
void WriteRgb24(std::uint8_t* p, std::uint32_t c) {
    p[0] = R(c);
    p[1] = G(c);
    p[2] = B(c);
}
void WriteNothing(std::uint8_t*, std::uint32_t) {}
void WriteBits8(std::uint8_t* p, std::uint32_t c) { p[0] = B(c); }

}  // namespace

LPixelReader LGetPixelReader(std::uint32_t format) {
    // The order must follow the LPixelFormat codes 0-12, because the code is the index.
    static constexpr LPixelReader readers[] = {ReadBgra32,  ReadBgr24,   ReadRgb565,  ReadArgb1555, ReadRgb555,
                                               ReadRgba32,  ReadRgb24,   ReadMagenta, ReadMagenta,  ReadMagenta,
                                               ReadMagenta, ReadMagenta, ReadBits8};
    return format < 13 ? readers[format] : ReadMagenta;
}

// The answer is a callable function for any code, so callers need no null test. As RGB555 shares
// the ARGB1555 writer, bit 15 of the pixel is set from the colour's alpha here.
LPixelWriter LGetPixelWriter(std::uint32_t format) {
    // RGB555 is written as ARGB1555.
    static constexpr LPixelWriter writers[] = {WriteBgra32,  WriteBgr24,   WriteRgb565,  WriteArgb1555, WriteArgb1555,
                                               WriteRgba32,  WriteRgb24,   WriteNothing, WriteNothing,  WriteNothing,
                                               WriteNothing, WriteNothing, WriteBits8};
    return format < 13 ? writers[format] : WriteNothing;
}
