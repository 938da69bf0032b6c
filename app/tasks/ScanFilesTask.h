#pragma once
// The scan of chosen files and folders into the plain list of files they
// hold: the main window runs it as the progress task "Scanning" (status
// "Scanning Files...") where it needs every file below a folder rather than
// the folder itself.

#include <functional>

#include "foundation/text/LStringList.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct LScanFilesRequest {
    const LStringList* paths = nullptr;  // files and folders to scan
    // Whether a file or folder is taken (null: all); a folder it refuses is
    // passed over with everything below it.
    std::function<bool(const char* path)> include;
    LStringList* files = nullptr;  // out: every file, in walk order
};

// The longest path (folder, "/" and name) a scanned entry may have; longer
// ones are passed over.
inline constexpr std::size_t kScanFilesMaxPath = 257;

// The worker of "Scanning": adds to files every file below the paths (a path
// that is a file itself counts as one), never the folders. ".DS_Store" is
// passed over. Done; Cancelled on cancel (the list holds what was found
// before it).
LTaskResult ScanFilesTask(LWaitable& progress, LScanFilesRequest* request);
