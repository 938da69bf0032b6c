#pragma once
// Type-safe argument lists for the program's printf-style formatter.
//
// Every argument is captured with its real type, so a conversion never reads
// more or less than the caller passed: "%d" given an int, a long long or a
// size_t formats that value, never neighbouring stack bytes. The formatter
// then converts the value to the C type that the written conversion names
// ("%x" an unsigned int, "%lld" a long long, ...), which keeps the output byte
// for byte what the classic printf would write for correctly typed arguments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

template <typename C> class LStringLongTemplate;
template <typename C> class LStringShortTemplate;

class LFormatArg {
public:
    enum class Kind : std::uint8_t { None, Signed, Unsigned, Double, LongDouble, Text, Pointer };

    LFormatArg() = default;

    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    LFormatArg(T value) : kind_(Kind::Signed), integer_(static_cast<std::int64_t>(value)) {}

    template <typename T,
              std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T> && !std::is_same_v<T, bool>, int> = 0>
    LFormatArg(T value) : kind_(Kind::Unsigned), integer_(static_cast<std::int64_t>(static_cast<std::uint64_t>(value))) {}

    LFormatArg(bool value) : kind_(Kind::Signed), integer_(value ? 1 : 0) {}

    template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    LFormatArg(T value) : LFormatArg(static_cast<std::underlying_type_t<T>>(value)) {}

    LFormatArg(float value) : kind_(Kind::Double), real_(value) {}
    LFormatArg(double value) : kind_(Kind::Double), real_(value) {}
    LFormatArg(long double value) : kind_(Kind::LongDouble), longReal_(value) {}

    LFormatArg(const char* text) : kind_(Kind::Text), text_(text), textLength_(kTerminated) {}
    LFormatArg(char* text) : LFormatArg(static_cast<const char*>(text)) {}
    LFormatArg(const unsigned char* text) : LFormatArg(reinterpret_cast<const char*>(text)) {}
    LFormatArg(std::nullptr_t) : kind_(Kind::Text), text_(nullptr), textLength_(kTerminated) {}
    LFormatArg(const std::string& text) : kind_(Kind::Text), text_(text.data()), textLength_(text.size()) {}
    LFormatArg(std::string_view text) : kind_(Kind::Text), text_(text.data()), textLength_(text.size()) {}
    LFormatArg(const LStringLongTemplate<char>& text);
    LFormatArg(const LStringShortTemplate<char>& text);

    template <typename T, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char> &&
                                               !std::is_same_v<std::remove_cv_t<T>, unsigned char>, int> = 0>
    LFormatArg(T* pointer) : kind_(Kind::Pointer), integer_(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pointer))) {}

    Kind kind() const { return kind_; }
    bool IsText() const { return kind_ == Kind::Text; }

    // The value as a 64-bit integer: integers as given, pointers by address,
    // floating-point values truncated, text 0.
    std::int64_t AsInteger() const;
    // The value as floating point: real values as given, integers converted.
    double AsDouble() const;
    long double AsLongDouble() const;
    // Text arguments: the bytes and their count (null text gives nullptr).
    const char* Text() const { return kind_ == Kind::Text ? text_ : nullptr; }
    std::size_t TextLength() const;

private:
    static constexpr std::size_t kTerminated = static_cast<std::size_t>(-1);

    Kind kind_ = Kind::None;
    union {
        std::int64_t integer_ = 0;
        double real_;
        long double longReal_;
        const char* text_;
    };
    std::size_t textLength_ = 0;
};

// A view of the captured arguments of one formatter call.
struct LFormatArgs {
    const LFormatArg* items = nullptr;
    std::size_t count = 0;
};

// Captures arguments and calls fn(LFormatArgs).
template <typename Fn, typename... Args>
decltype(auto) LWithFormatArgs(Fn&& fn, const Args&... args) {
    const LFormatArg list[sizeof...(Args) + 1] = {LFormatArg(args)..., LFormatArg()};
    return fn(LFormatArgs{list, sizeof...(Args)});
}
