#pragma once
// The grey of one level, 0 black to 255 white.

#include <cstdint>

#include "graphics/LGraphicsTypes.h"

constexpr LRGBColor LGreyColor(std::uint8_t level) { return LMakeRGBColor(level, level, level); }
