#include "foundation/text/LFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <string>

namespace {
template <typename... A>
std::string F(const char* format, const A&... args) {
    LString s;
    s.Format(format, args...);
    return s.c_str();
}
}  // namespace

TEST(Formatter, Conversions) {
    EXPECT_EQ(F("%d|%i|%u", -5, 7, 3u), "-5|7|3");
    EXPECT_EQ(F("%x|%X|%o", 255, 255, 8), "ff|FF|10");
    EXPECT_EQ(F("%x", -1), "ffffffff");
    EXPECT_EQ(F("%llx", -1LL), "ffffffffffffffff");
    EXPECT_EQ(F("%lld|%zu|%ld", LLONG_MIN, size_t(42), 123456789012L), "-9223372036854775808|42|123456789012");
    EXPECT_EQ(F("%.3d|%5d|%-3d|%05d", 7, 42, 1, -3), "007|   42|1  |-0003");
    EXPECT_EQ(F("%.2f|%e|%g", 3.14159, 1.5, 0.0001), "3.14|1.500000e+00|0.0001");
    EXPECT_EQ(F("%.1Lf", 2.25L), "2.2");
    EXPECT_EQ(F("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(F("a%%b|%5%"), "a%b|%");
}

TEST(Formatter, StringsIgnoreWidthAndPrecision) {
    EXPECT_EQ(F("[%5s]", "ab"), "[ab]");
    EXPECT_EQ(F("[%.1s]", "abc"), "[abc]");
    EXPECT_EQ(F("[%s][%s]", static_cast<const char*>(nullptr), "x"), "[][x]");
    LString inner("in");
    EXPECT_EQ(F("<%s>", inner), "<in>");
    EXPECT_EQ(F("<%s>", std::string("std")), "<std>");
}

TEST(Formatter, JsonEscaping) {
    EXPECT_EQ(F("%J", "a\"b\t\x01"), "a\\\"b\\t\\u0001");
    EXPECT_EQ(F("%J", "\\\b\f\n\r\x0B\x1F"), "\\\\\\b\\f\\n\\r\\u000B\\u001F");
    EXPECT_EQ(F("%J", "\xC3\xA9"), "\xC3\xA9");
    EXPECT_EQ(F("%J|", static_cast<const char*>(nullptr)), "|");
}

TEST(Formatter, MissingArgumentsAndOddSpecificationsAreSafe) {
    EXPECT_EQ(F("%d %s"), "0 ");
    EXPECT_EQ(F("100%"), "100");
    EXPECT_EQ(F("%n|%y", 1, 2), "%n|%y");
}

TEST(Formatter, BoundedKeepsWhatFits) {
    LShortString s;
    EXPECT_FALSE(s.Format("%s", std::string(300, 'x').c_str()));
    EXPECT_EQ(s.size(), 259u);
    char small[4];
    LBoundedBuffer target{small, 0, 3};
    EXPECT_EQ(LStringAppendFormat(&target, "%d-%d", 12, 34), 3u);
    EXPECT_STREQ(small, "12-");
}

TEST(Formatter, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale missing";
    EXPECT_EQ(F("%.2f", 12.5), "12.50");
    std::setlocale(LC_ALL, saved.c_str());
}
