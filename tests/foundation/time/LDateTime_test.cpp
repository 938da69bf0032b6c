/*
 * Checks the conversion of local calendar time to time_t and back to text, the month lengths, and
 * the cached lookup that must agree with LDateTime::Set. Tests that depend on the zone create a
 * ScopedTimeZone first, so their results are the same on every machine. The tables pair input with
 * expected text, and some rows rely on the C library carrying fields that are out of range, such
 * as month 13.
 */
#include "foundation/time/LDateTime.h"
#include "foundation/time/LLocalTimeCache.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/text/LString.h"

#include "tests/support/TestEnvironment.h"

namespace {

// Runs a test in a fixed time zone so that it does not depend on the machine's.
// Zones are written as POSIX rules (Central Europe, US Pacific, Samoa), which
// need no time-zone database on the machine.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kLosAngeles = "PST8PDT,M3.2.0,M11.1.0";
// POSIX offsets count hours west of Greenwich, so SST11 is UTC-11, while the CET-1 above is UTC+1.
constexpr const char* kPagoPago = "SST11";
class ScopedTimeZone {
public:
    // Changing TZ alone is not enough; tzset makes the C library take up the new zone.
    explicit ScopedTimeZone(const char* zone) : tz_("TZ", zone) { tzset(); }
    // Restored by hand because tz_'s own destructor runs only after this body. The tzset call
    // would then still see the test's zone and leave it in effect.
    ~ScopedTimeZone() {
        tz_.Restore();
        tzset();
    }

private:
    tessary::test::ScopedEnv tz_;
};

std::string DateTimeText(const LDateTime& t) {
    // Filled beforehand so that a formatter which writes nothing is not mistaken for one that
    // writes empty text.
    char buffer[64] = "untouched";
    t.FormatDateTime(buffer, sizeof buffer);
    return buffer;
}

}  // namespace

TEST(LDateTime, SetFromStringsReadsLocalDateAndTime) {
    ScopedTimeZone berlin(kBerlin);
    // Parts that are missing or not read fall back to month 1, day 1 and midnight, and an
    // unreadable year becomes 2000. In "2024 -3-5" the space ends the reading after the year, so
    // month and day stay 1, while the time "7" is still read as 07:00. For the first row, 13:05 at
    // UTC+1 is 12:05 UTC, which is 1709208300.
    struct Case {
        const char* date;
        const char* time;
        const char* local;
        std::time_t utc;  // 0: not checked
    } cases[] = {
        {"24-2-29", "13:05:00", "2024-02-29 13:05:00", 1709208300},  // winter: UTC+1
        {"2024-7-1", "12:00", "2024-07-01 12:00:00", 1719828000},     // summer: UTC+2
        {"99-1-1", "", "1999-01-01 00:00:00", 0},
        {"99-1-1", nullptr, "1999-01-01 00:00:00", 0},
        {"2024", "", "2024-01-01 00:00:00", 0},
        {"69-12-31", "23:59:59", "2069-12-31 23:59:59", 0},
        {"150-3-4", "", "2050-03-04 00:00:00", 0},                  // 70-1899 count from 1900
        {"2024 -3-5", "7", "2024-01-01 07:00:00", 0},              // reading stops at the first mismatch
        {"2024-13-1", "", "2025-01-01 00:00:00", 0},                // carried over by the library
        {"x", "", "2000-01-01 00:00:00", 0},
        {"99999999999-1-1", "", "2000-01-01 00:00:00", 0},          // a number beyond int is not read
    };
    for (const auto& c : cases) {
        LDateTime t;
        // True is expected in all rows, even for a date such as "x", so the result does not tell
        // whether the text was a real date.
        EXPECT_TRUE(t.SetFromStrings(c.date, c.time)) << c.date;
        // A null time cannot be streamed as a C string, so it is printed as a word.
        EXPECT_EQ(DateTimeText(t), c.local) << c.date << " " << (c.time ? c.time : "(null)");
        if (c.utc) {
            EXPECT_EQ(t.value, c.utc) << c.date;
        }
    }
}

TEST(LDateTime, NoTimeFormatsAsEmptyText) {
    ScopedTimeZone utc("UTC0");
    // Starts with a real value to show that an empty date clears it to 0, even though a time of
    // day is given with it.
    LDateTime t(1709208300);
    EXPECT_TRUE(t.SetFromStrings("", "13:05:00"));
    EXPECT_EQ(t.value, 0);
    // Each buffer starts as "x", so an empty result proves that the formatter wrote the
    // terminator.
    char a[64] = "x", b[64] = "x", c[64] = "x", d[64] = "x", e[64] = "x";
    t.FormatDateTime(a, sizeof a);
    t.FormatDateAndTime(b, sizeof b, c, sizeof c);
    t.FormatShort(d, sizeof d);
    LFormatDate(0, e, sizeof e);
    for (const char* text : {a, b, c, d, e}) EXPECT_STREQ(text, "");
    LFormatTimeForFileName(0, e, sizeof e);
    EXPECT_STREQ(e, "");
}

