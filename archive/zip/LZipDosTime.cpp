#include "archive/zip/LZipDosTime.h"

#include "foundation/time/LLocalTimeCache.h"

std::time_t DosDateTimeToTime(std::uint16_t dosDate, std::uint16_t dosTime) {
    return LCachedLocalTime(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F, dosTime >> 11,
                            (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
}
