#pragma once
// Lengths worked out in dialog units or points, brought to whole pixels: a
// half and up rounds up, by truncation after adding a half (lengths are not
// negative); truncation drops the fraction.

#include <cstdint>

inline std::int32_t LRoundToPixels(float value) { return static_cast<std::int32_t>(value + 0.5f); }
inline std::int32_t LRoundToPixels(double value) { return static_cast<std::int32_t>(value + 0.5); }
inline std::int32_t LTruncToPixels(double value) { return static_cast<std::int32_t>(value); }
