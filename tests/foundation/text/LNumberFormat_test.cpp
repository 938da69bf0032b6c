/*
 * Checks turning a scaled integer into text with separators, sign and suffix, and filling the
 * format record from a locale. The record is set up first, by hand, from given locale facts or
 * from the user's environment, and Format then reads it. The locale tests also make sure that the
 * currency symbol depends on country and clock offset, and that the process's own locale is not
 * touched.
 */
#include "foundation/text/LNumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <locale.h>
#include <string>

#include "tests/support/TestEnvironment.h"

using tessary::test::ScopedEnv;

TEST(NumberFormat, SeparatorsDecimalsSignAndSuffix) {
    struct Case {
        // Counted in the smallest unit: with two decimals -1234567 means -12,345.67, and 5 with
        // three decimals is filled up to 0.005. INT64_MIN is among the cases because its positive
        // value does not fit into the same type.
        std::int64_t value;
        int decimals;
        // At most two separators are written, after the last three and six whole digits. The
        // digits before them stay together, as in 1234,567,890.
        const char* thousands;
        // Puts negative numbers in parentheses in place of a minus sign. The suffix goes after the
        // closing one, as in "(12,345.67) kB".
        bool accounting;
        const char* suffix;
        const char* text;
    } cases[] = {
        {-1234567, 2, ",", true, " kB", "(12,345.67) kB"},
        {-1234567, 2, ",", false, nullptr, "-12,345.67"},
        {1234567890, 0, ",", false, "", "1234,567,890"},
        {999, 0, ",", false, nullptr, "999"},
        {1000, 0, "'", false, nullptr, "1'000"},
        {999999, 0, ",", false, nullptr, "999,999"},
        {1000000, 0, ".", false, nullptr, "1.000.000"},
        {5, 3, ",", false, nullptr, "0.005"},
        {-5, 1, ",", true, nullptr, "(0.5)"},
        {0, 2, ",", true, "%", "0.00%"},
        {INT64_MAX, 0, ",", false, nullptr, "9223372036854,775,807"},
        {INT64_MIN, 0, ",", false, nullptr, "-9223372036854,775,808"},
        {INT64_MIN, 4, ",", true, nullptr, "(922337203,685,477.5808)"},
    };
    for (const auto& c : cases) {
        LNumberFormat format;
        format.decimals = c.decimals;
        format.thousandsSeparator = c.thousands;
        // Old text shows that Format replaces the string and does not append to it.
        LString out("stale");
        format.Format(c.value, &out, c.suffix, c.accounting);
        EXPECT_STREQ(out.c_str(), c.text) << c.value;
    }
    LNumberFormat german;
    german.decimalSeparator = ",";
    german.thousandsSeparator = ".";
    german.decimals = 2;
    LString out;
    german.Format(123456, &out, nullptr, false);
    EXPECT_STREQ(out.c_str(), "1.234,56");
}

// The record from a locale: its separators, and a currency symbol only for
// the table's English-speaking countries at their own clock offsets.
TEST(NumberFormat, InitFromLocaleFacts) {
    struct Case {
        const char* label;
        // Empty separators fall back to a point and a comma, and a fraction digit count of -1
        // becomes 2.
        LLocaleNumberFacts facts;
        // Positive west of Greenwich, so -60 is one hour east. GB keeps its pound sign there and
        // loses it at 300.
        int minutesWest;
        const char* decimal;
        const char* thousands;
        // At most five bytes are kept: "A$" takes two and a euro sign three, so the second euro
        // sign is dropped.
        const char* currency;
        int fractionDigits;
    } cases[] = {
        {"GB in summer time", {".", ",", "GB", "\u00a3", 2}, -60, ".", ",", "\u00a3", 2},
        {"GB at an American offset", {".", ",", "GB", "\u00a3", 2}, 300, ".", ",", "", 2},
        {"US without a symbol of its own", {".", ",", "US", "", 2}, 300, ".", ",", "$", 2},
        {"no country reads as US", {"", "", "", "", -1}, 420, ".", ",", "$", 2},
        {"DE speaks no English", {",", ".", "DE", "\u20ac", 2}, -60, ",", ".", "", 2},
        {"a symbol longer than five bytes", {".", ",", "AU", "A$\u20ac\u20ac", 0}, -600, ".", ",", "A$\u20ac", 0},
    };
    for (const Case& c : cases) {
        LNumberFormat format;
        format.InitFromLocaleFacts(c.facts, c.minutesWest);
        EXPECT_STREQ(format.decimalSeparator.c_str(), c.decimal) << c.label;
        EXPECT_STREQ(format.thousandsSeparator.c_str(), c.thousands) << c.label;
        EXPECT_STREQ(format.currencySymbol, c.currency) << c.label;
        // The number of decimals to print is 2 in all cases, even where the currency's own digit
        // count is 0.
        EXPECT_EQ(format.decimals, 2) << c.label;
        EXPECT_EQ(format.maximumFractionDigits, c.fractionDigits) << c.label;
    }
}

// The user's locale as the environment names it; the process's own locale
// stays as it was.
TEST(NumberFormat, InitFromLocaleReadsTheUsersLocale) {
    ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    // Finds out whether the locale is installed without switching the process to it, and is freed
    // at once.
    locale_t probe = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (probe == static_cast<locale_t>(0)) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    freelocale(probe);
    // Kept as a copy so that the comparison after InitFromLocale does not depend on storage owned
    // by the C library.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    LNumberFormat format;
    format.InitFromLocale();
    EXPECT_STREQ(format.decimalSeparator.c_str(), ",");
    EXPECT_STREQ(format.thousandsSeparator.c_str(), ".");
    EXPECT_STREQ(format.currencySymbol, "");
    EXPECT_EQ(format.maximumFractionDigits, 2);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
    LString out;
    // The record as filled is enough to print with: two decimals and German separators turn
    // 123456789 into 1.234.567,89.
    format.Format(123456789, &out, nullptr, false);
    EXPECT_STREQ(out.c_str(), "1.234.567,89");
}
