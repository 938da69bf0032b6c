#pragma once
// Repairing entry names stored with '\' as the folder separator.
//
// Some writers store "dir\file.txt". Opening such an archive never writes to
// it: the listing and the extraction read '\' as '/' in memory. The names are
// written with '/' only when the archive is changed anyway: every change
// copies the archive into a replacement file (LZipEntryRewriter), and the
// copy carries the repaired names. An entry whose name would then read as
// another entry's keeps its stored name (LZipListingNames).

#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipEntryRewriter.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// Adds to `repairs.rename` the repaired name of every entry of the directory
// whose stored name holds '\' and may be written with '/' (see above); the
// entries `edits` drops or renames are left to those edits. Answers whether
// any was added.
bool LZipPlanNameRepairs(const LZipDirectory& directory, const LZipEntryEdits& edits, LZipEntryEdits& repairs);

// True when `name` is `stored` with some '\' written as '/' and nothing else
// changed: a repair, which keeps the entry's flags.
bool LZipIsNameRepair(std::string_view stored, std::string_view name);

// Writes the repaired names into the archive at the path, through a
// replacement file that takes the archive's place only when complete. Polls
// the progress for cancel. Done (also when nothing needs repair), Cancelled or
// Failed; unless Done the archive is unchanged. zip64 (may be null) tells
// whether its last local header uses zip64 sizes.
LTaskResult LZipRepairEntryNames(LWaitable* progress, const char* archivePath, bool* zip64);
