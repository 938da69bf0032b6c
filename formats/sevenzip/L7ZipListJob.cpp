#include "formats/sevenzip/L7ZipListJob.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <vector>

#include "archive/LArchiveBase.h"
#include "archive/LLongNamesText.h"
#include "archive/LArchiveItemMemoryAhead.h"
#include "archive/LArchiveNameHelpers.h"
#include "archive/LListingFilter.h"
#include "formats/sevenzip/L7ZipCommandLine.h"
#include "formats/sevenzip/L7ZipHeaderReader.h"
#include "formats/sevenzip/L7ZipListing.h"
#include "formats/tar/LTarListing.h"
#include "formats/tar/LTarReader.h"
#include "formats/tar/LTarSource.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LPath.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LTextSearch.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

// Output of the listing read for good is dropped once this much gathered.
constexpr std::size_t kDropOutputAfter = 1 << 20;
constexpr const char* kUnreadableText = "The archive's contents could not be read.";
// The tool's warning when a ".zip" file opens as another kind of archive.
constexpr const char* kNotZipWarning = "Cannot open the file as [zip] archive";


bool Cancelled(LWaitable* progress) { return progress != nullptr && progress->IsSignalled(); }

bool EqualsNoCase(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

bool ContainsNoCase(std::string_view text, const char* needle) {
    std::string copy(text);
    return LStrStrNoCase(copy.c_str(), needle) != nullptr;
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

bool IsDottedPath(std::string_view path) { return path == "." || path.compare(0, 2, "./") == 0; }

// True when the listing may show the stored path otherwise (see
// L7ZipShownPath); most names are shown as stored.
bool MayShowOtherwise(std::string_view stored) {
    return !stored.empty() && (IsDottedPath(stored) || stored.find('\\') != std::string_view::npos ||
                               stored.find("//") != std::string_view::npos || stored.front() == '/' ||
                               stored.back() == '/');
}

// True when no extraction may use the stored name as it is. Names that need
// no cleaning are the common case and are passed at once.
bool IsUnsafeName(const std::string& path) {
    if (path.find("..") == std::string::npos && path.find(':') == std::string::npos) return false;
    LShortString normalized;
    const LEntryNameVerdict verdict = LNormalizeEntryName(path.c_str(), normalized);
    return verdict == LEntryNameVerdict::ParentReference || verdict == LEntryNameVerdict::DriveLetter;
}

// The verdict on a finished listing run: Done, or the result to answer.
LTaskResult Judge(const L7ZipCommandLine& tool, L7ZipListJob& job) {
    if (L7ZipAskedForPassword(tool.Result())) job.askedForPassword = true;
    L7ZipVerdict verdict = tool.Verdict(false);
    if (verdict.outcome == L7ZipOutcome::Cancelled) return LTaskResult::Cancelled;
    if (verdict.outcome == L7ZipOutcome::Failed) {
        job.errorText = verdict.message;
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

// Runs one listing command to its end. Done with the output, or the result to
// answer.
LTaskResult RunListing(LWaitable& progress, L7ZipListJob& job, int code, std::string& output) {
    L7ZipCommandLine tool;
    if (tool.Run(code, job.toolPath, job.archivePath, {}, job.password, false)) tool.Wait(progress);
    const LTaskResult result = Judge(tool, job);
    if (result == LTaskResult::Done) output = tool.GetOutput();
    return result;
}

// The tool reported errors: the listing is not to be trusted.
bool HasErrorLines(std::string_view output) {
    return output.find("\nError:") != std::string_view::npos || output.find("\nErrors:") != std::string_view::npos;
}

// A listing of an archive without entries.
bool ShowsEmptyArchive(const L7ZipListing& listing, std::size_t rows) {
    for (const L7ZipArchiveBlock& block : listing.blocks) {
        if (block.properties.Value("Physical Size") == "0") return true;
    }
    return listing.hasEntrySection && rows == 0;
}

// While a listing runs: sleep is prevented, and the progress shows the
// archive's name with no measure.
class ListingWork {
public:
    ListingWork(LWaitable& progress, L7ZipListJob& job) {
        PreventSleepBegin(&job);
        char status[kLShortStringSize];
        LShortenWithEllipsis(status, sizeof status, job.archivePath.c_str(), 50);
        progress.SetStatusText(status, 0);
        progress.SetIndeterminate();
    }
    ~ListingWork() { PreventSleepEnd(); }
    ListingWork(const ListingWork&) = delete;
    ListingWork& operator=(const ListingWork&) = delete;
};

// Turns the listed entries into items as they are read (while the tool is
// still listing), and hands them to the job once the whole listing proved
// readable.
class ItemBuilder {
public:
    explicit ItemBuilder(std::size_t maxEntries) : maxEntries_(maxEntries), hideHidden_(LListingHidesHiddenFiles()) {}

    void Add(const L7ZipEntry& stored) {
        ++rows_;
        if (stored.path.empty()) return;
        if (IsUnsafeName(stored.path)) unsafeNames_.push_back(stored.path);
        const bool dotted = IsDottedPath(stored.path);
        if (!dotted) allDotted_ = false;
        if (stored.path == ".") return;
        L7ZipEntry shown;
        if (dotted) {
            shown = stored;
            shown.path = LTarListedName(stored.path);
            if (shown.path.empty()) return;
            dottedNames_.insert(shown.path);
        }
        const L7ZipEntry& entry = dotted ? shown : stored;
        // Past the limit only the unsafe names are still collected.
        if (limitReached_) return;
        auto* item = new LArchiveItem();
        if (!FillItem(*item, entry)) {
            longNames_ = true;
            delete item;
            return;
        }
        // A name shown otherwise than stored keeps its stored name: the
        // changes name the very entry by it.
        if (MayShowOtherwise(stored.path) && LEntryPathOfItem(item) != stored.path)
            item->storedName.Set(std::string_view(stored.path));
        if (hideHidden_ && LListingHidesEntryIn(item->folder.c_str())) {
            leftOutHidden_ = true;
            delete item;
            return;
        }
        if (collector_.Count() == maxEntries_) {
            limitReached_ = true;
            delete item;
            return;
        }
        collector_.Add(item);
        memoryAhead_.Built(collector_.Count());
    }

    std::size_t Rows() const { return rows_; }

    // The job's item list becomes the items built; what was left out is noted.
    void Deliver(L7ZipListJob& job) {
        LArchiveItemList::Clear(*job.items);
        collector_.Finish(*job.items);
        job.unsafeNames.insert(job.unsafeNames.end(), unsafeNames_.begin(), unsafeNames_.end());
        if (leftOutHidden_) job.leftOutHidden = true;
        if (limitReached_) job.limitReached = true;
        if (longNames_) job.errorText = kLongNamesNotListedText;
        job.dottedNames = std::move(dottedNames_);
        job.allDotted = allDotted_ && !job.dottedNames.empty();
    }

private:
    std::size_t maxEntries_;
    bool hideHidden_;
    std::size_t rows_ = 0;
    bool longNames_ = false;
    bool leftOutHidden_ = false;
    bool limitReached_ = false;
    bool allDotted_ = true;
    std::unordered_set<std::string> dottedNames_;
    std::vector<std::string> unsafeNames_;
    LArchiveItemCollector collector_;
    LArchiveItemMemoryAhead memoryAhead_;
};

// What the whole listing tells, once its rows are read: the job's flags, and
// its items when the listing has a table. False when the output is no listing
// the program can read. A cancel reported by progress answers true at once
// (the caller handles it).
bool Conclude(LWaitable* progress, L7ZipListJob& job, const L7ZipListing& listing, ItemBuilder& builder) {
    job.type = std::string(listing.Property("Type"));
    job.multiVolume = listing.IsMultiVolume();
    const std::string_view method = listing.Property("Method");
    if (listing.Innermost()->properties.Find("Method") == nullptr) {
        if (ShowsEmptyArchive(listing, builder.Rows())) return true;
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
    builder.Deliver(job);
    return true;
}

}  // namespace

std::string L7ZipShownPath(std::string_view stored) {
    if (!MayShowOtherwise(stored)) return std::string(stored);
    L7ZipEntry entry;
    entry.path = IsDottedPath(stored) ? LTarListedName(std::string(stored)) : std::string(stored);
    LArchiveItem item;
    if (entry.path.empty() || !FillItem(item, entry)) return std::string();
    return LEntryPathOfItem(&item);
}

bool L7ZipIsEmptyListing(std::string_view output) {
    L7ZipListing listing;
    if (!L7ZipReadListing(output, listing)) return false;
    return ShowsEmptyArchive(listing, listing.entries.size());
}

bool L7ZipParseListing(LWaitable* progress, L7ZipListJob& job, std::string_view output) {
    if (HasErrorLines(output)) return false;
    if (Cancelled(progress)) return true;
    L7ZipListingReader reader;
    L7ZipListing listing;
    ItemBuilder builder(job.maxEntries);
    if (!reader.Finish(output, listing, [&](L7ZipEntry& entry) { builder.Add(entry); })) return false;
    return Conclude(progress, job, listing, builder);
}

LTaskResult L7ZipListCompressedTar(LWaitable& progress, L7ZipListJob& job) {
    const ListingWork work(progress, job);

    std::unique_ptr<LTarSource> source = LOpenTarSource(job.archivePath.c_str(), job.errorText);
    if (!source) return LTaskResult::Failed;
    LTarReader reader(*source);
    ItemBuilder builder(job.maxEntries);
    LTarEntry entry;
    LTarReader::Step step;
    std::uint64_t count = 0;
    while ((step = reader.Next(entry)) == LTarReader::Step::Entry) {
        if (count++ % 256 == 0 && progress.IsSignalled()) return LTaskResult::Cancelled;
        // The row the tool's listing shows: the stored name without its
        // trailing '/', the data rounded up to whole blocks as packed size.
        L7ZipEntry row;
        row.path = std::move(entry.name);
        while (row.path.size() > 1 && row.path.back() == '/') row.path.pop_back();
        row.isFolder = entry.kind == LTarEntryKind::Folder;
        // A symbolic link's size is its target's length, as the tool gives it.
        row.size = row.isFolder ? 0 : entry.kind == LTarEntryKind::SymbolicLink ? entry.linkName.size() : entry.size;
        row.packedSize = row.isFolder ? 0 : (entry.size + 511) / 512 * 512;
        row.hasSize = row.hasPackedSize = true;
        row.modified = static_cast<std::time_t>(entry.modificationTime);
        builder.Add(row);
    }
    if (step == LTarReader::Step::Failed || reader.Position() == 0) {
        job.notTar = reader.FoundNoTar() || step == LTarReader::Step::End;
        job.errorText = step == LTarReader::Step::Failed ? reader.ErrorText() : kUnreadableText;
        return LTaskResult::Failed;
    }
    if (progress.IsSignalled()) return LTaskResult::Cancelled;
    job.type = "tar";
    job.oneRun = true;
    builder.Deliver(job);
    if (job.limitReached) job.editable = false;
    return LTaskResult::Done;
}

LTaskResult L7ZipListWithHeaderReader(LWaitable& progress, L7ZipListJob& job) {
    const ListingWork work(progress, job);
    L7ZipHeaderReader reader;
    if (!reader.Open(job.archivePath.c_str())) return LTaskResult::Failed;
    ItemBuilder builder(job.maxEntries);
    L7ZipEntry entry;
    L7ZipHeaderReader::Step step;
    std::uint64_t count = 0;
    while ((step = reader.Next(entry)) == L7ZipHeaderReader::Step::Entry) {
        if (count++ % 256 == 0 && progress.IsSignalled()) return LTaskResult::Cancelled;
        builder.Add(entry);
    }
    if (step == L7ZipHeaderReader::Step::Unknown) return LTaskResult::Failed;
    if (progress.IsSignalled()) return LTaskResult::Cancelled;
    job.type = "7z";
    job.hasPassword = reader.Encrypted();
    job.oneRun = reader.Solid();
    builder.Deliver(job);
    if (job.limitReached) job.editable = false;
    return LTaskResult::Done;
}

LTaskResult L7ZipListContents(LWaitable& progress, L7ZipListJob& job) {
    const ListingWork work(progress, job);

    // The rows are read while the tool is still listing.
    L7ZipListingReader reader;
    ItemBuilder builder(job.maxEntries);
    const auto add = [&](L7ZipEntry& entry) { builder.Add(entry); };
    L7ZipCommandLine listingRun;
    bool droppedErrorLines = false;
    if (listingRun.Run(k7ZipList, job.toolPath, job.archivePath, {}, job.password, false)) {
        while (listingRun.Poll(progress)) {
            reader.Feed(listingRun.GetOutput(), add);
            // The rows read are not kept: a large listing would hold tens of
            // megabytes for nothing. Error lines among them still count.
            if (const std::size_t consumed = reader.Consumed(); consumed >= kDropOutputAfter) {
                droppedErrorLines =
                    droppedErrorLines || HasErrorLines(std::string_view(listingRun.GetOutput()).substr(0, consumed));
                listingRun.DiscardOutput(consumed);
                reader.Dropped(consumed);
            }
        }
    }
    LTaskResult code = Judge(listingRun, job);
    if (code != LTaskResult::Done) return code;
    const std::string& listed = listingRun.GetOutput();
    L7ZipListing listing;
    if (droppedErrorLines || HasErrorLines(listed) || !reader.Finish(listed, listing, add) ||
        !Conclude(&progress, job, listing, builder)) {
        if (job.errorText.empty()) job.errorText = kUnreadableText;
        return LTaskResult::Failed;
    }
    if (progress.IsSignalled()) return LTaskResult::Cancelled;
    if (job.limitReached) {
        job.editable = false;
        return LTaskResult::Done;
    }
    if (!L7ZipHoldsZip(job.archivePath)) return LTaskResult::Done;

    // A zip archive: the technical listing tells whether it opened as zip and
    // whether entries are encrypted.
    std::string output;
    code = RunListing(progress, job, k7ZipTechnicalList, output);
    if (code != LTaskResult::Done) return code;
    L7ZipListing technical;
    if (!L7ZipReadTechnicalListing(output, technical)) {
        job.errorText = kUnreadableText;
        return LTaskResult::Failed;
    }
    job.editable = !technical.HasNote(kNotZipWarning) && technical.Property("Type") == "zip";
    for (const L7ZipRecord& record : technical.records) {
        if (record.Value("Encrypted") == "+") job.hasPassword = true;
    }
    return LTaskResult::Done;
}
