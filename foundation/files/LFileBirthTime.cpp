/*
 * Asks statx for both times in one call, so the fallback needs no second look at the file.
 */
#include "foundation/files/LFileBirthTime.h"

#include <fcntl.h>
#include <sys/stat.h>

bool LGetFileBirthTime(const char* path, std::int64_t* seconds) {
    if (path == nullptr || seconds == nullptr) return false;
    struct statx info {};
    if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_MTIME, &info) != 0) return false;
    // The call can succeed without a creation time; stx_mask tells which fields were filled.
    if (info.stx_mask & STATX_BTIME) {
        *seconds = info.stx_btime.tv_sec;
    } else {
        *seconds = info.stx_mtime.tv_sec;
    }
    return true;
}
