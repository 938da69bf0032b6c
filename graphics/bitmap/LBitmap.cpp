/*
 * Keeps a raster as a small header plus one owned block of pixel memory, and works out from
 * format, size and strides how many bytes the planes take and where each one starts. Row ranges,
 * copies and clears all get their addresses from that one calculation, so a layout that does not
 * fit its block yields null instead of an address. A header can exist without memory: the plane
 * getters allocate it on first use and reset the strides as they do. Creating or attaching memory
 * reports failure by leaving the bitmap empty, so callers look at data and IsValid afterwards.
 */
#include "graphics/bitmap/LBitmap.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory/LMemory.h"
#include "foundation/threads/LWaitHandler.h"
#include "graphics/bitmap/LBitmapMath.h"

// --- LBitmapData ---------------------------------------------------------------

LBitmapData::LBitmapData(std::uint64_t size) : capacity(size) {
    // The upper bound keeps size + 64 from wrapping round to a tiny request. On every early return
    // capacity still holds the requested size, so a null data is the sign of failure, not
    // capacity.
    if (size == 0 || size > UINT64_MAX - 64) return;
    allocation = LNewArrayChecked(size + 64);
    if (!allocation) return;
    auto address = reinterpret_cast<std::uintptr_t>(allocation);
    // Moves up to the next multiple of 64: an address with remainder 16 advances 48 bytes, one
    // with remainder 0 stays. The shift is at most 63, so the 64 extra bytes always leave size
    // usable bytes behind data.
    data = allocation + ((64 - address % 64) % 64);
}

// Frees allocation and not data, because data may point up to 63 bytes into the array.
LBitmapData::~LBitmapData() { delete[] allocation; }

// The lower bound stops a small picture from holding on to a large block: a capacity of 1000
// accepts sizes from 500 to 1000.
bool LBitmapData::CanReuse(std::int32_t blockKind, std::uint64_t size) const {
    return blockKind == kAllocated && capacity >= size && capacity / 2 <= size;
}

// --- Header and geometry -------------------------------------------------------

LBitmap::LBitmap(std::uint32_t pixelFormat, std::int32_t w, std::int32_t h) {
    format = pixelFormat;
    width = w;
    height = h;
    ResetStrides();
}

LBitmap::~LBitmap() { delete data; }

// The common failure state: with no pixel format set, IsValid answers false and the plane getters
// allocate nothing. headerValue1 and headerValue2 keep their values.
void LBitmap::MakeEmpty() {
    format = kLNoPixelFormat;
    width = height = 0;
    headerValue3 = 0;
    rowBytes = stride1 = stride2 = 0;
    chromaWidth1 = chromaWidth2 = chromaRows1 = chromaRows2 = 0;
    storage = 0;
    delete data;
    data = nullptr;
}

// Leaves out strides, storage and data, since these describe the memory and not the picture.
// Callers set them separately, or the old strides would stay paired with the new size.
void LBitmap::CopyHeaderFrom(const LBitmap& like) {
    format = like.format;
    width = like.width;
    height = like.height;
    headerValue1 = like.headerValue1;
    headerValue2 = like.headerValue2;
    headerValue3 = like.headerValue3;
    chromaWidth1 = like.chromaWidth1;
    chromaWidth2 = like.chromaWidth2;
    chromaRows1 = like.chromaRows1;
    chromaRows2 = like.chromaRows2;
}

bool LBitmap::IsValid() const {
    if (format == kLNoPixelFormat || width < 1 || height < 1) return false;
    return !LPixelFormatIsPlanar(format) || (stride1 != 0 && stride2 != 0);
}

std::uint64_t LBitmap::GetDefaultRowBytes() const {
    if (width <= 0) return 0;
    if (LPixelFormatIsPlanar(format)) return std::uint64_t(width);
    std::uint64_t bits = std::uint64_t(LPixelFormatBits(format)) * std::uint64_t(width);
    // Whole bytes are rounded up to a multiple of 4: 5 pixels of 24 bits are 15 bytes and give a
    // row of 16.
    return (bits / 8 + 3) & ~std::uint64_t(3);
}

