#pragma once
// The zip64 extension as the writers use it: a 32-bit size or offset field
// saturated to say "the value is in the zip64 extra field", the id of that
// field, and the version needed to read it.

#include <cstdint>

inline constexpr std::uint32_t kZipSaturated32 = 0xFFFFFFFFu;
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
inline constexpr std::uint16_t kZip64Version = 45;
