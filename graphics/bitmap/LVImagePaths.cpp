// The whole-picture conversions between BGRA32 and I420 / J420, and the
// centred blend they use when the two pictures differ in size. They run only
// when the luma and chroma functions are found by name (system version 10.10
// or later); every failure leaves the work to the row converters.
#include <atomic>
#include <cstring>

#include "foundation/system/LSystemVersion.h"
#include "graphics/bitmap/LBitmap.h"
#include "graphics/bitmap/LBitmapConverters.h"
#include "graphics/bitmap/LImageBufferOps.h"

namespace {

using GenerateToArgb = long (*)(const LYpCbCrToARGBMatrix*, const LYpCbCrPixelRange*, LYpCbCrToARGBConversion*,
                                std::uint32_t, std::uint32_t, std::uint32_t);
using GenerateToYpCbCr = long (*)(const LARGBToYpCbCrMatrix*, const LYpCbCrPixelRange*, LARGBToYpCbCrConversion*,
                                  std::uint32_t, std::uint32_t, std::uint32_t);
using ConvertToArgb = long (*)(const LImageBuffer*, const LImageBuffer*, const LImageBuffer*, const LImageBuffer*,
                               const LYpCbCrToARGBConversion*, const std::uint8_t*, std::uint8_t, std::uint32_t);
using ConvertToYpCbCr = long (*)(const LImageBuffer*, const LImageBuffer*, const LImageBuffer*, const LImageBuffer*,
                                 const LARGBToYpCbCrConversion*, const std::uint8_t*, std::uint32_t);

// The four functions, null until found; an address once found stays.
struct YpCbCrFunctions {
    // Held as untyped addresses because the lookup is by name; each use casts back to the matching
    // function type above, and a wrong pairing would not be caught by the compiler.
    std::atomic<void*> toArgb{nullptr};
    std::atomic<void*> generateToArgb{nullptr};
    std::atomic<void*> toYpCbCr{nullptr};
    std::atomic<void*> generateToYpCbCr{nullptr};
};
// One set for the whole process, shared by both conversion directions.
YpCbCrFunctions gFunctions;

// The minor number matters only under major 10: 10.9 fails, 10.10 passes, and 11.0 passes although
// its minor is 0.
bool SystemHasYpCbCr() {
    int major = 0, minor = 0;
    GetSystemVersion(&major, &minor, nullptr);
    return major > 10 || (major == 10 && minor >= 10);
}

// Pixel ranges {Y bias, CbCr bias, Y range maximum, CbCr range maximum,
// Y maximum, Y minimum, CbCr maximum, CbCr minimum}. Full range lets Y reach
// 0, so full-range black stays 0 as in the row converters.
constexpr LYpCbCrPixelRange kFullRange = {0, 128, 255, 255, 255, 0, 255, 0};
// Luma has its black at 16 and its white at 235, and chroma is centred on 128. The last four
// values are the clamping limits, which here let luma use 0-255 and chroma 1-255.
constexpr LYpCbCrPixelRange kVideoRange = {16, 128, 235, 240, 255, 0, 255, 1};

// The factors are those of Y, Cr to red, Cr to green, Cb to green and Cb to blue, in that order.
constexpr LYpCbCrToARGBMatrix kToArgb601 = {1.0f, 1.402f, -0.7141363f, -0.3441363f, 1.772f};
constexpr LYpCbCrToARGBMatrix kToArgb709 = {1.0f, 1.5748f, -0.46812427f, -0.18732427f, 1.8556f};
// The three luma weights add up to 1 and each chroma row adds up to 0, so grey gives neutral
// chroma. The single 0.5 serves both blue in Cb and red in Cr, which is why there are eight
// numbers and not nine.
constexpr LARGBToYpCbCrMatrix kToYpCbCr601 = {0.299f,       0.587f, 0.114f,      -0.16873589f,
                                             -0.33126411f, 0.5f,   -0.41868758f, -0.08131241f};
constexpr LARGBToYpCbCrMatrix kToYpCbCr709 = {0.2126f,      0.7152f, 0.0722f,     -0.11457211f,
                                             -0.38542789f, 0.5f,    -0.45415291f, -0.04584709f};

// Pictures of 1280 x 720 pixels and more are converted with the BT.709
// matrices, smaller ones with BT.601.
constexpr std::int64_t kHighDefinitionPixels = 921600;
// Widening before the multiplication keeps the product from overflowing 32 bits. The pixel count
// decides, not the sides: 1920 x 400 is 768000 pixels and so takes BT.601.
bool UsesBt709(const LBitmap& bitmap) { return std::int64_t(bitmap.width) * bitmap.height >= kHighDefinitionPixels; }

// Reverses the four bytes, turning B, G, R, A into A, R, G, B. Reversing twice restores the order,
// so one map serves both directions.
constexpr std::uint8_t kBgraAsArgb[4] = {3, 2, 1, 0};

LImageBuffer Plane(std::uint8_t* data, std::int64_t width, std::int64_t height, std::uint64_t rowBytes) {
    LImageBuffer buffer;
    buffer.data = data;
    buffer.width = std::uint64_t(width);
    buffer.height = std::uint64_t(height);
    buffer.rowBytes = rowBytes;
    return buffer;
}

// Fills the descriptors in the order Y, Cb, Cr. The chroma planes have their own size and their
// own strides, and one absent plane makes the whole call fail before a descriptor is written.
bool PlanarBuffers(LBitmap& bitmap, LImageBuffer planes[3]) {
    std::uint8_t* y = bitmap.GetFirstPlane();
    std::uint8_t* cb = bitmap.GetSecondPlane();
    std::uint8_t* cr = bitmap.GetThirdPlane();
    if (!y || !cb || !cr) return false;
    planes[0] = Plane(y, bitmap.width, bitmap.height, bitmap.rowBytes);
    planes[1] = Plane(cb, bitmap.ChromaWidth(), bitmap.ChromaRows(), bitmap.stride1);
    planes[2] = Plane(cr, bitmap.ChromaWidth(), bitmap.ChromaRows(), bitmap.stride2);
    return true;
}

// On false the buffer is left untouched, so callers must not use it.
bool PictureBuffer(LBitmap& bitmap, LImageBuffer* buffer) {
    std::uint8_t* pixels = bitmap.GetFirstPlane();
    if (!pixels) return false;
    *buffer = Plane(pixels, bitmap.width, bitmap.height, bitmap.rowBytes);
    return true;
}

// A BGRA32 bitmap of the given size with default strides and new memory.
bool MakeBgra(LBitmap& bitmap, std::int32_t width, std::int32_t height) {
    // This object only carries the format and size to copy. Success is judged afterwards from the
    // state of the new bitmap.
    LBitmap like(LPixelFormat::BGRA32, width, height);
    bitmap.CreateLike(like, 0, 0, 0);
    return bitmap.data && bitmap.IsValid() && bitmap.GetFirstPlane();
}

}  // namespace

