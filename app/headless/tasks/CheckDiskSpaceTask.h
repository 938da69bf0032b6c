#pragma once
// The free-space check before an archive is written: adds up what the new
// archive may take (the archive as it is plus every source) and compares it
// with the free space of the volume the archive is written on. The main
// window runs it as the progress task "Calculating" before an add.

#include <cstdint>

#include "foundation/text/LStringList.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct LDiskSpaceRequest {
    const LStringList* sources = nullptr;  // files and folders to be added
    const char* targetPath = nullptr;      // the archive to be written
    const char* temporaryFolder = nullptr;  // where the program stages its copies (may be null)
    std::uint64_t total = 0;   // out: the archive's size plus the sources' sizes
    std::uint64_t needed = 0;  // out: the bytes that must be free beside the archive
};

// The size of the file, or of the files below the folder ("." entries and
// ".DS_Store" passed over, links counted as themselves). Cancelled when the
// progress (may be null) was cancelled; an unreadable part counts as empty.
LTaskResult SumFolderSize(LWaitable* progress, const char* path, std::uint64_t& total);

// The worker of "Calculating": fills total and needed. The sources count
// twice when the staging folder lies on the archive's volume. Done when the
// volume has room, Failed when it has not, Cancelled on cancel (total holds
// what was counted so far).
LTaskResult CheckDiskSpaceTask(LWaitable& progress, LDiskSpaceRequest* request);

// The free bytes of the volume that holds the folder of the path.
std::uint64_t FreeSpaceBeside(const char* path);
