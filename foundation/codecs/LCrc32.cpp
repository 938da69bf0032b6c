/*
 * Continues a CRC-32 over one more piece of data with libdeflate.
 */
#include "foundation/codecs/LCrc32.h"

#include <libdeflate.h>

std::uint32_t LCrc32(std::uint32_t crc, const void* data, std::size_t size) {
    // For a null pointer libdeflate answers 0, which would lose the running value when an empty
    // piece is passed.
    return size == 0 ? crc : libdeflate_crc32(crc, data, size);
}
