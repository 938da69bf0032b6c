/*
 * Implements the growable heap string and the fixed-size string. Assignment to the heap string
 * goes through an exact-size copy, while appends grow the buffer with room to spare. The members
 * that write text directly restore the terminator at index length as their last step. The fixed
 * string instead cuts what does not fit and reports it through its result.
 */
#include "foundation/text/LString.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory/LArrayGrowth.h"
#include "foundation/text/LFormat.h"
#include "foundation/text/LUtf.h"

LStringLongTemplate<char>::LStringLongTemplate(const LStringLongTemplate& other) { *this = other; }

LStringLongTemplate<char>::LStringLongTemplate(LStringLongTemplate&& other) noexcept { LArrayTakeOver(*this, other); }

LStringLongTemplate<char>::~LStringLongTemplate() { delete[] data; }

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(const char* text) {
    if (!text) {
        Free();
        return *this;
    }
    LStringAssignExact(*this, text, std::strlen(text));
    return *this;
}

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(const LStringLongTemplate& other) {
    // Assigning a string to itself must leave it untouched, so it ends here before any copying.
    if (this == &other) return *this;
    if (!other.data) {
        Free();
        return *this;
    }
    LStringAssignExact(*this, other.data, other.length);
    return *this;
}

LStringLongTemplate<char>& LStringLongTemplate<char>::operator=(LStringLongTemplate&& other) noexcept {
    LArrayTakeOver(*this, other);
    return *this;
}

bool LStringLongTemplate<char>::Reserve(std::uint64_t n) {
    LStringReserve(*this, n);
    return true;
}

// The extra 1 is the terminator: with length 5 and capacity 8, two more bytes fit in place, but
// three need a new buffer. A string without a buffer has capacity 0 and so takes the growing
// branch even for n = 0, which makes the final terminator write valid.
void LStringLongTemplate<char>::Append(const char* text, std::uint64_t n) {
    if (length + n + 1 > capacity) {
        // The text may lie inside this string's buffer: keep it alive until copied.
        std::uint64_t wanted = LStringGrownCapacity(length, n, capacity);
        char* fresh = new char[wanted];
        if (data) std::memcpy(fresh, data, length);
        if (n) std::memcpy(fresh + length, text, n);
        delete[] data;
        data = fresh;
        capacity = wanted;
    } else if (n) {
        // The source may overlap the target inside this same buffer, which memcpy does not allow.
        std::memmove(data + length, text, n);
    }
    length += n;
    data[length] = 0;
}

void LStringLongTemplate<char>::Append(const char* text) {
    if (!text) return;
    Append(text, std::strlen(text));
}

// Appending a string to itself works, since its pointer and length are passed by value before
// anything changes. An empty source returns early and allocates nothing.
void LStringLongTemplate<char>::Append(const LStringLongTemplate& other) {
    if (other.length == 0) return;
    Append(other.data, other.length);
}

void LStringLongTemplate<char>::AppendChar(char c) { LStringAppendUnit(*this, c); }

void LStringLongTemplate<char>::AppendChars(const char* text) {
    if (!text) return;
    if (data && text >= data && text < data + capacity) {
        // Growing would free the text while it is read: append from a copy.
        LStringLongTemplate<char> copy(text);
        // The copy has its own buffer, so this second call does not enter the branch again.
        AppendChars(copy.data);
        return;
    }
    // Even an empty text needs a buffer here, because the terminator is written after the loop.
    if (!data) Reserve(kLStringMinimumGrowth);
    for (; *text; ++text) {
        if (!LFormatPutChar(this, *text)) break;
    }
    // Also closes the text when the loop stopped early because a character was refused.
    data[length] = 0;
}

// Differs from AppendFormatList only in the flag, which makes the formatter replace the text
// instead of extending it.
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

// The window is four bytes larger than the text buffer, so an overlong source is still too long
// inside it and gets cut by the copy. A source of 5000 bytes is first limited to 4099 here.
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
    // The copy ends at a zero byte, so a view with one inside was not stored whole and also
    // answers false, as does a view of 4096 bytes or more.
    return fits && source.size() < kLShortStringSize && std::memchr(source.data(), 0, source.size()) == nullptr;
}

bool LStringShortTemplate<char>::FormatList(const char* format, LFormatArgs args) {
    return LFormatIntoBuffer(text, sizeof text, format, args);
}

std::size_t LStringShortTemplate<char>::size() const { return std::strlen(text); }
