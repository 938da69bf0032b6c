#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/codecs/LCrc32.h"

namespace {

// The CRC bit by bit, as its definition gives it.
std::uint32_t BitwiseCrc(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

// The values are the definition's, for every length around the widths the fast path
// folds (16, 64 bytes and more), unaligned starts, and continued in pieces.
TEST(Crc32, SameValuesAsZlibWholeAndInPieces) {
    std::vector<std::uint8_t> bytes(3 * 1024 * 1024 + 7);
    std::mt19937 random(51);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    EXPECT_EQ(LCrc32(0, "", 0), 0u);
    EXPECT_EQ(LCrc32(0, "123456789", 9), 0xCBF43926u);
    for (std::size_t length : {1u, 15u, 16u, 17u, 63u, 64u, 65u, 255u, 4095u, 4096u, 65537u, 3u * 1024 * 1024 + 7}) {
        for (std::size_t start : {0u, 1u, 7u}) {
            if (start + length > bytes.size()) continue;
            const std::uint8_t* data = bytes.data() + start;
            const std::uint32_t want = BitwiseCrc(data, length);
            EXPECT_EQ(LCrc32(0, data, length), want) << length << " from " << start;
            const std::size_t half = length / 3;
            EXPECT_EQ(LCrc32(LCrc32(0, data, half), data + half, length - half), want) << length << " in pieces";
        }
    }
}
