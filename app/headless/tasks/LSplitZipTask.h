#pragma once
// The split task "Splitting Zip Archive...": cuts a zip file into a split set
// with LZipWriteSplitArchive. The Split Zip dialog, the main window's
// re-split after encrypting a split archive and the SPLIT command word run
// it.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

inline constexpr const char* kSplitTaskTitle = "Splitting Zip Archive...";

struct LSplitZipRecord {
    LShortString sourcePath;      // the zip to cut
    LShortString targetPath;      // the set's last file ("folder/name.zip")
    LShortString targetFileName;  // its file name ("name.zip")
    std::uint64_t splitSize = 0;  // bytes per part
    LShortString errorText;       // why it failed
    // Files of the new set's names ("name.z01", ..., "name.zip") that exist
    // already: left alone, the split failing with a text that names the
    // first, unless the user agreed to replace them; then the set on disk is
    // exactly the new one (the parts of an older, longer set go too).
    bool replace = false;
    // Set by RunSplitZipTask: the run failed because the disk had no room.
    bool outOfSpace = false;
};

// The worker: Done, or Failed / Cancelled with errorText filled. Nothing
// that was on disk changes unless the new set is complete.
LTaskResult LSplitZipWorker(LWaitable& progress, LSplitZipRecord* record);

// Runs the worker as the progress task "Splitting Zip Archive..." over the
// owner view (null: the current modal window, or none).
LTaskResult RunSplitZipTask(void* ownerView, LSplitZipRecord& record);

// The size of the first part of the split set whose last file is the path
// ("name.z01" beside "name.zip"); 0 when there is none.
std::uint64_t LSplitPartSizeOf(const char* lastPath);

// The files of the set whose last file is lastPath that exist: the last file
// first, then the parts ("name.z01", ...) by name.
std::vector<std::string> LExistingSplitSet(const char* lastPath);

// Puts a new split set in the place of the set whose last file is lastPath:
// the worker with replace over the single zip file.
LTaskResult LReplaceSplitSet(LWaitable& progress, const char* singleFile, const char* lastPath, std::uint64_t partSize,
                             LShortString& errorText);
