/*
 * Turns local date fields into seconds by adding the time of day to a remembered midnight, and
 * falls back to LDateTime::Set wherever that sum could differ.
 */
#include "foundation/time/LLocalTimeCache.h"

#include "foundation/time/LDateTime.h"

namespace {

struct DayMemo {
    int year = -1;
    int month = 0;
    int day = 0;
    bool uniform = false;  // no change of the UTC offset during the day
    std::time_t midnight = 0;
};

std::time_t Exact(int year, int month, int day, int hour, int minute, int second) {
    LDateTime time;
    return time.Set(year, month, day, hour, minute, second);
}

}  // namespace

std::time_t LCachedLocalTime(int year, int month, int day, int hour, int minute, int second) {
    bool regular = year >= 1900 && month >= 1 && month <= 12 && day >= 1 &&
                   day <= LDateTime::DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
                   minute < 60 && second >= 0 && second < 60;
    if (!regular) return Exact(year, month, day, hour, minute, second);
    thread_local DayMemo memo[64];
    // 2024-03-15 gives 753036, slot 12. Days that share a slot overwrite each other, so the full
    // date is compared before the entry is used.
    DayMemo& m = memo[static_cast<unsigned>(year * 372 + month * 31 + day) & 63];
    if (m.year != year || m.month != month || m.day != day) {
        m.year = year;
        m.month = month;
        m.day = day;
        m.midnight = Exact(year, month, day, 0, 0, 0);
        std::time_t last = Exact(year, month, day, 23, 59, 59);
        // 23:59:59 lies 86399 seconds after midnight on a plain day, but 82799 when an hour is
        // skipped. A failed midnight also sends the whole day to Exact.
        m.uniform = m.midnight != -1 && last - m.midnight == 86399;
    }
    if (!m.uniform) return Exact(year, month, day, hour, minute, second);
    return m.midnight + hour * 3600 + minute * 60 + second;
}
