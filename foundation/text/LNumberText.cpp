/*
 * Converts between text and numbers without consulting the process locale. Integers are parsed by
 * hand with saturation and written through the program's formatter, while doubles go through
 * from_chars, with strtod_l in a "C" locale for results out of range.
 */
#include "foundation/text/LNumberText.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <system_error>

#include "foundation/text/LFormat.h"

std::int64_t StrToInt64(const char* text) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && *p <= 32) ++p;
    bool negative = false;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        negative = true;
        ++p;
    }
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        unsigned digit = *p - '0';
        // Checks that the next digit still fits before it is added. Stopping at the maximum also
        // keeps the negation below within range.
        if (magnitude > (kMax - digit) / 10) {
            magnitude = kMax;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    auto result = static_cast<std::int64_t>(magnitude);
    return negative ? -result : result;
}

char* LIntToText(int value, char* buffer, std::size_t size, int base) {
    const char* format = base == 8 ? "%o" : base == 16 ? "%x" : "%d";
    LFormatInto(buffer, size, format, value);
    return buffer;
}

bool LParseDouble(std::string_view text, double* value, std::size_t* consumed) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    double parsed = 0;
    // from_chars accepts neither leading blanks nor a '+', so " 1" and "+1" both fail with nothing
    // consumed.
    auto [stop, error] = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (error == std::errc::invalid_argument) {
        *value = 0;
        if (consumed) *consumed = 0;
        return false;
    }
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; the "C" strtod gives the
        // saturated or underflowed result of the same digits.
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        // strtod_l needs a terminated string, which a string_view does not promise, so the matched
        // characters are copied.
        std::string digits(begin, stop);
        parsed = strtod_l(digits.c_str(), nullptr, cLocale);
    }
    *value = parsed;
    if (consumed) *consumed = static_cast<std::size_t>(stop - begin);
    return true;
}

int LHexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
