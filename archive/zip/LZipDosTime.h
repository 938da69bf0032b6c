#pragma once
// MS-DOS dates and times as zip headers store them.
//
// Date: year - 1980 in bits 9-15, month in bits 5-8, day in bits 0-4.
// Time: hours in bits 11-15, minutes in bits 5-10, seconds / 2 in bits 0-4.

#include <cstdint>
#include <ctime>

// The stored date and time read as local time (daylight saving time decided
// by the C library), as seconds since 1970. Fields out of range are carried
// over the way mktime does.
std::time_t DosDateTimeToTime(std::uint16_t dosDate, std::uint16_t dosTime);


struct LZipDosStamp {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};
// The time as local time in MS-DOS form; times before 1980 or after 2107,
// which the form cannot hold, become its first or last moment.
LZipDosStamp LZipDosStampOf(std::time_t when);
