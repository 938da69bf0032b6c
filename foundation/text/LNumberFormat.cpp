/*
 * Reads the number conventions of the user's locale and writes fixed-point integers with them.
 * InitFromLocale gathers the locale's facts and the clock's UTC offset and hands both to
 * InitFromLocaleFacts, which fills in the separators, the decimals and the currency symbol. Format
 * then works from the separators and decimals alone and leaves the record unchanged.
 */
#include "foundation/text/LNumberFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "foundation/text/LUtf.h"

namespace {
// Beyond 19 decimals 10^d no longer fits 64 bits.
constexpr int kMaxDecimals = 19;

// The countries whose money may be written with a dollar-like sign: code,
// lowest and highest UTC offset in minutes west, languages.
struct CountryRow {
    const char* code;
    int lowestWest;
    int highestWest;
    const char* languages;
};
constexpr CountryRow kCountries[] = {
    {"AU", -660, -480, "en"},
    {"DE", -120, -60, "de"},
    {"GB", -60, 0, "en,cy,gd"},
    {"US", 180, 600, "en"},
};

// Looks for "en" as a whole entry of a comma-separated list, so "en,cy,gd" matches on its first
// entry and "de" does not match.
bool SpeaksEnglish(const char* languages) {
    for (const char* at = languages; *at != 0;) {
        const char* comma = std::strchr(at, ',');
        const std::size_t length = comma != nullptr ? static_cast<std::size_t>(comma - at) : std::strlen(at);
        if (length == 2 && std::strncmp(at, "en", 2) == 0) return true;
        if (comma == nullptr) break;
        at = comma + 1;
    }
    return false;
}

// The user's locale as the environment names it, read without touching
// the process's own locale.
LLocaleNumberFacts ReadLocaleFacts() {
    LLocaleNumberFacts facts;
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    // When the environment names a locale that cannot be loaded, the facts keep their defaults,
    // which the caller turns into its own fallbacks.
    if (user == static_cast<locale_t>(0)) return facts;
    // localeconv reports the calling thread's current locale, so the user's locale is put in place
    // just for the reading. The strings are copied into facts before the previous locale returns
    // and the user's is freed, because the pointers need not outlive either step.
    const locale_t previous = uselocale(user);
    const lconv* conventions = localeconv();
    facts.decimalSeparator = conventions->decimal_point != nullptr ? conventions->decimal_point : "";
    facts.groupingSeparator = conventions->thousands_sep != nullptr ? conventions->thousands_sep : "";
    facts.currencySymbol = conventions->currency_symbol != nullptr ? conventions->currency_symbol : "";
    // CHAR_MAX is how lconv says that a value is not specified; the field then stays -1.
    if (conventions->frac_digits != CHAR_MAX) facts.currencyFractionDigits = conventions->frac_digits;
    uselocale(previous);
#ifdef _NL_ADDRESS_COUNTRY_AB2
    const char* country = nl_langinfo_l(_NL_ADDRESS_COUNTRY_AB2, user);
    if (country != nullptr) facts.country = country;
#endif
    freelocale(user);
    return facts;
}

}  // namespace

void LNumberFormat::InitFromLocale() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, hence the changed sign: 3600 becomes -60 and -18000
    // becomes 300 minutes west.
    InitFromLocaleFacts(ReadLocaleFacts(), static_cast<int>(-local.tm_gmtoff / 60));
}

void LNumberFormat::InitFromLocaleFacts(const LLocaleNumberFacts& facts, int minutesWest) {
    decimalSeparator.Set(facts.decimalSeparator.empty() ? "." : facts.decimalSeparator.c_str());
    thousandsSeparator.Set(facts.groupingSeparator.empty() ? "," : facts.groupingSeparator.c_str());
    decimals = 2;
    reserved = 0;
    maximumFractionDigits = facts.currencyFractionDigits >= 0 ? facts.currencyFractionDigits : 2;
    currencySymbol[0] = 0;
    const std::string country = facts.country.empty() ? "US" : facts.country;
    for (const CountryRow& row : kCountries) {
        // Country, offset and language must all agree. "US" at 300 minutes west lies within 180 to
        // 600 and gets a symbol; "US" at 0 leaves it empty.
        if (country != row.code || minutesWest < row.lowestWest || minutesWest > row.highestWest ||
            !SpeaksEnglish(row.languages))
            continue;
        const char* symbol = facts.currencySymbol.empty() ? "$" : facts.currencySymbol.c_str();
        const std::size_t bytes = LUtf8ByteCount(symbol, sizeof currencySymbol - 1);
        std::size_t kept = std::min(bytes, sizeof currencySymbol - 1);
        // A character that does not fit whole is left out whole.
        while (kept > 0 && kept < std::strlen(symbol) && (static_cast<unsigned char>(symbol[kept]) & 0xC0) == 0x80)
            --kept;
        std::memcpy(currencySymbol, symbol, kept);
        currencySymbol[kept] = 0;
        break;
    }
}

void LNumberFormat::Format(std::int64_t value, LStringLongTemplate<char>* output, const char* suffix,
                           bool accounting) const {
    output->Format("");
    bool negative = value < 0;
    // The magnitude in unsigned arithmetic, so INT64_MIN has one too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The sign comes from the value and not from the whole part, so -5 with two decimals still
    // shows its minus: "-0.05".
    if (negative) output->AppendChar(accounting ? '(' : '-');

    int places = std::min(decimals, kMaxDecimals);
    std::uint64_t whole = magnitude, fraction = 0;
    if (places >= 1) {
        // The divisor is ten to the power of places. With two decimals, 1234567 splits into whole
        // 12345 and fraction 67, and the output is "12,345.67" with the default separators.
        std::uint64_t divisor = 1;
        for (int i = 0; i < places; ++i) divisor *= 10;
        whole = magnitude / divisor;
        fraction = magnitude % divisor;
    }

    const char* separator = thousandsSeparator.c_str();
    // Groups after the first are padded to three digits, so 1002003 gives "1,002,003". The first
    // group takes all that is left above the millions.
    if (whole <= 999)
        output->AppendFormat("%llu", whole);
    else if (whole <= 999999)
        output->AppendFormat("%llu%s%.3llu", whole / 1000, separator, whole % 1000);
    else
        output->AppendFormat("%llu%s%.3llu%s%.3llu", whole / 1000000, separator, whole / 1000 % 1000, separator,
                             whole % 1000);

    // The precision pads the fraction with zeros on the left; without it, a fraction of 5 with two
    // decimals would read as 5 tenths.
    if (places >= 1) output->AppendFormat("%s%.*llu", decimalSeparator.c_str(), places, fraction);
    if (negative && accounting) output->AppendChar(')');
    if (suffix && *suffix) output->Append(suffix);
}
