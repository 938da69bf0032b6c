#pragma once
// Times as seconds since 1970, shown and parsed in the local time zone with
// fixed numeric layouts (no locale-dependent date formatting).
//
// A value of 0 means "no time": every formatter then writes the empty string.
// Broken-down times are the C library's local time (localtime_r, and mktime
// with daylight saving left to the library).

#include <cstddef>
#include <ctime>

static_assert(sizeof(std::time_t) == 8, "times are 64-bit seconds");

class LDateTime {
public:
    std::time_t value = 0;

    LDateTime() = default;
    explicit LDateTime(std::time_t seconds) : value(seconds) {}

    // "YYYY-MM-DD hh:mm:ss" in local time.
    void FormatDateTime(char* buffer, std::size_t size) const;
    // "YYYY-MM-DD" and "hh:mm" in local time, into two buffers.
    void FormatDateAndTime(char* date, std::size_t dateSize, char* time, std::size_t timeSize) const;
    // "YYYY-MM-DD hh:mm" in local time (meant for a 260-byte buffer).
    void FormatShort(char* buffer, std::size_t size) const;

    // Sets the value from local date and time fields, month 1-12. Years: below
    // 70 mean 2000 + year, 1900 and above are full years, 70 to 1899 count from
    // 1900 (99 is 1999). Fields out of range are carried over by mktime
    // (month 13 is January of the next year). The value is stored only when
    // mktime succeeds; answers mktime's result (-1 on failure).
    std::time_t Set(int year, int month, int day, int hour, int minute, int second);

    // Sets the value from a date text "year-month-day" and a time text
    // "hours:minutes:seconds" (each number as read by "%d"). Missing fields
    // are January, day 1, 00:00:00 and year 2000; an empty or null date text
    // sets 0. Answers whether a value was stored.
    bool SetFromStrings(const char* date, const char* time);

    // 28 to 31 days; 0 for a month outside 1-12.
    static int DaysInMonth(int year, int month);
};

// "YYYY-MM-DD" of a time value in local time; empty for 0.
void LFormatDate(std::time_t value, char* buffer, std::size_t size);
// "hh-mm-ss" of a time value in local time, usable in file names; empty for 0.
void LFormatTimeForFileName(std::time_t value, char* buffer, std::size_t size);
