#pragma once
// Numbers to text and back, independent of the process locale.

#include <cstddef>
#include <cstdint>
#include <string_view>

// Reads a signed decimal number: bytes of value 32 or less are skipped, one
// '+' or '-' is accepted, then digits up to the first non-digit. No digit gives
// 0. A magnitude beyond INT64_MAX saturates to INT64_MAX, or to -INT64_MAX for
// a negative number. A null text gives 0.
std::int64_t StrToInt64(const char* text);

// The value (0-15) of a hexadecimal digit of either case; -1 for any other
// character.
int LHexDigitValue(char c);

// Writes value in octal (base 8), hexadecimal (base 16, lower case, as the
// unsigned 32-bit pattern) or decimal (any other base) into a buffer of `size`
// bytes and answers the buffer.
char* LIntToText(int value, char* buffer, std::size_t size, int base);
template <std::size_t N>
char* LIntToText(int value, char (&buffer)[N], int base) {
    return LIntToText(value, buffer, N, base);
}

// Reads a floating-point number at the start of text in the "C" notation
// ('.' as decimal point, optional '-', exponent), whatever the process locale.
// Answers false, with *value 0, when no number starts there. A value beyond the
// range of double gives +-HUGE_VAL, one below it 0 or the nearest denormal.
// *consumed (when given) receives the bytes read.
bool LParseDouble(std::string_view text, double* value, std::size_t* consumed = nullptr);
