/*
 * Checks a printf-like formatter that knows its arguments' types, writing to a growable string or
 * to a fixed buffer. The first tests cover conversions and mismatched arguments, the later ones
 * growth, size limits, the process locale and arguments that lie inside the target. Most go
 * through a small helper that formats into a fresh string, while the tests of buffers look at
 * length and capacity directly.
 */
#include "foundation/text/LFormat.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <string>

#include "foundation/text/LNumberText.h"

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
    // A negative number prints as its two's complement bits, 8 hex digits here and 16 for the long
    // long below.
    EXPECT_EQ(F("%x", -1), "ffffffff");
    EXPECT_EQ(F("%llx", -1LL), "ffffffffffffffff");
    EXPECT_EQ(F("%lld|%zu|%ld", LLONG_MIN, size_t(42), 123456789012L), "-9223372036854775808|42|123456789012");
    EXPECT_EQ(F("%.3d|%5d|%-3d|%05d", 7, 42, 1, -3), "007|   42|1  |-0003");
    EXPECT_EQ(F("%.2f|%e|%g", 3.14159, 1.5, 0.0001), "3.14|1.500000e+00|0.0001");
    // 2.25 is exact in binary and lies halfway, so it rounds to the even digit: 2.2, not 2.3.
    EXPECT_EQ(F("%.1Lf", 2.25L), "2.2");
    EXPECT_EQ(F("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(F("a%%b|%5%"), "a%b|%");
}

TEST(Formatter, StringsIgnoreWidthAndPrecision) {
    EXPECT_EQ(F("[%5s]", "ab"), "[ab]");
    EXPECT_EQ(F("[%.1s]", "abc"), "[abc]");
    // A null string prints as nothing, and the next argument still goes to its own conversion.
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
    // A missing number reads as 0 and a missing string as empty.
    EXPECT_EQ(F("%d %s"), "0 ");
    EXPECT_EQ(F("100%"), "100");
    // Conversions that are not supported are copied out as text; for %n this also means that
    // nothing is written through an argument.
    EXPECT_EQ(F("%n|%y", 1, 2), "%n|%y");
}

TEST(Formatter, BoundedKeepsWhatFits) {
    LShortString s;
    EXPECT_FALSE(s.Format("%s", std::string(4200, 'x').c_str()));
    // 4096 bytes less the terminator. The false result tells the caller that the text was cut.
    EXPECT_EQ(s.size(), 4095u);
    char small[4];
    // The limit of 3 leaves the fourth byte for the terminator. Of the five characters "12-34" the
    // first three are kept, and the call returns 3.
    LBoundedBuffer target{small, 0, 3};
    EXPECT_EQ(LStringAppendFormat(&target, "%d-%d", 12, 34), 3u);
    EXPECT_STREQ(small, "12-");
}

TEST(Formatter, EachConversionTakesExactlyOneArgument) {
    // A conversion that took more or less than its own argument would shift
    // every later one.
    EXPECT_EQ(F("%lld|%d|%zu|%x|%.2f|%Lf|%s", LLONG_MAX, -1, size_t(7), 255u, 2.5, 1.5L, "end"),
              "9223372036854775807|-1|7|ff|2.50|1.500000|end");
    // An argument of the wrong kind reads as 0 or as empty but is still used up, so the last %s
    // reaches "end".
    EXPECT_EQ(F("%d|%s|%.1f|%s", "text", 5, "x", "end"), "0||0.0|end");
    EXPECT_EQ(F("%E|%G|%a|%s", 1.5, 1e-10, 1.0, "end"), "1.500000E+00|1E-10|0x1p+0|end");
}

TEST(Formatter, StarTakesWidthOrPrecisionFromAnArgument) {
    EXPECT_EQ(F(".part%0*lu%s", 3, 7ul, ".rar"), ".part007.rar");
    EXPECT_EQ(F("%s%.*d", ".", 2, 5), ".05");
    // A negative width means left-aligned, so -4 pads 1 to four places. A negative precision
    // counts as none given, which brings back the usual six decimals.
    EXPECT_EQ(F("%*d|%.*f", -4, 1, -1, 1.5), "1   |1.500000");
    // The string ignores the width, but the 9 must still be taken, or %d would print the wrong
    // argument.
    EXPECT_EQ(F("[%*s]%d", 9, "ab", 4), "[ab]4");
    EXPECT_EQ(F("%*d", LLONG_MIN, 1).size(), 271u);  // one conversion is cut to 271 bytes
}

TEST(Formatter, GrowableTargetGrowsFourfold) {
    // The terminator needs a byte too: 259 characters just fit into 260, while 260 need 261 and
    // move the capacity to 4 * 260 = 1040.
    struct Case {
        std::size_t bytes;
        std::uint64_t capacity;
    } cases[] = {{259, 260}, {260, 1040}, {1039, 1040}, {1040, 4160}};
    for (const auto& c : cases) {
        LString s;
        s.Format("%s", std::string(c.bytes, 'a'));
        EXPECT_EQ(s.length, c.bytes);
        EXPECT_EQ(s.capacity, c.capacity) << c.bytes;
        EXPECT_EQ(s.data[s.length], 0);
    }
    LString chars;
    chars.AppendChars(std::string(260, 'c').c_str());
    EXPECT_EQ(chars.capacity, 1040u);
}

TEST(Formatter, GrowableTargetStopsAboveItsCapacityLimit) {
    // A string whose capacity is past 0x20000000 bytes takes no more text. The
    // buffer is address space only; just its last page is touched.
    const std::uint64_t capacity = 0x20000000ull + 4096;
    void* region = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED) GTEST_SKIP() << "no address space for the large buffer";
    LString s;
    s.data = static_cast<char*>(region);
    s.capacity = capacity;
    // Just the terminator's byte is left, and the fresh mapping already reads as zero there. Both
    // appends would have to grow the string and must leave it unchanged.
    s.length = capacity - 1;
    s.AppendFormat("%s%d", "xy", 42);
    s.AppendChars("more");
    EXPECT_EQ(s.length, capacity - 1);
    EXPECT_EQ(s.data[s.length], 0);
    s.data = nullptr;  // not the string's to free
    s.length = s.capacity = 0;
    munmap(region, capacity);
}

