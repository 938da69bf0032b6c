#include "archive/zip/LZipDosTime.h"

#include "foundation/time/LDateTime.h"

namespace {

std::time_t MakeLocal(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Listings convert one date per entry, and mktime is slow: each day's
// midnight is kept, and a time of a day without a change of the UTC offset
// is that midnight plus the time of day.
struct DayMemo {
    std::uint16_t date = 0;
    bool valid = false;
    bool uniform = false;  // no change of the UTC offset during the day
    std::time_t midnight = 0;
};

}  // namespace

std::time_t DosDateTimeToTime(std::uint16_t dosDate, std::uint16_t dosTime) {
    int year = 1980 + (dosDate >> 9);
    int month = (dosDate >> 5) & 0x0F;
    int day = dosDate & 0x1F;
    int hour = dosTime >> 11;
    int minute = (dosTime >> 5) & 0x3F;
    int second = (dosTime & 0x1F) * 2;
    bool regular = month >= 1 && month <= 12 && day >= 1 && day <= LDateTime::DaysInMonth(year, month) &&
                   hour < 24 && minute < 60 && second < 60;
    if (!regular) return MakeLocal(year, month, day, hour, minute, second);
    thread_local DayMemo memo[64];
    DayMemo& m = memo[dosDate & 63];
    if (!m.valid || m.date != dosDate) {
        m.date = dosDate;
        m.valid = true;
        m.midnight = MakeLocal(year, month, day, 0, 0, 0);
        std::time_t last = MakeLocal(year, month, day, 23, 59, 59);
        m.uniform = m.midnight != -1 && last - m.midnight == 86399;
    }
    if (!m.uniform) return MakeLocal(year, month, day, hour, minute, second);
    return m.midnight + hour * 3600 + minute * 60 + second;
}