// Odd sizes round up so that the last column and row still have chroma: 5 x 3 gives chroma planes
// of 3 x 2. The sum is made in 64 bits because width + 1 would overflow at the largest 32-bit
// width.
void LBitmap::SetPlaneLayout(std::uint64_t r0, std::uint64_t s1, std::uint64_t s2) {
    bool planar = LPixelFormatIsPlanar(format);
    if (planar && width != 0 && height != 0) {
        chromaWidth1 = chromaWidth2 = std::int32_t((std::int64_t(width) + 1) / 2);
        chromaRows1 = chromaRows2 = std::int32_t((std::int64_t(height) + 1) / 2);
        rowBytes = r0 ? r0 : std::uint64_t(width < 0 ? 0 : width);
        stride1 = s1 ? s1 : std::uint64_t(chromaWidth1 < 0 ? 0 : chromaWidth1);
        stride2 = s2 ? s2 : std::uint64_t(chromaWidth2 < 0 ? 0 : chromaWidth2);
        return;
    }
    if (planar) rowBytes = 0;
    // For a format that is not planar rowBytes is left alone, so the caller has to set it.
    stride1 = stride2 = 0;
    chromaWidth1 = chromaWidth2 = chromaRows1 = chromaRows2 = 0;
}

void LBitmap::ResetStrides() {
    if (LPixelFormatIsPlanar(format)) {
        SetPlaneLayout(0, 0, 0);
        return;
    }
    stride1 = stride2 = 0;
    chromaWidth1 = chromaWidth2 = chromaRows1 = chromaRows2 = 0;
    rowBytes = GetDefaultRowBytes();
}

std::int64_t LBitmap::ChromaRows() const {
    if (chromaRows1 > 0) return chromaRows1;
    return height > 0 ? (std::int64_t(height) + 1) / 2 : 0;
}

// For I420 at 5 x 3 this is 15 luma bytes plus 2 x 3 x 2 chroma bytes, 27 in all. It ignores the
// present strides, so it matches GetDataSize only after ResetStrides.
std::uint64_t LBitmap::GetDefaultDataSize() const {
    std::uint64_t rows = height > 0 ? std::uint64_t(height) : 0;
    std::uint64_t size = LMulSat(GetDefaultRowBytes(), rows);
    if (LPixelFormatIsPlanar(format)) {
        std::uint64_t chroma = LMulSat(LMulSat(2, std::uint64_t(ChromaWidth() < 0 ? 0 : ChromaWidth())),
                                       std::uint64_t(ChromaRows()));
        size = LAddSat(size, chroma);
    }
    return size;
}

std::uint64_t LBitmap::GetDataSize() const {
    std::uint64_t rows = height > 0 ? std::uint64_t(height) : 0;
    // The pair plane of NV12 starts after an even number of luma rows. With height 5 and both
    // strides 8, that is 6 x 8 luma bytes plus 3 x 8 pair bytes, 72 in all. PlaneAddresses rounds
    // the same way, and the two must stay in step.
    if (format == LPixelFormat::NV12) rows += rows & 1;
    std::uint64_t chromaRows = std::uint64_t(ChromaRows());
    std::uint64_t size = LMulSat(rowBytes, rows);
    size = LAddSat(size, LMulSat(chromaRows, stride1));
    return LAddSat(size, LMulSat(chromaRows, stride2));
}

void LBitmap::SetStrides(std::uint64_t r0, std::uint64_t s1, std::uint64_t s2) {
    if (LPixelFormatIsPlanar(format)) {
        SetPlaneLayout(r0, s1, s2);
        return;
    }
    rowBytes = r0;
    chromaWidth1 = chromaWidth2 = chromaRows1 = chromaRows2 = 0;
    // NV12 keeps the stride of its Cb, Cr pair rows: its supplier sets it.
    stride1 = format == LPixelFormat::NV12 ? s1 : 0;
    stride2 = 0;
}

