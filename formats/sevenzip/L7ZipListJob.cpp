#include "formats/sevenzip/L7ZipListJob.h"

#include <strings.h>

#include <cstring>

#include "archive/LArchiveBase.h"
#include "archive/LListingFilter.h"
#include "formats/sevenzip/L7ZipCommandLine.h"
#include "formats/sevenzip/L7ZipListing.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LPath.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LTextSearch.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kUnreadableText = "The archive's contents could not be read.";
constexpr const char* kLongNamesText = "Entries whose names are longer than 259 bytes are not listed.";
// The tool's warning when a ".zip" file opens as another kind of archive.
constexpr const char* kNotZipWarning = "Cannot open the file as [zip] archive";

// Cancel is polled once per this many entries.
constexpr std::size_t kCancelPollInterval = 256;

bool Cancelled(LWaitable* progress) { return progress != nullptr && progress->IsSignalled(); }

bool EqualsNoCase(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

bool ContainsNoCase(std::string_view text, const char* needle) {
    std::string copy(text);
    return LStrStrNoCase(copy.c_str(), needle) != nullptr;
}

bool IsZipPath(const std::string& path) {
    LShortString extension;
    PathGetExtension(extension, path.c_str());
    return strcasecmp(extension.c_str(), ".zip") == 0;
}

// The item of one listed entry: its last name component in the folder that
// holds it. False when either does not fit.
bool FillItem(LArchiveItem& item, const L7ZipEntry& entry) {
    std::string_view path(entry.path);
    std::size_t slash = path.find_last_of("/\\");
    std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!item.folder.Set(folder) || !item.name.Set(name)) return false;
    item.time = entry.modified;
    item.size = entry.size;
    item.packedSize = entry.packedSize;
    item.isFolder = entry.isFolder;
    return true;
}

// True when no extraction may use the stored name as it is. Names that need
// no cleaning are the common case and are passed at once.
bool IsUnsafeName(const std::string& path) {
    if (path.find("..") == std::string::npos && path.find(':') == std::string::npos) return false;
    LShortString normalized;
    const LEntryNameVerdict verdict = LNormalizeEntryName(path.c_str(), normalized);
    return verdict == LEntryNameVerdict::ParentReference || verdict == LEntryNameVerdict::DriveLetter;
}

// Runs one listing command to its end. kWorkerDone with the output, or the
// worker code to answer.
int RunListing(LWaitable& progress, L7ZipListJob& job, int code, std::string& output) {
    L7ZipCommandLine tool;
    if (tool.Run(code, job.toolPath, job.archivePath, {}, job.password, false)) tool.Wait(progress);
    if (L7ZipAskedForPassword(tool.Result())) job.askedForPassword = true;
    L7ZipVerdict verdict = tool.Verdict(false);
    if (verdict.outcome == L7ZipOutcome::Cancelled) return kWorkerCancelled;
    if (verdict.outcome == L7ZipOutcome::Failed) {
        job.errorText = verdict.message;
        return kWorkerFailed;
    }
    output = tool.GetOutput();
    return kWorkerDone;
}

}  // namespace

bool L7ZipIsEmptyListing(std::string_view output) {
    L7ZipListing listing;
    if (!L7ZipReadListing(output, listing)) return false;
    for (const L7ZipArchiveBlock& block : listing.blocks) {
        if (block.properties.Value("Physical Size") == "0") return true;
    }
    return listing.hasEntrySection && listing.entries.empty();
}

bool L7ZipParseListing(LWaitable* progress, L7ZipListJob& job, std::string_view output) {
    if (output.find("\nError:") != std::string_view::npos || output.find("\nErrors:") != std::string_view::npos) {
        return false;
    }
    if (Cancelled(progress)) return true;
    L7ZipListing listing;
    if (!L7ZipReadListing(output, listing)) return false;
    job.type = std::string(listing.Property("Type"));
    job.multiVolume = listing.IsMultiVolume();

    const std::string_view method = listing.Property("Method");
    if (listing.Innermost()->properties.Find("Method") == nullptr) {
        if (L7ZipIsEmptyListing(output)) return true;
        if (EqualsNoCase(job.type, "tar") || EqualsNoCase(job.type, "gzip") || EqualsNoCase(job.type, "bzip2")) {
            job.oneRun = true;
        } else if (job.type.empty() && !job.multiVolume) {
            return false;
        }
    } else if (ContainsNoCase(method, "7zAES")) {
        job.hasPassword = true;
    }
    if (Cancelled(progress)) return true;
    if (listing.Property("Solid") == "+") job.oneRun = true;
    if (!listing.hasEntrySection) return true;

    LArchiveItemList::Clear(*job.items);
    const bool hideHidden = LListingHidesHiddenFiles();
    bool longNames = false;
    LArchiveItemCollector collector;
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        if (i % kCancelPollInterval == 0 && Cancelled(progress)) break;
        const L7ZipEntry& entry = listing.entries[i];
        if (entry.path.empty()) continue;
        if (IsUnsafeName(entry.path)) job.unsafeNames.push_back(entry.path);
        // Past the limit only the unsafe names are still collected.
        if (job.limitReached) continue;
        auto* item = new LArchiveItem();
        if (!FillItem(*item, entry)) {
            longNames = true;
            delete item;
            continue;
        }
        if (hideHidden && LListingHidesEntryIn(item->folder.c_str())) {
            job.leftOutHidden = true;
            delete item;
            continue;
        }
        if (collector.Count() == job.maxEntries) {
            job.limitReached = true;
            delete item;
            continue;
        }
        collector.Add(item);
    }
    if (longNames) job.errorText = kLongNamesText;
    collector.Finish(*job.items);
    return true;
}

int L7ZipListContents(LWaitable& progress, L7ZipListJob& job) {
    PreventSleepBegin(&job);
    struct SleepEnd {
        ~SleepEnd() { PreventSleepEnd(); }
    } sleepEnd;
    char status[kLShortStringSize];
    LShortenWithEllipsis(status, sizeof status, job.archivePath.c_str(), 50);
    progress.SetStatusText(status, 0);
    progress.SetIndeterminate();

    std::string output;
    int code = RunListing(progress, job, k7ZipList, output);
    if (code != kWorkerDone) return code;
    if (!L7ZipParseListing(&progress, job, output)) {
        if (job.errorText.empty()) job.errorText = kUnreadableText;
        return kWorkerFailed;
    }
    if (progress.IsSignalled()) return kWorkerCancelled;
    if (job.limitReached) {
        job.editable = false;
        return kWorkerDone;
    }
    if (!IsZipPath(job.archivePath)) return kWorkerDone;

    // A zip archive: the technical listing tells whether it opened as zip and
    // whether entries are encrypted.
    code = RunListing(progress, job, k7ZipTechnicalList, output);
    if (code != kWorkerDone) return code;
    L7ZipListing technical;
    if (!L7ZipReadTechnicalListing(output, technical)) {
        job.errorText = kUnreadableText;
        return kWorkerFailed;
    }
    job.editable = !technical.HasNote(kNotZipWarning) && technical.Property("Type") == "zip";
    for (const L7ZipRecord& record : technical.records) {
        if (record.Value("Encrypted") == "+") job.hasPassword = true;
    }
    return kWorkerDone;
}
