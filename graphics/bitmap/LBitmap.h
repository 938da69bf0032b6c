#pragma once
// LBitmap: the framework's in-memory raster.
//
// A small header (format, size, plane strides and plane sizes) and one owned
// block of pixel memory (LBitmapData). Formats and their layouts are in
// LPixelFormat.h. Plane 0 holds the packed pixels or the Y plane; I420 and
// J420 add a Cb plane (1) and a Cr plane (2); NV12 adds one plane of Cb, Cr
// pairs (plane 1, stride `stride1`).
//
// Sizes come from callers and files and are not trusted: every product of
// strides and rows is computed with overflow checks, a layout whose data
// would exceed 0xFFFFFFFF bytes gets no memory, and a layout whose strides
// are shorter than its rows need, or whose planes would not fit the block it
// has, hands out no plane addresses. So no converter, fill or copy ever
// writes outside the block.

#include <cstdint>

#include "graphics/bitmap/LPixelFormat.h"

class LWaitable;

// Data sizes above this many bytes are treated like exhausted memory.
inline constexpr std::uint64_t kLBitmapDataSizeLimit = 0xFFFFFFFFull;

// A BGRA32 colour word: bytes B, G, R, A in memory.
constexpr std::uint32_t LBgraColor(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    return std::uint32_t(b) | std::uint32_t(g) << 8 | std::uint32_t(r) << 16 | std::uint32_t(a) << 24;
}

// The pixel block of a bitmap.
class LBitmapData {
public:
    // Kind 1: allocated here. Kind 10: a placeholder whose pixels are
    // replaced on first use.
    static constexpr std::int32_t kAllocated = 1;
    static constexpr std::int32_t kPlaceholder = 10;

    std::uint8_t* data = nullptr;        // first pixel byte, on a 64-byte boundary; null when allocation failed
    std::int32_t kind = kAllocated;
    std::int32_t movable = 1;            // MoveFrom takes a block over only when set
    std::uint8_t* allocation = nullptr;  // what the allocator gave (freed by the destructor)
    std::uint64_t capacity = 0;          // requested size in bytes

    LBitmapData() = default;
    // Requests size + 64 bytes from LNewArrayChecked; size 0 allocates
    // nothing and leaves data null.
    explicit LBitmapData(std::uint64_t size);
    virtual ~LBitmapData();
    LBitmapData(const LBitmapData&) = delete;
    LBitmapData& operator=(const LBitmapData&) = delete;

    // True when kind is 1, capacity >= size and capacity / 2 <= size.
    virtual bool CanReuse(std::int32_t kind, std::uint64_t size) const;
};

// Rows of one plane: first and last row addresses, the current row and the
// stride. All zero (no row) when the plane cannot be had.
struct LBitmapRowRange {
    std::uint8_t* first = nullptr;
    std::uint8_t* last = nullptr;
    std::uint8_t* current = nullptr;
    std::uint64_t stride = 0;

    bool HasRow() const { return current && current >= first && current <= last; }
    void Next() {
        // Past the last row the walk ends without forming an address beyond
        // the plane.
        current = (current && stride && std::uint64_t(last - current) >= stride) ? current + stride : nullptr;
    }
};

class LBitmap {
public:
    std::uint32_t format = kLNoPixelFormat;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Header values carried along by every header copy; nothing reads them.
    std::int32_t headerValue1 = 1;
    std::int32_t headerValue2 = 1;
    std::int64_t headerValue3 = 0;
    std::uint64_t rowBytes = 0;  // stride of plane 0
    std::uint64_t stride1 = 0;   // plane 1 (I420, J420; the Cb, Cr pairs of NV12)
    std::uint64_t stride2 = 0;   // plane 2 (I420, J420)
    // Chroma plane sizes in samples; 0 means (width + 1) / 2 and
    // (height + 1) / 2. Only chromaRows1 sizes and addresses the chroma planes.
    std::int32_t chromaWidth1 = 0;
    std::int32_t chromaWidth2 = 0;
    std::int32_t chromaRows1 = 0;
    std::int32_t chromaRows2 = 0;
    // 0: the block holds the planes one after another. 1: the block holds a
    // table of three plane addresses; the planes lie elsewhere.
    std::int32_t storage = 0;
    LBitmapData* data = nullptr;  // owned

    LBitmap() = default;
    // A header without memory: format and size with the default strides.
    LBitmap(std::uint32_t format, std::int32_t width, std::int32_t height);
    ~LBitmap();
    LBitmap(const LBitmap&) = delete;
    LBitmap& operator=(const LBitmap&) = delete;

    // --- Geometry ------------------------------------------------------------
    // Format not 0xFFFFFFFF, width and height at least 1, and for I420 and
    // J420 both chroma strides non-zero. The memory is not looked at.
    bool IsValid() const;
    // I420, J420: the width; others: ((bits x width) / 8 + 3) rounded down to
    // a multiple of 4.
    std::uint64_t GetDefaultRowBytes() const;
    // Planar formats: SetPlaneLayout(0, 0, 0); others: chroma fields cleared
    // and the default row bytes.
    void ResetStrides();
    // Planar formats with a size: chroma sizes derived, row bytes and chroma
    // strides from the arguments (0 = default). Planar formats without a size
    // get row bytes 0; every other case clears the chroma fields only.
    void SetPlaneLayout(std::uint64_t rowBytes, std::uint64_t stride1, std::uint64_t stride2);
    // Default row bytes x height, plus the two chroma planes for I420, J420.
    std::uint64_t GetDefaultDataSize() const;
    // rowBytes x H + R x stride1 + R x stride2 (H the height, made even for
    // NV12; R the chroma rows); saturates at UINT64_MAX on overflow.
    std::uint64_t GetDataSize() const;
    // I420, J420: all three strides (0 = default) with chroma sizes recomputed;
    // NV12: row bytes and the pair-row stride; others: row bytes with the
    // chroma fields cleared.
    void SetStrides(std::uint64_t rowBytes, std::uint64_t stride1, std::uint64_t stride2);

