// LBitmapConverterTable and LBitmap::Convert.
#include <array>

#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LBitmapConverters.h"

LBitmapConverter LGetPackedConverter(std::uint32_t from, std::uint32_t to);

namespace {

// Gives the member function the plain function type that the table cells need.
bool CopySameFormat(LBitmap& destination, LBitmap& source) { return destination.CopyPixels(source); }

using Table = std::array<std::array<LBitmapConverter, kLPixelFormatCount>, kLPixelFormatCount>;

Table BuildTable() {
    using namespace LPixelFormat;
    // The braces set every cell to null, which Convert reads as no direct route.
    Table table{};
    for (std::uint32_t from = 0; from < kLPixelFormatCount; ++from) {
        table[from][from] = &CopySameFormat;
        // The remaining formats keep only their diagonal cell here; their other routes are set one
        // by one below.
        if (from > RGB24) continue;
        for (std::uint32_t to = 0; to <= RGB24; ++to)
            if (to != from) table[from][to] = LGetPackedConverter(from, to);
        table[from][YUY2] = &LConvertRgbToYuy2;
        table[from][I420] = &LConvertRgbToYuv420;
        table[from][J420] = &LConvertRgbToYuv420;
    }
    for (std::uint32_t to = BGRA32; to <= RGB555; ++to) {
        table[YUY2][to] = &LConvertYuy2ToRgb;
        table[I420][to] = &LConvertYuv420ToRgb;
        table[J420][to] = &LConvertYuv420ToRgb;
    }
    table[YUY2][I420] = &LConvertYuy2ToI420;
    table[I420][YUY2] = &LConvertI420ToYuy2;
    table[I420][J420] = &LConvertI420ToJ420;
    table[J420][I420] = &LConvertJ420ToI420;
    // The only way out of NV12. It has no BGRA32 cell, so the hub cannot carry it to other
    // formats.
    table[NV12][I420] = &LConvertNv12ToI420;
    return table;
}

const Table& ConverterTable() {
    // Built once on the first call; the language makes that safe when several threads arrive
    // together.
    static const Table table = BuildTable();
    return table;
}

}  // namespace

LBitmapConverter LGetBitmapConverter(std::uint32_t sourceFormat, std::uint32_t destinationFormat) {
    // Keeps the array index in range, also for the code that means no format.
    if (sourceFormat >= kLPixelFormatCount || destinationFormat >= kLPixelFormatCount) return nullptr;
    return ConverterTable()[sourceFormat][destinationFormat];
}

bool LBitmap::Convert(LBitmap& source) {
    if (!source.data || !source.IsValid()) return false;
    // Passing itself gives a bare header its memory and keeps a block that already fits.
    CreateLike(*this, rowBytes, stride1, stride2);
    if (!data || !IsValid()) return false;
    if (width != source.width || height != source.height) return false;
    if (source.format >= kLPixelFormatCount || format >= kLPixelFormatCount) return false;
    if (LBitmapConverter direct = LGetBitmapConverter(source.format, format)) return direct(*this, source);

    // Through the hub: source to BGRA32, BGRA32 to the destination.
    LBitmapConverter toHub = LGetBitmapConverter(source.format, LPixelFormat::BGRA32);
    // YUY2 to J420 has no cell of its own, for example, so it runs through YUY2 to BGRA32 and
    // BGRA32 to J420.
    LBitmapConverter fromHub = LGetBitmapConverter(LPixelFormat::BGRA32, format);
    if (!toHub || !fromHub) return false;
    LBitmap hub(LPixelFormat::BGRA32, source.width, source.height);
    // Allocates directly, which avoids the magenta fill of first use.
    hub.CreateLike(hub, 0, 0, 0);
    if (!hub.data || !toHub(hub, source)) return false;
    return fromHub(*this, hub);
}