// Guards the converters and fills, which write whole rows whatever the stride says. YUY2 stores
// two pixels in 4 bytes, so a width of 5 counts as 3 pairs and needs 12 bytes.
bool LBitmap::StridesCoverRows() const {
    if (width < 1 || height < 1) return false;
    std::uint64_t w = std::uint64_t(width);
    std::uint64_t pairs = (w + 1) / 2;
    switch (format) {
        case LPixelFormat::Bits4:
            return true;  // never converted; copies take the shorter row
        case LPixelFormat::YUY2:
            return rowBytes >= 4 * pairs;
        case LPixelFormat::I420:
        case LPixelFormat::J420:
            // An attached header can bring its own chromaRows1, and that value sizes the chroma
            // planes. Too small a count would make them shorter than the picture needs.
            return rowBytes >= w && stride1 >= pairs && stride2 >= pairs &&
                   (chromaRows1 <= 0 || std::uint64_t(chromaRows1) >= (std::uint64_t(height) + 1) / 2);
        case LPixelFormat::NV12:
            return rowBytes >= w && stride1 >= 2 * pairs;
        default:
            return format < kLPixelFormatCount && rowBytes >= w * std::uint64_t(LPixelFormatStep(format));
    }
}

bool LBitmap::PlaneAddresses(std::uint8_t* planes[3]) {
    planes[0] = planes[1] = planes[2] = nullptr;
    if (!data || !data->data || !IsValid() || !StridesCoverRows()) return false;
    if (storage == 1) {
        // Here the block holds three pointers and no pixels, so only the room for the table can be
        // checked. The sizes of the planes it points to are not known here.
        if (data->capacity < sizeof(std::uint8_t*) * 3) return false;
        std::memcpy(planes, data->data, sizeof(std::uint8_t*) * 3);
        return planes[0] != nullptr;
    }
    std::uint64_t size = GetDataSize();
    // Must come before the addresses are formed, since the sums below rely on the whole layout
    // lying inside the block.
    if (size > data->capacity) return false;
    std::uint64_t rows = std::uint64_t(height);
    if (format == LPixelFormat::NV12) rows += rows & 1;
    planes[0] = data->data;
    planes[1] = planes[0] + rowBytes * rows;
    // I420 at 5 x 3 with default strides puts plane 1 at byte 15 and plane 2 at 15 + 2 x 3 = 21.
    // For NV12 this entry marks no plane, and GetThirdPlane never hands it out.
    planes[2] = planes[0] + rowBytes * std::uint64_t(height) + std::uint64_t(ChromaRows()) * stride1;
    return true;
}

std::uint8_t* LBitmap::GetFirstPlane() {
    EnsureAllocated();
    std::uint8_t* planes[3];
    return PlaneAddresses(planes) ? planes[0] : nullptr;
}

std::uint8_t* LBitmap::GetSecondPlane() {
    EnsureAllocated();
    std::uint8_t* planes[3];
    bool hasPlane = LPixelFormatIsPlanar(format) || format == LPixelFormat::NV12;
    return hasPlane && PlaneAddresses(planes) ? planes[1] : nullptr;
}

std::uint8_t* LBitmap::GetThirdPlane() {
    EnsureAllocated();
    std::uint8_t* planes[3];
    return LPixelFormatIsPlanar(format) && PlaneAddresses(planes) ? planes[2] : nullptr;
}

std::uint8_t* LBitmap::GetLastRow() {
    std::uint8_t* plane = GetFirstPlane();
    if (!plane || height < 1) return nullptr;
    return plane + std::uint64_t(height - 1) * rowBytes;
}

std::uint8_t* LBitmap::GetSecondPlaneLastRow() {
    std::uint8_t* plane = GetSecondPlane();
    if (!plane || ChromaRows() < 1) return nullptr;
    return plane + std::uint64_t(ChromaRows() - 1) * stride1;
}

