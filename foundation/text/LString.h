#pragma once
// The framework's string types.
//
// LStringLongTemplate<char> is the growable heap string: {data, length,
// capacity}. An empty string has all three fields zero; whenever data is set
// the byte at index length is 0 and length < capacity. Assignment allocates
// exactly length + 1 bytes; appends grow to max(needed + capacity, 260) bytes so
// building text byte by byte stays linear.
//
// LStringShortTemplate<char> is the fixed string kept inside records: it holds
// any path the system takes (4,095 bytes and the terminator). Copies into it
// are cut to at most 4,095 bytes, never inside a UTF-8 sequence; Set() tells
// the caller when a text did not fit.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text/LFormatArgs.h"

// The system's path limit (PATH_MAX), terminator included.
inline constexpr std::size_t kLShortStringSize = 4096;
// The longest name of one entry of a folder (NAME_MAX).
inline constexpr std::size_t kLFileNameMaxLength = 255;

template <typename C> class LStringLongTemplate;
template <typename C> class LStringShortTemplate;

template <>
class LStringLongTemplate<char> {
public:
    char* data = nullptr;
    std::uint64_t length = 0;
    std::uint64_t capacity = 0;

    LStringLongTemplate() = default;
    LStringLongTemplate(const char* text) { *this = text; }
    LStringLongTemplate(const LStringLongTemplate& other);
    LStringLongTemplate(LStringLongTemplate&& other) noexcept;
    ~LStringLongTemplate();

    // Exact-size copy (length + 1 bytes); a pointer into this string's own
    // text is allowed, the old buffer is freed afterwards. A null text gives
    // the empty string without a buffer.
    LStringLongTemplate& operator=(const char* text);
    // A source without a buffer gives the empty string (all fields zero).
    LStringLongTemplate& operator=(const LStringLongTemplate& other);
    LStringLongTemplate& operator=(LStringLongTemplate&& other) noexcept;

    // Makes room for n bytes (terminator included); answers true.
    bool Reserve(std::uint64_t n);
    void Append(const char* text);
    void Append(const LStringLongTemplate& other);
    // Appends n bytes of text (which may hold zero bytes).
    void Append(const char* text, std::uint64_t n);
    void AppendChar(char c);
    // Appends byte by byte with the formatter's growth rule.
    void AppendChars(const char* text);

    // Replaces the text with the formatted arguments.
    template <typename... Args>
    void Format(const char* format, const Args&... args) {
        LWithFormatArgs([&](LFormatArgs list) { FormatList(format, list); }, args...);
    }
    // A second name of Format used by some callers.
    template <typename... Args>
    void SetFormatted(const char* format, const Args&... args) {
        Format(format, args...);
    }
    template <typename... Args>
    void AppendFormat(const char* format, const Args&... args) {
        LWithFormatArgs([&](LFormatArgs list) { AppendFormatList(format, list); }, args...);
    }
    void FormatList(const char* format, LFormatArgs args);
    void AppendFormatList(const char* format, LFormatArgs args);

    // Empties the text, keeping the buffer.
    void Empty();
    // Frees the buffer: all fields zero.
    void Free();

    // The text, never null ("" without a buffer).
    const char* c_str() const { return data ? data : ""; }
    std::string_view view() const { return std::string_view(c_str(), length); }
    bool IsEmpty() const { return length == 0; }
};

template <>
class LStringShortTemplate<char> {
public:
    char text[kLShortStringSize] = {};

    LStringShortTemplate() = default;
    LStringShortTemplate(const char* source) { Set(source); }

    // Copies at most 4,095 bytes, cut at a UTF-8 character boundary. Answers
    // false when the text had to be cut (the cut text is stored all the same).
    bool Set(const char* source);
    bool Set(std::string_view source);
    LStringShortTemplate& operator=(const char* source) {
        Set(source);
        return *this;
    }

    // The bounded formatter on this buffer (capacity 4,095 plus the
    // terminator); answers false when output was dropped.
    template <typename... Args>
    bool Format(const char* format, const Args&... args) {
        return LWithFormatArgs([&](LFormatArgs list) { return FormatList(format, list); }, args...);
    }
    bool FormatList(const char* format, LFormatArgs args);

    const char* c_str() const { return text; }
    operator const char*() const { return text; }
    std::size_t size() const;
    bool IsEmpty() const { return text[0] == 0; }
};

using LString = LStringLongTemplate<char>;
using LShortString = LStringShortTemplate<char>;
