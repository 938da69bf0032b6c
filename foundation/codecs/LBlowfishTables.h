#pragma once
// The published initial state of Blowfish, before any key is applied.

#include <cstdint>

extern const std::uint32_t kBlowfishInitialP[18];
extern const std::uint32_t kBlowfishInitialS[4][256];
