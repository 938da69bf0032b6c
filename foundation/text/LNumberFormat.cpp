#include "foundation/text/LNumberFormat.h"

#include <algorithm>

namespace {
// Beyond 19 decimals 10^d no longer fits 64 bits.
constexpr int kMaxDecimals = 19;
}

void LNumberFormat::Format(std::int64_t value, LStringLongTemplate<char>* output, const char* suffix,
                           bool accounting) const {
    output->Format("");
    bool negative = value < 0;
    // The magnitude in unsigned arithmetic, so INT64_MIN has one too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (negative) output->AppendChar(accounting ? '(' : '-');

    int places = std::min(decimals, kMaxDecimals);
    std::uint64_t whole = magnitude, fraction = 0;
    if (places >= 1) {
        std::uint64_t divisor = 1;
        for (int i = 0; i < places; ++i) divisor *= 10;
        whole = magnitude / divisor;
        fraction = magnitude % divisor;
    }

    const char* separator = thousandsSeparator.c_str();
    if (whole <= 999)
        output->AppendFormat("%llu", whole);
    else if (whole <= 999999)
        output->AppendFormat("%llu%s%.3llu", whole / 1000, separator, whole % 1000);
    else
        output->AppendFormat("%llu%s%.3llu%s%.3llu", whole / 1000000, separator, whole / 1000 % 1000, separator,
                             whole % 1000);

    if (places >= 1) output->AppendFormat("%s%.*llu", decimalSeparator.c_str(), places, fraction);
    if (negative && accounting) output->AppendChar(')');
    if (suffix && *suffix) output->Append(suffix);
}
