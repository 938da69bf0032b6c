// The xz library's functions that the format readers call (.tar.xz, 7z
// headers), loaded when the first of them is needed
// (foundation/system/LOnDemandLibrary.h).

#include <lzma.h>

#include "foundation/system/LOnDemandLibrary.h"

namespace {
// The name carries the library's major version, 5, which must fit the <lzma.h> the code is built
// with, because the calls below rely on that header's structures and constants.
constexpr const char* kLzma = "liblzma.so.5";
}  // namespace

// Each entry gives the return type, the name, the full parameter list and then the same parameters
// as bare arguments. The types and order have to agree with <lzma.h>, and the argument list has to
// follow the parameter names.
L_ON_DEMAND_FUNCTION(kLzma, lzma_ret, lzma_stream_decoder, (lzma_stream * stream, uint64_t memoryLimit, uint32_t flags) noexcept,
                     (stream, memoryLimit, flags))
L_ON_DEMAND_FUNCTION(kLzma, lzma_ret, lzma_raw_decoder, (lzma_stream * stream, const lzma_filter* filters) noexcept,
                     (stream, filters))
L_ON_DEMAND_FUNCTION(kLzma, lzma_ret, lzma_properties_decode,
                     (lzma_filter * filter, const lzma_allocator* allocator, const uint8_t* properties,
                      size_t size) noexcept,
                     (filter, allocator, properties, size))
L_ON_DEMAND_FUNCTION(kLzma, lzma_ret, lzma_code, (lzma_stream * stream, lzma_action action) noexcept, (stream, action))
L_ON_DEMAND_FUNCTION(kLzma, void, lzma_end, (lzma_stream * stream) noexcept, (stream))
L_ON_DEMAND_FUNCTION(kLzma, uint32_t, lzma_crc32, (const uint8_t* data, size_t size, uint32_t crc) noexcept,
                     (data, size, crc))