std::uint8_t* LBitmap::GetThirdPlaneLastRow() {
    std::uint8_t* plane = GetThirdPlane();
    if (!plane || ChromaRows() < 1) return nullptr;
    return plane + std::uint64_t(ChromaRows() - 1) * stride2;
}

LBitmapRowRange LBitmap::PlaneRows(int plane, std::uint64_t offset) {
    LBitmapRowRange range;
    // A bitmap without a block gives an empty range and is not allocated here. A placeholder block
    // passes this test and gets its memory from the plane getter below.
    if (!data || !IsValid() || rowBytes == 0) return range;
    std::uint8_t* first = nullptr;
    std::uint8_t* last = nullptr;
    std::uint64_t stride = 0;
    if (plane == 0) {
        first = GetFirstPlane();
        last = GetLastRow();
        // Read only after the getter has run, because replacing a placeholder resets the strides.
        stride = rowBytes;
    } else if (plane == 1) {
        first = GetSecondPlane();
        last = GetSecondPlaneLastRow();
        stride = stride1;
    } else {
        first = GetThirdPlane();
        last = GetThirdPlaneLastRow();
        stride = stride2;
    }
    if (!first || !last || stride == 0) return range;
    range.first = first + offset;
    range.last = last + offset;
    range.current = range.first;
    range.stride = stride;
    return range;
}

// --- Memory ------------------------------------------------------------------

bool LBitmap::CanKeepStorage(const LBitmap& like, std::uint64_t r0, std::uint64_t s1, std::uint64_t s2) const {
    if (!data || !IsValid()) return false;
    bool likePlanar = LPixelFormatIsPlanar(like.format);
    if ((!likePlanar && storage == 1) || storage != like.storage) return false;
    std::uint64_t present = LMulSat(rowBytes, std::uint64_t(height));
    std::uint64_t needed = LMulSat(r0, std::uint64_t(like.height > 0 ? like.height : 0));
    if (present == UINT64_MAX || needed == UINT64_MAX) return false;
    // Keeps plane 0 only when it is large enough and not more than about twice what is needed:
    // 1000 bytes present serve a need of 500 to 1000.
    if (present < needed || needed < present / 2) return false;
    std::uint64_t rowsHere = std::uint64_t(ChromaRows());
    std::uint64_t rowsLike = std::uint64_t(like.ChromaRows());
    // Planes that follow one another in one block can share their chroma room, so the sum decides.
    // Planes lying elsewhere cannot, so each is compared by itself.
    if (storage == 0)
        return LAddSat(LMulSat(rowsHere, stride1), LMulSat(rowsHere, stride2)) >=
               LAddSat(LMulSat(rowsLike, s1), LMulSat(rowsLike, s2));
    return LMulSat(rowsHere, stride1) >= LMulSat(rowsLike, s1) && LMulSat(rowsHere, stride2) >= LMulSat(rowsLike, s2);
}

// `like` may be this very bitmap, which is how a bare header is given memory. The strides are
// therefore settled by value before any field is changed. A new block gets no fill here.
void LBitmap::CreateLike(const LBitmap& like, std::uint64_t r0, std::uint64_t s1, std::uint64_t s2) {
    if (!like.IsValid()) {
        MakeEmpty();
        return;
    }
    if (!r0) r0 = like.rowBytes ? like.rowBytes : like.GetDefaultRowBytes();
    if (LPixelFormatIsPlanar(like.format)) {
        std::uint64_t chromaWidth = std::uint64_t(like.ChromaWidth());
        if (!s1) s1 = like.stride1 ? like.stride1 : chromaWidth;
        if (!s2) s2 = like.stride2 ? like.stride2 : chromaWidth;
    } else if (like.format == LPixelFormat::NV12) {
        if (!s1) s1 = like.stride1;
    }
    // Has to be asked before the header is copied, as it compares this bitmap's old layout with
    // the new one.
    bool keep = CanKeepStorage(like, r0, s1, s2);
    std::int32_t previousStorage = storage;
    CopyHeaderFrom(like);
    SetStrides(r0, s1, s2);
    if (!StridesCoverRows()) {
        MakeEmpty();
        return;
    }
    if (keep) {
        storage = previousStorage;
        // Kept memory must still hold every plane of the new layout.
        if (storage == 1 || GetDataSize() <= data->capacity) return;
    }
    delete data;
    data = nullptr;
    std::uint64_t size = GetDataSize();
    if (size > kLBitmapDataSizeLimit) {
        MakeEmpty();
        return;
    }
    data = new LBitmapData(size);
    storage = 0;
    if (!data->data) MakeEmpty();
}

