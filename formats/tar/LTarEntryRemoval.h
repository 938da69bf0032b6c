#pragma once
// Deleting entries from a tar archive without unpacking it. The tar data is
// copied with the records of the deleted entries (their long names and
// extended headers, their own header, data and padding) left out: every
// other byte, the end blocks included, stays as it was, so the entries that
// remain keep their stored names ("./" and all), modes, owner and group
// names and ids, and times exactly.
//
// Two passes over the tar data (decompressed on the fly): the first finds
// the records to leave out, the second writes the rest.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct LTarRemovalPlan {
    // Byte ranges [first, second) of the tar data to leave out, in order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    // A hard link that stays names an entry that goes: the link holds no
    // data of its own, so the copy would lose the file's contents.
    bool linkLosesData = false;
    std::string errorText;  // why the archive could not be read
};

// Finds the entries to delete: those whose listed name (LTarListedName) is
// one of the names, or lies below one (a folder's name takes everything
// below it). Done, Cancelled, or Failed (errorText says why) when the
// archive cannot be read to its end.
LTaskResult LTarPlanRemoval(LWaitable& progress, const char* archivePath, const std::vector<std::string>& names,
                            LTarRemovalPlan& plan);

// Writes the archive's tar data without the plan's spans into the new file
// at output (made, never replaced). Failed with errorText when it cannot be
// read or written; Cancelled on a cancel. Either way the caller removes what
// was written.
LTaskResult LTarWriteWithout(LWaitable& progress, const char* archivePath, const LTarRemovalPlan& plan,
                             const std::string& output, std::string& errorText);
