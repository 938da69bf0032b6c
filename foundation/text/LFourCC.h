#pragma once
// Four-character codes: 32-bit values whose first character is the most
// significant byte, LFourCC("ok  ") == 0x6F6B2020. Used as command ids and
// closing codes; never written as multi-character literals, whose value the
// compiler chooses.

#include <cstdint>

constexpr std::uint32_t LFourCC(const char (&code)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

static_assert(LFourCC("ok  ") == 0x6F6B2020u);
