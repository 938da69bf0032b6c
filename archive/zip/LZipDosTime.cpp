/*
 * Packs and unpacks the two 16-bit words with shifts and masks, in local time both ways.
 */
#include "archive/zip/LZipDosTime.h"

#include "foundation/time/LLocalTimeCache.h"

std::time_t DosDateTimeToTime(std::uint16_t dosDate, std::uint16_t dosTime) {
    return LCachedLocalTime(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F, dosTime >> 11,
                            (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
}

LZipDosStamp LZipDosStampOf(std::time_t when) {
    std::tm t{};
    if (localtime_r(&when, &t) == nullptr || t.tm_year < 80) return {(1 << 5) | 1, 0};  // 1980-01-01 00:00:00
    // tm_year counts from 1900, so 207 is 2107.
    if (t.tm_year > 207) return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), (23 << 11) | (59 << 5) | 29};
    // Halving loses odd seconds: 13:45:31 stores 15 and reads back as 13:45:30.
    return {static_cast<std::uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday),
            static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2))};
}