void LBitmap::CreateAligned(const LBitmap& like, std::uint64_t alignment) {
    if (alignment == 0) {
        MakeEmpty();
        return;
    }
    // Works on a scratch header so that the default row bytes are rounded, not the strides `like`
    // happens to have.
    LBitmap header;
    header.CopyHeaderFrom(like);
    header.storage = like.storage;
    header.ResetStrides();
    if (alignment == 1) {
        CreateLike(header, 0, 0, 0);
        return;
    }
    // Finds the next power of two: 48 becomes 64, so an I420 width of 100 gets rows of 128 and
    // chroma rows of 64. The bound ends the loop before a shift could overflow to 0; an alignment
    // it cannot reach is caught by a < alignment below.
    std::uint64_t a = 1;
    while (a < alignment && a <= (UINT64_MAX >> 2)) a <<= 1;
    std::uint64_t r0 = LRoundUpSat(header.GetDefaultRowBytes(), a);
    std::uint64_t chroma = 0;
    if (LPixelFormatIsPlanar(like.format)) chroma = LRoundUpSat(std::uint64_t(like.ChromaWidth()), a);
    if (a < alignment || r0 == UINT64_MAX || chroma == UINT64_MAX) {
        MakeEmpty();
        return;
    }
    CreateLike(like, r0, chroma, chroma);
}

// Ownership passes even on failure: MakeEmpty then deletes the block, so the caller must not use
// it afterwards. A null block leaves a header that gets its memory on first use.
void LBitmap::InitWithData(const LBitmap& like, LBitmapData* block, std::uint64_t r0, std::uint64_t s1,
                           std::uint64_t s2) {
    CopyHeaderFrom(like);
    storage = like.storage;
    stride1 = like.stride1;
    stride2 = like.stride2;
    rowBytes = r0;
    if (LPixelFormatIsPlanar(format)) {
        stride1 = s1;
        stride2 = s2;
    }
    SetData(block);
    if (!block) return;
    // A placeholder gets its memory on first use; any other block must hold
    // the layout it is attached with.
    bool fits = storage == 1 || block->kind == LBitmapData::kPlaceholder || GetDataSize() <= block->capacity;
    if ((block->kind == LBitmapData::kAllocated && !block->data) || !fits) MakeEmpty();
}

void LBitmap::SetData(LBitmapData* block) {
    // Attaching the block already held must not free it.
    if (data != block) delete data;
    data = block;
}

// The new block has the default layout, so strides set earlier are lost and callers must read them
// after this call. If allocation fails, the block without data stays attached, and later calls
// return false without trying again.
bool LBitmap::EnsureAllocated() {
    if (IsValid() && (!data || data->kind == LBitmapData::kPlaceholder)) {
        bool hadBlock = data != nullptr;
        ResetStrides();
        std::uint64_t size = GetDefaultDataSize();
        // The block is attached before it is filled because Clear comes back here through
        // GetFirstPlane. It then finds an allocated block and does not recurse further.
        SetData(new LBitmapData(size > kLBitmapDataSizeLimit ? 0 : size));
        storage = 0;
        if (hadBlock)
            Clear();
        else {
            LWaitHandler neverStops;
            Fill(&neverStops, LBgraColor(255, 0, 255, 255));
        }
    }
    return data && data->data;
}

