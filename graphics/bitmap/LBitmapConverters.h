#pragma once
// The converters of LBitmapConverterTable. Each takes (destination, source),
// requires equal sizes and answers whether it converted.

#include <cstdint>

class LBitmap;

using LBitmapConverter = bool (*)(LBitmap& destination, LBitmap& source);

// The 13 x 13 table, row = source format, column = destination format: the
// diagonal copies, packed RGB cells convert row by row, YUV cells have their
// own converters, and an empty cell (null) is reached only through BGRA32 or
// not at all.
LBitmapConverter LGetBitmapConverter(std::uint32_t sourceFormat, std::uint32_t destinationFormat);

// --- Packed RGB (formats 0-6) -----------------------------------------------------
// Converts one row of `width` pixels from format S to format D: one source
// pixel read and one destination pixel written per step. 16-bit channels are
// widened by replicating their top bits; narrowing keeps the top bits.
template <std::uint32_t S, std::uint32_t D>
void LConvertPackedRow(std::uint8_t* destinationRow, const std::uint8_t* sourceRow, std::int64_t width);
using LPackedRowFunction = void (*)(std::uint8_t* destinationRow, const std::uint8_t* sourceRow,
                                    std::int64_t width);
// The driver of every packed cell: sizes and formats checked, the whole
// picture handed to the image library for the five cells it serves, else the
// rows converted pairwise.
bool LConvertPackedBitmap(LBitmap& destination, LBitmap& source, LPackedRowFunction row);

// --- YUV ----------------------------------------------------------------------------
bool LConvertRgbToYuv420(LBitmap& destination, LBitmap& source);
bool LConvertRgbToYuy2(LBitmap& destination, LBitmap& source);
bool LConvertYuy2ToRgb(LBitmap& destination, LBitmap& source);
bool LConvertYuy2ToI420(LBitmap& destination, LBitmap& source);
bool LConvertI420ToYuy2(LBitmap& destination, LBitmap& source);
bool LConvertYuv420ToRgb(LBitmap& destination, LBitmap& source);
bool LConvertI420ToJ420(LBitmap& destination, LBitmap& source);
bool LConvertJ420ToI420(LBitmap& destination, LBitmap& source);
bool LConvertNv12ToI420(LBitmap& destination, LBitmap& source);

// --- Whole-picture paths through the image library ----------------------------------
// I420 or J420 into BGRA32; BGRA32 into I420 or J420 (not for an odd
// destination height). The matrix is BT.601 below 921,600 pixels, BT.709 from
// there on.
bool LConvertYuv420ToBgraWithVImage(LBitmap& destination, LBitmap& source);
bool LConvertBgraToYuv420WithVImage(LBitmap& destination, LBitmap& source);
// Draws a BGRA32 picture centred over a BGRA32 picture at least as large.
bool LBlendCenteredWithVImage(LBitmap& destination, LBitmap& source);