void LBitmap::LoadYpCbCrFunctions() {
    if (!SystemHasYpCbCr()) return;
    // A filled slot is not looked up again, while a name that was not found leaves null and is
    // tried again on the next call. Two threads may both look up one name; each stores the address
    // found for that same name.
    auto find = [](std::atomic<void*>& slot, const char* name) {
        if (!slot.load()) slot.store(LImageLookupFunction(name));
    };
    find(gFunctions.toArgb, "vImageConvert_420Yp8_Cb8_Cr8ToARGB8888");
    find(gFunctions.generateToArgb, "vImageConvert_YpCbCrToARGB_GenerateConversion");
    find(gFunctions.toYpCbCr, "vImageConvert_ARGB8888To420Yp8_Cb8_Cr8");
    find(gFunctions.generateToYpCbCr, "vImageConvert_ARGBToYpCbCr_GenerateConversion");
}

bool LBitmap::HasYpCbCrFunctions() {
    // All four are required even though one direction uses just two of them, so both directions
    // are available or neither is.
    return SystemHasYpCbCr() && gFunctions.toArgb.load() && gFunctions.generateToArgb.load() &&
           gFunctions.toYpCbCr.load() && gFunctions.generateToYpCbCr.load();
}

bool LConvertYuv420ToBgraWithVImage(LBitmap& destination, LBitmap& source) {
    if (!SystemHasYpCbCr() || !LPixelFormatIsPlanar(source.format) || destination.format != LPixelFormat::BGRA32)
        return false;
    LImageBuffer planes[3];
    if (!PlanarBuffers(source, planes)) return false;
    LBitmap temporary;
    bool sameSize = destination.width == source.width && destination.height == source.height;
    // With equal sizes the pixels go straight into the destination. Otherwise they are converted
    // at the source's size first and then blended into the middle of the destination.
    LBitmap& target = sameSize ? destination : temporary;
    if (!sameSize && !MakeBgra(temporary, source.width, source.height)) return false;
    LImageBuffer out;
    if (!PictureBuffer(target, &out)) return false;

    const LYpCbCrPixelRange& range = source.format == LPixelFormat::J420 ? kFullRange : kVideoRange;
    // The load must come before the test, or the first conversion in the process would find the
    // slots still null.
    LBitmap::LoadYpCbCrFunctions();
    if (!LBitmap::HasYpCbCrFunctions()) return false;
    auto generate = reinterpret_cast<GenerateToArgb>(gFunctions.generateToArgb.load());
    auto convert = reinterpret_cast<ConvertToArgb>(gFunctions.toArgb.load());
    LYpCbCrToARGBConversion conversion;
    // The conversion data is built on each call, as matrix and range depend on the picture's size
    // and format.
    if (generate(UsesBt709(source) ? &kToArgb709 : &kToArgb601, &range, &conversion, kLImage420Yp8Cb8Cr8,
                 kLImageARGB8888, 0) != kLImageNoError)
        return false;
    // The functions work in A, R, G, B order; the map makes them store B, G, R, A, with 255 as the
    // alpha.
    if (convert(&planes[0], &planes[1], &planes[2], &out, &conversion, kBgraAsArgb, 255, 0) != kLImageNoError)
        return false;
    // The area around a smaller picture keeps what the destination already held. A destination
    // narrower or lower than the source makes the blend answer false.
    return sameSize || LBlendCenteredWithVImage(destination, temporary);
}

