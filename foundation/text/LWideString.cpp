#include "foundation/text/LWideString.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr std::uint64_t kMinimumGrowth = 260;
}

LWideString::LWideString(LWideString&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      length(std::exchange(other.length, 0)),
      capacity(std::exchange(other.capacity, 0)) {}

LWideString& LWideString::operator=(LWideString&& other) noexcept {
    if (this != &other) {
        delete[] data;
        data = std::exchange(other.data, nullptr);
        length = std::exchange(other.length, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

LWideString::~LWideString() { delete[] data; }

bool LWideString::Reserve(std::uint64_t n) {
    if (capacity >= n) return true;
    auto* fresh = new char16_t[n];
    if (data) {
        std::memcpy(fresh, data, (length + 1) * sizeof(char16_t));
    } else {
        fresh[0] = 0;
        length = 0;
    }
    delete[] data;
    data = fresh;
    capacity = n;
    return true;
}

void LWideString::AppendChar(char16_t c) {
    if (length + 2 > capacity) Reserve(std::max(length + 2 + capacity, kMinimumGrowth));
    data[length++] = c;
    data[length] = 0;
}
