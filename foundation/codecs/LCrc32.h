#pragma once
// The CRC-32 of zip, gzip and PNG (polynomial 0xEDB88320), the same values
// as zlib's crc32(), computed several times faster with the processor's
// carry-less multiplication where it has it: checking the data of a large
// entry then costs less than copying it.

#include <cstddef>
#include <cstdint>

// The CRC of the bytes continued from `crc` (0 to begin).
std::uint32_t LCrc32(std::uint32_t crc, const void* data, std::size_t size);
