#include "foundation/time/LDateTime.h"

#include <climits>
#include <cstdint>

#include "foundation/text/LFormat.h"

namespace {

// The year of a broken-down time (tm_year counts from 1900 and may be near
// INT_MAX for far-off values).
std::int64_t FullYear(const std::tm& t) { return std::int64_t(t.tm_year) + 1900; }

void Clear(char* buffer, std::size_t size) {
    if (size > 0) buffer[0] = 0;
}

// The local broken-down time of a value; false for 0 ("no time") and for
// values the C library cannot break down.
bool LocalTime(std::time_t value, std::tm* out) {
    if (value == 0) return false;
    return localtime_r(&value, out) != nullptr;
}

// Reads one number the way "%d" does: leading white space, an optional sign,
// then at least one digit. A number that does not fit an int is not read.
bool ReadNumber(const char*& p, int* out) {
    const char* q = p;
    while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = (*q++ == '-');
    if (*q < '0' || *q > '9') return false;
    std::int64_t value = 0;
    while (*q >= '0' && *q <= '9') {
        value = value * 10 + (*q++ - '0');
        if (value > std::int64_t(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    *out = static_cast<int>(value);
    p = q;
    return true;
}

// Reads up to `count` numbers separated by `separator` into `fields`, like
// sscanf with "%d-%d-%d": reading stops at the first field that is missing.
void ReadFields(const char* text, char separator, int* fields, int count) {
    if (!text) return;
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != separator) return;
            ++p;
        }
        if (!ReadNumber(p, &fields[i])) return;
    }
}

}  // namespace

void LFormatDate(std::time_t value, char* buffer, std::size_t size) {
    std::tm t;
    if (!LocalTime(value, &t)) return Clear(buffer, size);
    LFormatInto(buffer, size, "%.4d-%.2d-%.2d", FullYear(t), t.tm_mon + 1, t.tm_mday);
}

void LFormatTimeForFileName(std::time_t value, char* buffer, std::size_t size) {
    std::tm t;
    if (!LocalTime(value, &t)) return Clear(buffer, size);
    LFormatInto(buffer, size, "%.2d-%.2d-%.2d", t.tm_hour, t.tm_min, t.tm_sec);
}

void LDateTime::FormatDateTime(char* buffer, std::size_t size) const {
    std::tm t;
    if (!LocalTime(value, &t)) return Clear(buffer, size);
    LFormatInto(buffer, size, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", FullYear(t), t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
}

void LDateTime::FormatDateAndTime(char* date, std::size_t dateSize, char* time, std::size_t timeSize) const {
    std::tm t;
    if (!LocalTime(value, &t)) {
        Clear(date, dateSize);
        Clear(time, timeSize);
        return;
    }
    LFormatInto(date, dateSize, "%.4d-%.2d-%.2d", FullYear(t), t.tm_mon + 1, t.tm_mday);
    LFormatInto(time, timeSize, "%.2d:%.2d", t.tm_hour, t.tm_min);
}

void LDateTime::FormatShort(char* buffer, std::size_t size) const {
    char date[32], time[32];
    FormatDateAndTime(date, sizeof date, time, sizeof time);
    if (date[0] == 0) return Clear(buffer, size);
    LFormatInto(buffer, size, "%s %s", date, time);
}

std::time_t LDateTime::Set(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t yearsSince1900;
    if (year < 70) yearsSince1900 = std::int64_t(year) + 100;
    else if (year >= 1900) yearsSince1900 = std::int64_t(year) - 1900;
    else yearsSince1900 = year;
    std::int64_t monthIndex = std::int64_t(month) - 1;
    if (monthIndex < INT_MIN) return -1;

    std::tm t = {};
    t.tm_year = static_cast<int>(yearsSince1900);
    t.tm_mon = static_cast<int>(monthIndex);
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    std::time_t result = mktime(&t);
    if (result != -1) value = result;
    return result;
}

bool LDateTime::SetFromStrings(const char* date, const char* time) {
    if (!date || !*date) {
        value = 0;
        return true;
    }
    int dateFields[3] = {0, 1, 1};  // year 0 (2000 by the year rule), January, day 1
    int timeFields[3] = {0, 0, 0};
    ReadFields(date, '-', dateFields, 3);
    ReadFields(time, ':', timeFields, 3);
    return Set(dateFields[0], dateFields[1], dateFields[2], timeFields[0], timeFields[1], timeFields[2]) != -1;
}

int LDateTime::DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0))) return 29;
    return kDays[month - 1];
}
