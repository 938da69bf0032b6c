/*
 * Walks two texts in step, comparing digit runs as numbers and other bytes singly, and stops at
 * the first difference or when a text ends. A null text counts as empty.
 */
#include "foundation/text/LNaturalCompare.h"

#include <cstdint>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

signed char Upper(char c) { return static_cast<signed char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// The value of the digit run at text (saturating) and its length.
std::int64_t RunValue(const char* text, int* length) {
    std::int64_t value = 0;
    int n = 0;
    for (; IsDigit(text[n]); ++n) {
        const int digit = text[n] - '0';
        // Tests before multiplying, so the value cannot overflow; once at the maximum it stays
        // there, and two runs that both saturate count as equal.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            value = std::numeric_limits<std::int64_t>::max();
        else
            value = value * 10 + digit;
    }
    *length = n;
    return value;
}

}  // namespace

int NaturalCompare(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    if (!*a) return *b ? -1 : 0;
    for (;;) {
        if (!*b) return 1;
        if (IsDigit(*a) && IsDigit(*b)) {
            int lengthA = 0, lengthB = 0;
            const std::int64_t valueA = RunValue(a, &lengthA);
            const std::int64_t valueB = RunValue(b, &lengthB);
            if (valueA != valueB) return valueA < valueB ? -1 : 1;
            // Run length decides only when both texts end here: "a1" and "a01" give -1, while
            // "a1b" and "a01b" go on and give 0.
            if (!a[lengthA] && !b[lengthB]) return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
            a += lengthA;
            b += lengthB;
        } else {
            const signed char ca = Upper(*a), cb = Upper(*b);
            if (ca != cb) return ca > cb ? 1 : -1;
            ++a;
            ++b;
        }
        if (!*a) return *b ? -1 : 0;
    }
}
