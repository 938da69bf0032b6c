#pragma once
// Saturating size arithmetic for bitmap layouts: a result that does not fit
// 64 bits becomes UINT64_MAX, which every caller treats as too large.

#include <cstdint>

inline std::uint64_t LMulSat(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

inline std::uint64_t LAddSat(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

// value rounded up to a multiple of the power of two `alignment`.
inline std::uint64_t LRoundUpSat(std::uint64_t value, std::uint64_t alignment) {
    std::uint64_t sum = LAddSat(value, alignment - 1);
    return sum == UINT64_MAX ? UINT64_MAX : sum & ~(alignment - 1);
}