bool LConvertBgraToYuv420WithVImage(LBitmap& destination, LBitmap& source) {
    // An odd destination height is refused here, before any memory is made; LConvertRgbToYuv420
    // then uses its integer rows, which handle a last single row.
    if (!SystemHasYpCbCr() || source.format != LPixelFormat::BGRA32 || !LPixelFormatIsPlanar(destination.format) ||
        destination.height % 2 != 0)
        return false;
    LBitmap temporary;
    bool sameSize = destination.width == source.width && destination.height == source.height;
    // Refers to one of two bitmaps that live to the end of the function, so the temporary's pixels
    // are still there for the conversion below.
    LBitmap& picture = sameSize ? source : temporary;
    if (!sameSize) {
        // The source centred on opaque black of the destination's size.
        LImageBuffer background;
        static constexpr std::uint8_t opaqueBlack[4] = {0, 0, 0, 255};
        // The fill must precede the blend, because the blend combines the source with what is
        // already in the temporary; new memory has to hold a defined background first.
        if (!MakeBgra(temporary, destination.width, destination.height) || !PictureBuffer(temporary, &background) ||
            LImageBufferFill(&background, opaqueBlack) != kLImageNoError ||
            !LBlendCenteredWithVImage(temporary, source))
            return false;
    }
    LImageBuffer in;
    LImageBuffer planes[3];
    if (!PictureBuffer(picture, &in) || !PlanarBuffers(destination, planes)) return false;

    const LYpCbCrPixelRange& range = destination.format == LPixelFormat::J420 ? kFullRange : kVideoRange;
    LBitmap::LoadYpCbCrFunctions();
    if (!LBitmap::HasYpCbCrFunctions()) return false;
    auto generate = reinterpret_cast<GenerateToYpCbCr>(gFunctions.generateToYpCbCr.load());
    auto convert = reinterpret_cast<ConvertToYpCbCr>(gFunctions.toYpCbCr.load());
    LARGBToYpCbCrConversion conversion;
    // The destination's size picks the matrix, since the picture being converted has that size
    // even when the source is smaller.
    if (generate(UsesBt709(destination) ? &kToYpCbCr709 : &kToYpCbCr601, &range, &conversion, kLImageARGB8888,
                 kLImage420Yp8Cb8Cr8, 0) != kLImageNoError)
        return false;
    return convert(&in, &planes[0], &planes[1], &planes[2], &conversion, kBgraAsArgb, 0) == kLImageNoError;
}

