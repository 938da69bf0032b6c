#pragma once
// Per-pixel readers and writers of the bitmap formats. A reader answers the
// pixel as a BGRA32 word (LBgraColor); a writer stores one. 16-bit channels
// are expanded with exact rounding (v x 255 / 31 and v x 255 / 63). The YUV
// formats and Bits4 read as opaque magenta and are not written; Bits8 reads
// its byte as blue and writes the blue byte.

#include <cstdint>

using LPixelReader = std::uint32_t (*)(const std::uint8_t* pixel);
using LPixelWriter = void (*)(std::uint8_t* pixel, std::uint32_t colour);

// The reader and writer of a format (codes above 12 get the magenta reader
// and the writer that writes nothing).
LPixelReader LGetPixelReader(std::uint32_t format);
LPixelWriter LGetPixelWriter(std::uint32_t format);
