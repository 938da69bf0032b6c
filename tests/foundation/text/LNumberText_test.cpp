/*
 * Runs the number and text conversions over tables of inputs and expected results. Integer parsing
 * has no failure result, so bad input shows as 0 and overflow as a clamped value. Double parsing
 * reports success, value and consumed length separately.
 */
#include "foundation/text/LNumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

// The sign is optional but single, and digits end at the first other byte. The negative limit is
// -INT64_MAX, so even the exact text of INT64_MIN is clamped by one.
TEST(StrToInt64, ReadsSignedDecimalsAndSaturates) {
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"  -12a", -12},
        {"x12", 0},
        {"", 0},
        {"-", 0},
        {"+-1", 0},
        {"\t\n+42 7", 42},
        {"99999999999999999999", INT64_MAX},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"-9223372036854775807", -INT64_MAX},
        {"-9223372036854775808", -INT64_MAX},
        {"-99999999999999999999999", -INT64_MAX},
        {"0000000000000000000000012", 12},
        {"\xC2\xA0" "5", 0},  // a non-ASCII space is not skipped
    };
    for (const auto& c : cases) EXPECT_EQ(StrToInt64(c.text), c.value) << c.text;
    EXPECT_EQ(StrToInt64(nullptr), 0);
}

TEST(IntToText, BaseSelectsTheConversion) {
    char buffer[16];
    EXPECT_STREQ(LIntToText(255, buffer, 16), "ff");
    EXPECT_STREQ(LIntToText(8, buffer, 8), "10");
    EXPECT_STREQ(LIntToText(-42, buffer, 10), "-42");
    EXPECT_STREQ(LIntToText(-42, buffer, 2), "-42");
    EXPECT_STREQ(LIntToText(-1, buffer, 16), "ffffffff");
    // Three bytes hold two digits and the terminator, so 12345 keeps its leading "12".
    char tiny[3];
    EXPECT_STREQ(LIntToText(12345, tiny, 10), "12");
}

TEST(ParseDouble, ReadsTheLongestNumberAtTheStart) {
    struct Case {
        const char* text;
        bool ok;
        double value;
        std::size_t consumed;
    } cases[] = {
        {"12.01", true, 12.01, 5},
        {"-0.5e3,", true, -500.0, 6},
        {"1E-2x", true, 0.01, 4},
        {"12,5", true, 12.0, 2},
        {"abc", false, 0.0, 0},
        {"", false, 0.0, 0},
        {"+1", false, 0.0, 0},
        {"1e999", true, HUGE_VAL, 5},
        {"-1e999", true, -HUGE_VAL, 6},
        {"1e-999", true, 0.0, 6},
    };
    for (const auto& c : cases) {
        // Starting both outputs at 99 proves that a failed parse writes 0 to them.
        double value = 99;
        std::size_t consumed = 99;
        EXPECT_EQ(LParseDouble(c.text, &value, &consumed), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    double value = 0;
    // The view ends after "3.2"; reading on to the 5 would give 3.25.
    EXPECT_TRUE(LParseDouble(std::string_view("3.25xyz", 3), &value));
    EXPECT_EQ(value, 3.2);
}