bool LBlendCenteredWithVImage(LBitmap& destination, LBitmap& source) {
    // The source must fit inside the destination on both axes; nothing is cropped.
    if (!destination.IsValid() || !source.IsValid() || destination.format != LPixelFormat::BGRA32 ||
        source.format != LPixelFormat::BGRA32 || destination.width < source.width ||
        destination.height < source.height)
        return false;
    LImageBuffer bottom, top;
    if (!PictureBuffer(destination, &bottom) || !PictureBuffer(source, &top)) return false;
    // Half the spare room on each axis: a 320-wide source in a 640-wide destination starts at 160.
    // An odd remainder is rounded down.
    std::int64_t x = (std::int64_t(destination.width) - source.width) / 2;
    std::int64_t y = (std::int64_t(destination.height) - source.height) / 2;

    // The blend expects alpha in the first byte, so the destination is reversed in place. From
    // here on there must be no early return: the bytes have to be turned back at the end, whatever
    // fails between.
    if (LImagePermuteChannels(&bottom, &bottom, kBgraAsArgb) != kLImageNoError) return false;
    // The moved source in a buffer of its own, in A, R, G, B order. Pictures
    // of different sizes always go through a buffer of the destination's size
    // (also when the offsets round to 0), so the blend never reads past the
    // smaller picture.
    LBitmap moved;
    bool shifted = destination.width != source.width || destination.height != source.height;
    LImageBuffer layer;
    bool ready = shifted ? MakeBgra(moved, destination.width, destination.height)
                         : MakeBgra(moved, source.width, source.height);
    ready = ready && PictureBuffer(moved, &layer);
    if (ready && shifted) {
        // A unit matrix with just the translation set, so the picture is moved but not scaled or
        // turned. The warp can run in B, G, R, A order, since it treats the four channels alike;
        // the reversal follows.
        LImageAffineTransform translation = {1, 0, 0, 1, float(x), float(y)};
        ready = LImageAffineWarp(&top, &layer, &translation) == kLImageNoError &&
                LImagePermuteChannels(&layer, &layer, kBgraAsArgb) == kLImageNoError;
    } else if (ready) {
        // With equal sizes there is nothing to move; reversing into the layer leaves the source
        // bitmap unchanged.
        ready = LImagePermuteChannels(&top, &layer, kBgraAsArgb) == kLImageNoError;
    }
    bool blended = ready && LImageAlphaBlend(&layer, &bottom, &bottom) == kLImageNoError;
    // Runs after success and failure alike and restores B, G, R, A order. Its own result does not
    // enter the answer.
    LImagePermuteChannels(&bottom, &bottom, kBgraAsArgb);
    return blended;
}