bool LBitmap::Assign(LBitmap& source) {
    if (!source.data) return false;
    if (source.data == data) return true;
    // With equal format and size this bitmap keeps its own block and strides, and only pixels are
    // copied.
    if (data && IsValid() && format == source.format && width == source.width && height == source.height &&
        storage != 1)
        return CopyPixels(source);
    CreateLike(source, 0, 0, 0);
    if (!data || !IsValid()) return false;
    return CopyPixels(source);
}

// Hands the block over without copying when it is movable, else copies the pixels. An invalid
// source leaves this bitmap as it was.
void LBitmap::MoveFrom(LBitmap& source) {
    if (&source == this) return;
    if (source.data && source.IsValid() && source.data->movable) {
        delete data;
        data = source.data;
        // Without this, source.MakeEmpty below would delete the block this bitmap now owns.
        source.data = nullptr;
        CopyHeaderFrom(source);
        rowBytes = source.rowBytes;
        stride1 = source.stride1;
        stride2 = source.stride2;
        storage = source.storage;
    } else if (source.IsValid()) {
        Assign(source);
    }
    source.MakeEmpty();
}

namespace {

// Copies `bytes` per row while both ranges have rows.
void CopyRows(LBitmapRowRange to, LBitmapRowRange from, std::uint64_t bytes) {
    for (; to.HasRow() && from.HasRow(); to.Next(), from.Next()) std::memcpy(to.current, from.current, bytes);
}

}  // namespace

bool LBitmap::CopyPixels(LBitmap& source) {
    if (data && source.data == data) return true;
    if (!data || !source.data) return false;
    if (format != source.format || width != source.width || height != source.height) return false;
    // Equal strides in contiguous blocks allow one move of everything, row padding included. A
    // plane table must take the row path, since its block holds addresses.
    if (storage == 0 && source.storage == 0 && rowBytes == source.rowBytes && stride1 == source.stride1 &&
        stride2 == source.stride2) {
        std::uint8_t* to = GetFirstPlane();
        std::uint8_t* from = source.GetFirstPlane();
        if (!to || !from) return false;
        // Each block holds its own header's data size (checked above).
        std::uint64_t size = std::min(GetDataSize(), source.GetDataSize());
        if (size < kLBitmapDataSizeLimit) std::memmove(to, from, size);
        return true;
    }
    if (!LPixelFormatIsPlanar(format)) {
        // The shorter stride bounds both the read and the write when the two bitmaps pad their
        // rows differently.
        CopyRows(GetTargetRows(), source.GetSourceRows(), std::min(rowBytes, source.rowBytes));
        if (format == LPixelFormat::NV12)
            CopyRows(GetSecondPlaneRows(), source.GetSecondPlaneRows(), std::min(stride1, source.stride1));
        return true;
    }
    std::uint64_t w = std::uint64_t(source.width);
    std::uint64_t chromaWidth = std::uint64_t(source.ChromaWidth());
    // Exactly w and chromaWidth bytes are copied per row below, so every stride on both sides has
    // to hold that many.
    if (rowBytes < w || source.rowBytes < w || stride1 < chromaWidth || stride2 < chromaWidth ||
        source.stride1 < chromaWidth || source.stride2 < chromaWidth)
        return false;
    CopyRows(GetTargetRows(), source.GetSourceRows(), w);
    CopyRows(GetSecondPlaneRows(), source.GetSecondPlaneRows(), chromaWidth);
    CopyRows(GetThirdPlaneRows(), source.GetThirdPlaneRows(), chromaWidth);
    return true;
}

void LBitmap::Clear() {
    if (!data || !data->data || !IsValid()) return;
    // Zero bytes are black only in the RGB formats. In YUV, neutral chroma is 128 and zeroed
    // planes would show green, so Fill has to write the colour.
    if (format > LPixelFormat::RGB24) {
        LWaitHandler neverStops;
        Fill(&neverStops, 0);
        return;
    }
    std::uint8_t* plane = GetFirstPlane();
    std::uint64_t size = GetDataSize();
    if (plane && size < kLBitmapDataSizeLimit) std::memset(plane, 0, size);
}
