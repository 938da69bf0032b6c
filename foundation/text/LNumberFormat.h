#pragma once
// Numbers for display with separators and a fixed number of decimals, the
// separators as the user's locale writes them.

#include <cstdint>
#include <string>

#include "foundation/text/LString.h"

// What a locale says about numbers, as InitFromLocale reads it.
struct LLocaleNumberFacts {
    std::string decimalSeparator;   // empty: the locale has none
    std::string groupingSeparator;  // empty: the locale has none
    std::string country;            // two letters ("GB"); empty: none
    std::string currencySymbol;     // empty: none
    int currencyFractionDigits = -1;  // below 0: the locale does not say
};

class LNumberFormat {
public:
    LShortString decimalSeparator{"."};
    LShortString thousandsSeparator{","};
    int decimals = 0;
    char currencySymbol[6] = {};  // at most 5 bytes; empty unless the locale's country writes a dollar-like sign
    int reserved = 0;
    int maximumFractionDigits = 2;  // of the locale's money amounts

    // Fills the record from the user's locale (LC_ALL, LC_NUMERIC,
    // LC_MONETARY, LANG) and the local clock's offset from UTC.
    void InitFromLocale();
    // The same from facts already read and the offset in minutes west of
    // UTC: the separators ("." and "," when the locale has none), 2
    // decimals, and the currency symbol only when the country is one of the
    // table's, the offset lies in its row and the row's languages hold
    // English ("$", or the locale's own symbol when it has one).
    void InitFromLocaleFacts(const LLocaleNumberFacts& facts, int minutesWest);

    // Writes value, a fixed-point number with `decimals` decimals, into output
    // (replacing its text): "-" or, in accounting mode, "(" ... ")" for a
    // negative value; at most two thousands separators (1234,567,890); then the
    // decimal separator and the zero-padded fraction; then the suffix (may be
    // null). Every value, INT64_MIN included, is shown exactly.
    void Format(std::int64_t value, LStringLongTemplate<char>* output, const char* suffix, bool accounting) const;
};
