#pragma once
// Numbers for display with separators and a fixed number of decimals.

#include <cstdint>

#include "foundation/text/LString.h"

class LNumberFormat {
public:
    LShortString decimalSeparator{"."};
    LShortString thousandsSeparator{","};
    int decimals = 0;

    // Writes value, a fixed-point number with `decimals` decimals, into output
    // (replacing its text): "-" or, in accounting mode, "(" ... ")" for a
    // negative value; at most two thousands separators (1234,567,890); then the
    // decimal separator and the zero-padded fraction; then the suffix (may be
    // null). Every value, INT64_MIN included, is shown exactly.
    void Format(std::int64_t value, LStringLongTemplate<char>* output, const char* suffix, bool accounting) const;
};