TEST(Formatter, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale call may overwrite the returned text.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale missing";
    // Under this locale the C library itself writes and reads decimal commas.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");

    EXPECT_EQ(F("%.2f|%.16f|%g|%e", 12.5, 0.1, 1234567.0, 12.01), "12.50|0.1000000000000000|1.23457e+06|1.201000e+01");
    // The grouping flag would depend on the locale; it is not supported and comes out as text.
    EXPECT_EQ(F("%'d", 1234567), "%'d");
    double value = 0;
    std::size_t consumed = 0;
    EXPECT_TRUE(LParseDouble("12.01", &value, &consumed));
    EXPECT_EQ(value, 12.01);
    EXPECT_EQ(consumed, 5u);
    // The comma ends the number even under this locale, so 2 characters are used and the value is
    // 12.
    EXPECT_TRUE(LParseDouble("12,01", &value, &consumed));
    EXPECT_EQ(value, 12.0);
    EXPECT_EQ(consumed, 2u);
    // A number too large for a double still counts as parsed and gives infinity.
    EXPECT_TRUE(LParseDouble("1e999", &value));
    EXPECT_EQ(value, HUGE_VAL);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Formatter, ArgumentsFromTheTargetItself) {
    LString s(std::string(300, 'x').c_str());  // capacity 301: the next growth moves the text
    std::string x300(300, 'x');
    // Both arguments point into the text that growing moves, so the old block has to stay readable
    // until they have been copied.
    s.AppendFormat("%s|%s", s, s.c_str());
    EXPECT_EQ(s.view(), x300 + x300 + "|" + x300);

    LString t("abc");
    // Here the target is replaced, not extended, so its old text must last until both arguments
    // are written.
    t.Format("<%s>%s", t, t.c_str());
    EXPECT_STREQ(t.c_str(), "<abc>abc");

    LString f("n=%d;");
    // The format string itself lies in the target.
    f.AppendFormat(f.c_str(), 7);
    EXPECT_STREQ(f.c_str(), "n=%d;n=7;");

    LString chars(std::string(259, 'y').c_str());
    // The source is the string's own buffer, and 518 characters force it to grow during the copy.
    chars.AppendChars(chars.data);
    EXPECT_EQ(chars.view(), std::string(518, 'y'));
}
