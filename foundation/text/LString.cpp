#include "foundation/text/LString.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/text/LFormat.h"
#include "foundation/text/LUtf.h"

namespace {
constexpr std::uint64_t kMinimumGrowth = 260;
}

LStringLongTemplate<char>::LStringLongTemplate(const LStringLongTemplate& other) {
    if (!other.data) return;
    data = new char[other.length + 1];
    std::memcpy(data, other.data, other.length);
    data[other.length] = 0;
    length = other.length;
    capacity = other.length + 1;
}

LStringLongTemplate<char>::LStringLongTemplate(LStringLongTemplate&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      length(std::exchange(other.length, 0)),
      capacity(std::exchange(other.capacity, 0)) {}

LStringLongTemplate<char>::~LStringLongTemplate() { delete[] data; }

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(const char* text) {
    if (!text) {
        Free();
        return *this;
    }
    std::uint64_t n = std::strlen(text);
    char* fresh = new char[n + 1];
    std::memcpy(fresh, text, n + 1);
    // Freed only now: the text may point into the old buffer.
    delete[] data;
    data = fresh;
    length = n;
    capacity = n + 1;
    return *this;
}

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(const LStringLongTemplate& other) {
    if (this == &other) return *this;
    if (!other.data) {
        Free();
        return *this;
    }
    char* fresh = new char[other.length + 1];
    std::memcpy(fresh, other.data, other.length);
    fresh[other.length] = 0;
    delete[] data;
    data = fresh;
    length = other.length;
    capacity = other.length + 1;
    return *this;
}

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(LStringLongTemplate&& other) noexcept {
    if (this != &other) {
        delete[] data;
        data = std::exchange(other.data, nullptr);
        length = std::exchange(other.length, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

bool LStringLongTemplate<char>::Reserve(std::uint64_t n) {
    if (capacity >= n) return true;
    char* fresh = new char[n];
    if (data) {
        std::memcpy(fresh, data, length + 1);
    } else {
        fresh[0] = 0;
        length = 0;
    }
    delete[] data;
    data = fresh;
    capacity = n;
    return true;
}

void LStringLongTemplate<char>::Append(const char* text, std::uint64_t n) {
    if (length + n + 1 > capacity) {
        // The text may lie inside this string's buffer: keep it alive until copied.
        std::uint64_t wanted = std::max(length + n + 1 + capacity, kMinimumGrowth);
        char* fresh = new char[wanted];
        if (data) std::memcpy(fresh, data, length);
        if (n) std::memcpy(fresh + length, text, n);
        delete[] data;
        data = fresh;
        capacity = wanted;
    } else if (n) {
        std::memmove(data + length, text, n);
    }
    length += n;
    data[length] = 0;
}

void LStringLongTemplate<char>::Append(const char* text) {
    if (!text) return;
    Append(text, std::strlen(text));
}

void LStringLongTemplate<char>::Append(const LStringLongTemplate& other) {
    if (other.length == 0) return;
    Append(other.data, other.length);
}

void LStringLongTemplate<char>::AppendChar(char c) {
    if (length + 2 > capacity) Reserve(std::max(length + 2 + capacity, kMinimumGrowth));
    data[length++] = c;
    data[length] = 0;
}

void LStringLongTemplate<char>::AppendChars(const char* text) {
    if (!text) return;
    if (data && text >= data && text < data + capacity) {
        // Growing would free the text while it is read: append from a copy.
        LStringLongTemplate<char> copy(text);
        AppendChars(copy.data);
        return;
    }
    if (!data) Reserve(kMinimumGrowth);
    for (; *text; ++text) {
        if (!LFormatPutChar(this, *text)) break;
    }
    data[length] = 0;
}

void LStringLongTemplate<char>::FormatList(const char* format, LFormatArgs args) {
    LFormatIntoString(this, true, format, args);
}

void LStringLongTemplate<char>::AppendFormatList(const char* format, LFormatArgs args) {
    LFormatIntoString(this, false, format, args);
}

void LStringLongTemplate<char>::Empty() {
    length = 0;
    if (data) data[0] = 0;
}

void LStringLongTemplate<char>::Free() {
    delete[] data;
    data = nullptr;
    length = 0;
    capacity = 0;
}

bool LStringShortTemplate<char>::Set(const char* source) {
    if (!source) {
        text[0] = 0;
        return true;
    }
    return Utf8SafeCopy(text, source, sizeof text);
}

bool LStringShortTemplate<char>::Set(std::string_view source) {
    // Copy through a bounded window so a view without terminator is safe.
    char window[kLShortStringSize + 4];
    if (source.empty()) {  // a default view has no data pointer at all
        text[0] = 0;
        return true;
    }
    std::size_t n = std::min(source.size(), sizeof window - 1);
    std::memcpy(window, source.data(), n);
    window[n] = 0;
    bool fits = Utf8SafeCopy(text, window, sizeof text);
    return fits && source.size() < kLShortStringSize && std::memchr(source.data(), 0, source.size()) == nullptr;
}

bool LStringShortTemplate<char>::FormatList(const char* format, LFormatArgs args) {
    return LFormatIntoBuffer(text, sizeof text, format, args);
}

std::size_t LStringShortTemplate<char>::size() const { return std::strlen(text); }
