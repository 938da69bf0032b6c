#pragma once
// Deleting old files below a folder, with progress and cancel.
//
// Entries are judged by their own modification time; symbolic links are
// deleted as links and never followed, so nothing outside the folder is
// touched. Sub-folders report through the caller's progress interface as a
// share of the whole, their texts one line lower.

#include <cstdint>

#include "foundation/threads/LTaskResult.h"

class LWaitable;

// Thirty days: the age after which cached files are cleaned up.
inline constexpr std::int64_t kCacheCleanAgeSeconds = 2592000;

// Deletes every file below the folder whose modification time is at least
// minimumAgeSeconds ago (a file whose time cannot be read counts as old), and
// every sub-folder that is empty afterwards. The folder itself stays.
// Done, Cancelled, or Failed: the folder is missing.
LTaskResult LDeleteTreeContentsWithProgress(LWaitable* progress, const char* folder, std::int64_t minimumAgeSeconds);

// The same, then removes the folder itself. Done, Cancelled or Failed
// (also when the folder still holds younger files).
LTaskResult LDeleteTreeWithProgress(LWaitable* progress, const char* folder, std::int64_t minimumAgeSeconds);

// Deletes what is older than thirty days in the program's own caches folder
// (GetCachesFolder), which itself stays, as does the runtime folder inside it.
LTaskResult LCleanCachesFolder(LWaitable* progress);
