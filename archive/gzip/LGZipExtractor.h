#pragma once
// Decompressing a single-file gzip archive into a folder: the worker of the
// gzip class's "Extracting" task.
//
// The one item is written beside its target under a temporary name and
// renamed over it only when the whole stream was read and checked, so a cut
// or damaged file, a failed write or a cancel leaves no partial file and
// costs no file that was there. An existing file is kept, replaced or asked
// about by the overwrite mode (the shared extraction question).

#include <string>

#include "archive/LArchiveBase.h"

class LWaitable;

struct LGZipExtractJob {
    std::string archivePath;
    std::string destination;  // made (with its parents) when missing
    std::string itemName;     // the file's name below the destination
    LExtractOptions options;
    void* owner = nullptr;    // the window questions belong to
    std::string errorText;    // why the run failed, or why the item was not written
    bool outOfSpace = false;  // the disk had no room left for it (LIsOutOfSpaceError)
};

// The worker: LTaskResult::Done (also when the user chose to keep an existing
// file), LTaskResult::Cancelled or LTaskResult::Failed.
LTaskResult LGZipExtractWorker(LWaitable& progress, LGZipExtractJob& job);

// The item's name for an archive path: its file name without the last
// extension ("a.b" for "/x/a.b.gz"); a file name without one to strip
// (".gz") gets ".out" added instead, so the item never takes the archive's
// own name.
std::string LGZipItemName(const char* archivePath);
