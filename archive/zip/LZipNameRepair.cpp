/*
 * Plans and applies the change of '\' to '/' in stored entry names. The plan only fills a rename
 * map; LZipRepairEntryNames hands it to LZipRewriteArchive with the directory already read, and
 * skips the rewrite when the plan is empty. LZipIsNameRepair tells such a rename from any other.
 */
#include "archive/zip/LZipNameRepair.h"

#include <algorithm>
#include <string>

#include "archive/zip/LZipEndRecord.h"

bool LZipPlanNameRepairs(const LZipDirectory& directory, const LZipEntryEdits& edits, LZipEntryEdits& repairs) {
    bool any = false;
    // The listing names are built only once some name is known to hold '\'; otherwise one scan
    // settles it.
    for (std::size_t i = 0; i < directory.Count() && !any; ++i)
        any = directory.At(i).name.find('\\') != std::string::npos;
    if (!any) return false;
    any = false;
    const LZipListingNames listed(directory);
    for (std::size_t i = 0; i < directory.Count(); ++i) {
        const std::string& stored = directory.At(i).name;
        if (stored.find('\\') == std::string::npos || edits.drop.count(stored) || edits.rename.count(stored)) continue;
        std::string repaired = stored;
        std::replace(repaired.begin(), repaired.end(), '\\', '/');
        // The listing keeps the stored name of an entry that would read as
        // another's: the copy keeps it too.
        if (listed[i] != std::string_view(repaired).substr(0, repaired.find('\0'))) continue;
        repairs.rename[stored] = std::move(repaired);
        any = true;
    }
    return any;
}

// The direction counts: "a\b" to "a/b" is a repair, the reverse is not, and equal names are none
// either.
bool LZipIsNameRepair(std::string_view stored, std::string_view name) {
    if (stored.size() != name.size() || stored == name) return false;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i] != name[i] && !(stored[i] == '\\' && name[i] == '/')) return false;
    return true;
}

LTaskResult LZipRepairEntryNames(LWaitable* progress, const char* archivePath, bool* zip64) {
    LZipDirectory directory;
    LZipDirectoryReport report;
    if (!LZipReadCentralDirectory(directory, archivePath, &report)) return LTaskResult::Failed;
    // Set before the damage and split checks, so it is filled in even when those answer Failed.
    if (zip64) *zip64 = directory.lastLocalHeaderZip64;
    if (report.damaged || LZipIsSplitArchive(archivePath)) return LTaskResult::Failed;
    LZipEntryEdits repairs;
    if (!LZipPlanNameRepairs(directory, LZipEntryEdits(), repairs)) return LTaskResult::Done;
    return LZipRewriteArchive(archivePath, repairs, progress, &directory);
}
