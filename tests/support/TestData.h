#pragma once
// Test data made up on the spot.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessary::test {

// Bytes that do not compress (so that small parts really split an archive,
// and a tool has real work decoding them), the same for the same seed.
inline std::string Noise(std::size_t size, std::uint32_t seed = 12345) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

}  // namespace tessary::test