    // --- Memory --------------------------------------------------------------
    // This bitmap takes the format, size and header of `like` with the given
    // strides (0 = like's, else the default); the memory is kept when it
    // fits, else new memory is allocated. Failure leaves this bitmap empty.
    void CreateLike(const LBitmap& like, std::uint64_t rowBytes, std::uint64_t stride1, std::uint64_t stride2);
    // CreateLike with every stride rounded up to a power-of-two alignment;
    // 0 makes this bitmap empty, 1 means the default strides.
    void CreateAligned(const LBitmap& like, std::uint64_t alignment);
    // Copies like's header, sets the strides and attaches `block` (owned from
    // now on). A kind-1 block without memory, or one too small for the
    // layout, makes this bitmap empty.
    void InitWithData(const LBitmap& like, LBitmapData* block, std::uint64_t rowBytes, std::uint64_t stride1,
                      std::uint64_t stride2);
    // Deletes the present block unless it is `block`, and keeps `block`.
    void SetData(LBitmapData* block);
    // Whether CreateLike(like, ...) may keep this bitmap's memory.
    bool CanKeepStorage(const LBitmap& like, std::uint64_t rowBytes, std::uint64_t stride1,
                        std::uint64_t stride2) const;
    // True when the bitmap has memory, allocating it on first use (filled with
    // opaque magenta; a placeholder block is replaced by cleared memory).
    bool EnsureAllocated();
    // Format -1, size 0, all strides and sizes 0, storage 0, no block.
    void MakeEmpty();

    // Makes this bitmap an equal copy of source; false without memory.
    bool Assign(LBitmap& source);
    // Takes over source's pixels; source ends empty.
    void MoveFrom(LBitmap& source);
    // Copies pixels between bitmaps of equal format and size.
    bool CopyPixels(LBitmap& source);
    // Converts source's pixels into this bitmap, which already carries the
    // wanted format and size; directly through the converter table's cell or
    // through a BGRA32 intermediate. False for unequal sizes, format codes
    // above 12 and pairs no route reaches.
    bool Convert(LBitmap& source);

    // --- Fills: 0 done, 1 stopped by `progress`, 2 not possible ---------------
    // `colour` is a BGRA32 word (LBgraColor). YUY2, I420 and NV12 go to the
    // video-range fill, J420 to the full-range fill.
    int Fill(LWaitable* progress, std::uint32_t colour);
    int FillVideoRangeYuv(LWaitable* progress, std::uint32_t colour);
    int FillFullRangeYuv(LWaitable* progress, std::uint32_t colour);
    // Fills with black: formats 0-6 are zeroed, the others filled with
    // (0, 0, 0, 0). Nothing without memory or when invalid.
    void Clear();

    // --- Planes and rows (each ensures memory first; null when invalid, without
    // memory, or when the layout does not fit) --------------------------------
    std::uint8_t* GetBits() { return GetFirstPlane(); }
    std::uint8_t* GetFirstPlane();
    std::uint8_t* GetSecondPlane();
    std::uint8_t* GetThirdPlane();
    std::uint8_t* GetLastRow();
    std::uint8_t* GetSecondPlaneLastRow();
    std::uint8_t* GetThirdPlaneLastRow();
    // Row ranges; `offset` is added to the first and last row addresses.
    LBitmapRowRange GetSourceRows(std::uint64_t offset = 0) { return PlaneRows(0, offset); }
    LBitmapRowRange GetTargetRows(std::uint64_t offset = 0) { return PlaneRows(0, offset); }
    LBitmapRowRange GetSecondPlaneRows(std::uint64_t offset = 0) { return PlaneRows(1, offset); }
    LBitmapRowRange GetThirdPlaneRows(std::uint64_t offset = 0) { return PlaneRows(2, offset); }

    // Fill the process-wide luma and chroma functions of the whole-picture
    // paths (looked up by name, only on system version 10.10 or later; a name
    // not found is looked up again next time) and tell whether all four are
    // there.
    static void LoadYpCbCrFunctions();
    static bool HasYpCbCrFunctions();

    // The chroma rows R: chromaRows1, or (height + 1) / 2 when that is 0.
    std::int64_t ChromaRows() const;
    // The chroma width: (width + 1) / 2.
    std::int64_t ChromaWidth() const { return (std::int64_t(width) + 1) / 2; }

private:
    void CopyHeaderFrom(const LBitmap& like);
    // The strides are long enough for the rows the format's converters write.
    bool StridesCoverRows() const;
    // The plane addresses of the present block, or false.
    bool PlaneAddresses(std::uint8_t* planes[3]);
    LBitmapRowRange PlaneRows(int plane, std::uint64_t offset);
};
