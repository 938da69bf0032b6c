#pragma once
// Little- and big-endian fields of on-disc structures, read from byte
// buffers. ISO 9660 and UDF store little-endian values (ISO 9660 also
// records most of them twice, in both orders: the little-endian copy is the
// one read); HFS+ stores big-endian values.

#include <cstdint>

inline std::uint16_t LImageLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LImageLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t LImageLe64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(LImageLe32(p)) | (static_cast<std::uint64_t>(LImageLe32(p + 4)) << 32);
}
inline std::uint16_t LImageBe16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t LImageBe32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline std::uint64_t LImageBe64(const std::uint8_t* p) {
    return (static_cast<std::uint64_t>(LImageBe32(p)) << 32) | static_cast<std::uint64_t>(LImageBe32(p + 4));
}
