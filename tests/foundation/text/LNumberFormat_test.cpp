#include "foundation/text/LNumberFormat.h"

#include <gtest/gtest.h>

#include <climits>

TEST(NumberFormat, SeparatorsDecimalsSignAndSuffix) {
    struct Case {
        std::int64_t value;
        int decimals;
        const char* thousands;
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
