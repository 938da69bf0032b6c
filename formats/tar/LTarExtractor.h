#pragma once
// Extracting the entries of a tar archive (plain or compressed) in one
// streaming pass: the worker of the tar class's "Extracting" tasks.
//
// Everything is written strictly below the destination through
// LExtractDestination: every stored name is normalised, a name that climbs
// out with ".." is asked about ("Suspicious Path") and never extracted, an
// absolute name lands below the destination, and no link met on the way is
// followed. Files are written beside their target and renamed over it only
// once their data was read whole, so a damaged archive, a failed write or a
// cancel never leaves a partial file or costs the file that was there; an
// existing file is kept, replaced or asked about by the overwrite mode
// (LOverwriteQuestion with the shared extraction texts).
//
// Symbolic links are made as links holding their stored target; a hard link
// is made only to an entry this run extracted below the destination, else it
// is refused by name. Sparse files, devices and pipes are not extracted and
// are reported by name. Refused entries are reported (the run still answers
// done with the first report as its text) while the entries beside them
// extract; a damaged archive or a full disk fails the run.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"

class LWaitable;

struct LTarExtractJob {
    std::string archivePath;
    std::string destination;  // made (with its parents) when missing
    bool everything = true;
    // Without everything: names as listed (LTarListedName), compared without
    // regard to case; a folder's name takes every entry below it.
    std::vector<std::string> names;
    // With names: targets are made relative to this folder inside the
    // archive; entries outside it are left out.
    std::string baseFolder;
    LExtractOptions options;
    void* owner = nullptr;          // the window questions belong to
    // False: a name that climbs out with ".." is refused at once instead of
    // asked about (for rebuilds, which must not ask).
    bool askAboutSuspicious = true;
    std::uint64_t entryCount = 0;   // entries of the last listing, for progress (0: unknown)

    // The first problem ("" when there was none), and every problem in order
    // (each also reported to the progress sink).
    std::string errorText;
    bool outOfSpace = false;  // the run stopped: the disk had no room left
    std::vector<std::string> problems;
    std::uint64_t written = 0;  // entries extracted
};

// The worker: LTaskResult::Done, LTaskResult::Cancelled or LTaskResult::Failed.
LTaskResult LTarExtractWorker(LWaitable& progress, LTarExtractJob& job);