TEST(LDateTime, FormattersShowLocalTime) {
    const std::time_t value = 1709197507;  // 2024-02-29 09:05:07 UTC
    // One instant seen from four zones. In Samoa 09:05 UTC less 11 hours is 22:05 on the day
    // before, so the date has to be taken from local time as well.
    struct Zone {
        const char* zone;
        const char* date;
        const char* time;
        const char* fileName;
        const char* full;
        const char* shortText;
    } zones[] = {
        {"UTC0", "2024-02-29", "09:05", "09-05-07", "2024-02-29 09:05:07", "2024-02-29 09:05"},
        {kBerlin, "2024-02-29", "10:05", "10-05-07", "2024-02-29 10:05:07", "2024-02-29 10:05"},
        {kLosAngeles, "2024-02-29", "01:05", "01-05-07", "2024-02-29 01:05:07", "2024-02-29 01:05"},
        {kPagoPago, "2024-02-28", "22:05", "22-05-07", "2024-02-28 22:05:07", "2024-02-28 22:05"},
    };
    for (const auto& z : zones) {
        ScopedTimeZone zone(z.zone);
        LDateTime t(value);
        char date[16], time[16], fileName[16], shortText[kLShortStringSize];
        LFormatDate(value, date, sizeof date);
        EXPECT_STREQ(date, z.date) << z.zone;
        t.FormatDateAndTime(date, sizeof date, time, sizeof time);
        EXPECT_STREQ(date, z.date) << z.zone;
        EXPECT_STREQ(time, z.time) << z.zone;
        LFormatTimeForFileName(value, fileName, sizeof fileName);
        EXPECT_STREQ(fileName, z.fileName) << z.zone;
        EXPECT_EQ(DateTimeText(t), z.full) << z.zone;
        t.FormatShort(shortText, sizeof shortText);
        EXPECT_STREQ(shortText, z.shortText) << z.zone;
    }
    // Small buffers are cut, never overrun.
    ScopedTimeZone utc("UTC0");
    // Five bytes hold four characters and the terminator, which leaves just the year.
    char small[5];
    LDateTime(value).FormatDateTime(small, sizeof small);
    EXPECT_STREQ(small, "2024");
}

TEST(LDateTime, SetAppliesTheYearRuleAndKeepsTheValueOnFailure) {
    ScopedTimeZone utc("UTC0");
    // Years 0 to 69 become 2000 to 2069 and 70 to 99 become 1970 to 1999; the rows sit on both
    // edges of each range. 1900 and 2024 are taken as they are.
    struct Case {
        int year;
        const char* expected;
    } cases[] = {{0, "2000-06-15 08:30:00"},  {69, "2069-06-15 08:30:00"},   {70, "1970-06-15 08:30:00"},
                 {99, "1999-06-15 08:30:00"}, {1900, "1900-06-15 08:30:00"}, {2024, "2024-06-15 08:30:00"}};
    for (const auto& c : cases) {
        LDateTime t;
        std::time_t result = t.Set(c.year, 6, 15, 8, 30, 0);
        EXPECT_EQ(result, t.value) << c.year;
        EXPECT_EQ(DateTimeText(t), c.expected) << c.year;
    }
    // Holds a known value so that the last check can show that neither failed call changed it.
    LDateTime t(1709197507);
    EXPECT_EQ(t.Set(INT_MAX, INT_MAX, 1, 0, 0, 0), -1);  // beyond what the library can carry
    EXPECT_EQ(t.Set(2024, INT_MIN, 1, 0, 0, 0), -1);
    EXPECT_EQ(t.value, 1709197507);
}

TEST(LDateTime, DaysInMonth) {
    // 1900 is divisible by 100 but not by 400, so its February has 28 days, while 2000 has 29. A
    // month outside 1 to 12 gives 0 days.
    struct Case {
        int year, month, days;
    } cases[] = {{2000, 2, 29}, {1900, 2, 28}, {2024, 2, 29}, {2023, 2, 28}, {2023, 1, 31},
                 {2023, 4, 30}, {2023, 12, 31}, {2023, 13, 0}, {2023, 0, 0},  {2023, -1, 0}};
    for (const auto& c : cases) EXPECT_EQ(LDateTime::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(LCachedLocalTime, AlwaysAnswersWhatSetAnswers) {
    ScopedTimeZone berlin(kBerlin);
    // The days when the clocks change catch an answer made by just adding hours to midnight. On
    // 2024-03-31 twelve hours after midnight is 13:00 local time, and on 2024-10-27 twenty-three
    // hours after midnight is 22:00.
    struct Case {
        int year, month, day, hour, minute, second;
    } cases[] = {
        {2024, 1, 2, 3, 4, 5},     {2024, 1, 2, 23, 59, 59}, {2024, 1, 2, 0, 0, 0},
        {2024, 3, 31, 1, 59, 59},  {2024, 3, 31, 3, 0, 0},   {2024, 3, 31, 12, 0, 0},  // clocks go forward
        // Clocks go back; 02:00-03:00 that day is ambiguous and left to the C library.
        {2024, 10, 27, 1, 30, 0},  {2024, 10, 27, 23, 0, 0},
        {2024, 13, 1, 0, 0, 0},    {2024, 4, 31, 10, 0, 0},  {2024, 1, 2, 3, 4, 60},  // carried over
        {2024, 2, 29, 12, 0, 0},   {2107, 12, 31, 23, 59, 58}, {1980, 1, 1, 0, 0, 0},
    };
    // The rows run in order in one process, so a midnight kept for one day is also met by requests
    // for other days.
    for (const Case& c : cases) {
        LDateTime expected;
        std::time_t want = expected.Set(c.year, c.month, c.day, c.hour, c.minute, c.second);
        // Twice: the second answer comes from the kept midnight.
        EXPECT_EQ(LCachedLocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second), want)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_EQ(LCachedLocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second), want);
    }
}
