#pragma once
// The bits of the 16-bit packed pixel formats (RGB565, ARGB1555, RGB555):
// a pixel is one little-endian word, and a 5- or 6-bit channel is widened to
// eight bits by replicating its top bits.

#include <cstdint>

inline unsigned LReadPixelWord(const std::uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
inline void LWritePixelWord(std::uint8_t* p, unsigned w) {
    p[0] = std::uint8_t(w);
    p[1] = std::uint8_t(w >> 8);
}

constexpr unsigned LWiden5(unsigned v) { return (v << 3) | (v >> 2); }
constexpr unsigned LWiden6(unsigned v) { return (v << 2) | (v >> 4); }
