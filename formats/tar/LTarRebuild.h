#pragma once
// Packing a changed tree into a tar archive again with the 7-Zip tool, and
// putting the new archive in the old one's place only once it is complete.
//
// The tree (the archive's working folder, where its entries were extracted
// and changed) is packed by one run of the tool into a temporary tar in a
// private folder outside the tree, from a list file in that folder; symbolic
// links are stored as links. For a gzip-compressed archive a second run
// compresses that tar. The result is written beside the archive in a private
// staging folder and renamed over the archive at the end: until then the
// archive stays as it was, and a failure or a cancel (the tool killed and
// reaped) leaves it untouched and nothing behind.

#include <functional>
#include <string>

#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct LTarRebuildJob {
    std::string toolPath;       // the 7-Zip tool
    std::string tree;           // the folder whose contents become the archive's entries
    std::string scratchFolder;  // a private folder outside the tree for the list file and the temporary tar
    std::string archivePath;    // the archive to replace
    bool gzip = false;          // the archive is a tar in a gzip stream
    // The entries are stored under "./" (as `tar cf x.tar .` stores them),
    // and so are the new archive's.
    bool dotted = false;
    // When set, the tar is written by this instead of being packed from the
    // tree (into the path given; compressed and committed as a packed one).
    std::function<LTaskResult(LWaitable& progress, const std::string& tarPath, std::string& errorText)> writeTar;
    std::string errorText;      // why the rebuild failed
};

// The worker: LTaskResult::Done, LTaskResult::Cancelled or LTaskResult::Failed.
LTaskResult LTarRebuildArchive(LWaitable& progress, LTarRebuildJob& job);
