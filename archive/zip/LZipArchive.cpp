#include "archive/zip/LZipArchive.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "archive/LExtractProblems.h"
#include "archive/LListingFilter.h"
#include "archive/zip/LZipDosTime.h"
#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipNameRepair.h"
#include "archive/zip/LZipVolumes.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kSitxText =
    "This Zip archive has an SITx extension and cannot be edited. If you want to add or remove files from this "
    "archive use \"Convert to standard Zip Archive...\".";
constexpr const char* kLongNameText = "\"%s\" is not listed: its name is longer than 4,095 bytes.";
constexpr const char* kOthersNotListed = " Also not listed: ";
constexpr std::size_t kLongNameShownWidth = 60;

// Cancel is polled once per this many entries: polling can cost a system
// call, and listings hold hundreds of thousands of entries.
constexpr std::size_t kCancelPollInterval = 256;

// Builds the item of one entry's listing name (LZipSplitListingName). False
// when the name or the folder does not fit.
bool FillItemNames(LArchiveItem& item, const std::string& listingName) {
    const LZipListingParts parts = LZipSplitListingName(listingName);
    item.isFolder = parts.isFolder;
    return item.folder.Set(parts.folder) && item.name.Set(parts.name);
}

bool FirstFourBytesAre(const char* path, std::uint32_t value) {
    int fd = LZipOpenArchiveFile(path, false);
    if (fd < 0) return false;
    LZipFileSource source(fd);
    std::uint32_t first = 0;
    bool same = LZipPeekUInt32(source, 0, first) && first == value;
    close(fd);
    return same;
}

}  // namespace

LZipArchive::~LZipArchive() {
    if (ownsCombinedTemporaryFile && !combinedTemporaryFile.IsEmpty()) unlink(combinedTemporaryFile.c_str());
}

namespace {

// Builds the items of the listing straight from the central headers.
class ListingSink final : public LZipEntrySink {
public:
    ListingSink(LWaitable& progress, const char* archivePath) : progress_(progress), archivePath_(archivePath) {
        LShortString archiveExtension;
        PathGetExtension(archiveExtension, archivePath);
        catalogArchive_ = strcasecmp(archiveExtension.c_str(), ".bkz") == 0;
        hideHidden_ = LListingHidesHiddenFiles();
    }
    ~ListingSink() override { OnRestart(); }

    bool OnEntry(const LZipDirectoryEntry& entry) override {
        if (seen_++ % kCancelPollInterval == 0 && progress_.IsSignalled()) return false;
        const bool backslash = entry.name.find('\\') != std::string::npos;
        name_.assign(entry.name, 0, entry.name.find('\0'));
        std::replace(name_.begin(), name_.end(), '\\', '/');
        if (catalogArchive_ && name_ == "_VN_Zip_Catalog.bls") return true;
        if (name_.compare(0, 8, "__MACOSX") == 0 || name_ == ".DS_Store" || name_.empty()) return true;
        LArchiveItem* item = MakeItem(name_);
        if (item == nullptr) return true;
        item->packedSize = entry.compressedSize;
        item->size = entry.uncompressedSize;
        item->time = DosDateTimeToTime(entry.DosDate(), entry.DosTime());
        if (entry.IsEncrypted()) anyEncrypted = true;
        if (backslash) {
            // Shown with '/', stored with '\': the item keeps the name the
            // archive stores, as `unzip -Z1` prints it.
            item->storedName.Set(std::string_view(entry.name).substr(0, entry.name.find('\0')));
            backslashItems_.push_back({items_.size(), entry.name});
        }
        items_.push_back(item);
        return true;
    }

    void OnRestart() override {
        for (LArchiveItem* item : items_) delete item;
        items_.clear();
        backslashItems_.clear();
        notListed = LExtractProblems();
        anyEncrypted = false;
    }

    // An entry whose name reads as another entry's once '\' is read as '/'
    // keeps its stored name (LZipListingNames): two entries must never be
    // listed under one name.
    void KeepNamesApart() {
        if (backslashItems_.empty()) return;
        LZipDirectory directory;
        if (!LZipReadCentralDirectory(directory, archivePath_)) return;
        const LZipListingNames listed(directory);
        std::unordered_set<std::string> keepStored;
        for (std::size_t i = 0; i < directory.Count(); ++i)
            if (listed[i].find('\\') != std::string_view::npos) keepStored.insert(directory.At(i).name);
        if (keepStored.empty()) return;
        for (const auto& [index, stored] : backslashItems_) {
            if (!keepStored.count(stored)) continue;
            LArchiveItem* named = MakeItem(stored.substr(0, stored.find('\0')));
            if (named != nullptr) {
                named->packedSize = items_[index]->packedSize;
                named->size = items_[index]->size;
                named->time = items_[index]->time;
            }
            delete items_[index];
            items_[index] = named;  // null when it no longer fits: not listed
        }
        items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    }

    // Sorts the items into the list. Entries arrive in the archive's order;
    // equal names keep the reverse of that order, as they always have.
    // Answers how many items it sorted in.
    std::size_t Finish(LArchiveItem*& list) {
        LArchiveItemCollector collector;
        collector.Reserve(items_.size());
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) collector.Add(*it);
        std::vector<LArchiveItem*>().swap(items_);
        backslashItems_.clear();
        const std::size_t count = collector.Count();
        collector.Finish(list);
        return count;
    }

    LExtractProblems notListed;
    bool anyEncrypted = false;

private:
    // The item of a listing name; null (and the entry noted as not listed)
    // when its name does not fit, or when the hidden-files setting hides it.
    LArchiveItem* MakeItem(const std::string& listingName) {
        auto* item = new LArchiveItem();
        if (!FillItemNames(*item, listingName)) {
            delete item;
            LString text;
            text.Format(kLongNameText, LEntryNameShown(listingName, kLongNameShownWidth).c_str());
            notListed.Add(listingName, text.c_str());
            return nullptr;
        }
        if (hideHidden_ && LListingHidesEntryIn(item->folder.c_str())) {
            delete item;
            return nullptr;
        }
        return item;
    }

    LWaitable& progress_;
    const char* archivePath_;
    bool catalogArchive_ = false;
    bool hideHidden_ = false;
    std::uint64_t seen_ = 0;
    std::string name_;
    std::vector<LArchiveItem*> items_;
    std::vector<std::pair<std::size_t, std::string>> backslashItems_;  // index in items_, stored name
};

}  // namespace

LTaskResult LZipArchive::ReadContentsWorker(LWaitable& progress, const char* archivePath, LArchiveItem*& list,
                                            bool& hasPasswordOut, std::size_t& listedOut) {
    PreventSleepBegin(this);
    struct SleepEnd {
        ~SleepEnd() { PreventSleepEnd(); }
    } sleepEnd;
    char status[kLShortStringSize];
    LShortenWithEllipsis(status, sizeof status, archivePath, 50);
    progress.SetStatusText(status, 0);

    ListingSink sink(progress, archivePath);
    LZipDirectoryReport report;
    LTaskResult read = LZipReadCentralDirectoryInto(sink, archivePath, &report);
    if (read == LTaskResult::Cancelled) return read;
    // No end record, or one whose entries cannot be found at all: garbage,
    // or an archive too damaged to show anything of.
    if (read != LTaskResult::Done || (report.read == 0 && report.stated > 0)) {
        errorText = kZipUnreadableText;
        return LTaskResult::Failed;
    }
    // A copy cut before its first whole header holds nothing to show.
    if (report.truncated && report.read == 0) {
        errorText.Set(std::string_view(LZipDescribeDamage(report)));
        return LTaskResult::Failed;
    }
    // Names stored with '\' are shown with '/' and never written here:
    // opening an archive leaves its file as it is (LZipNameRepair).
    sink.KeepNamesApart();
    // A damaged directory is listed as far as it can be read, and the text
    // says so; entries that cannot be listed are named.
    LExtractProblems problems;
    if (report.damaged) problems.Add("", LZipDescribeDamage(report));
    problems.Append(sink.notListed);
    if (problems.Any()) errorText.Set(std::string_view(problems.Summary(kOthersNotListed)));
    hasPasswordOut = sink.anyEncrypted;
    listedOut = sink.Finish(list);
    return LTaskResult::Done;
}

LArchiveResult LZipArchive::ReadContents(const char* archivePath, void* ownerView) {
    LArchiveItemList::Clear(items);
    errorText = "";
    bool anyEncrypted = false;
    LArchiveItem* list = nullptr;
    std::size_t listed = 0;
    listedItemCount = 0;
    LTaskResult code = LRunProgressTask(ownerView, "Reading Contents ...", 0, [&](LWaitable& progress) {
        return ReadContentsWorker(progress, archivePath, list, anyEncrypted, listed);
    });
    if (code != LTaskResult::Done) {
        LArchiveItemList::Clear(list);
        if (code == LTaskResult::Cancelled) return LArchiveResult::Cancelled;
        editable = false;
        awaitingListing = false;
        if (errorText.IsEmpty()) errorText = kZipUnreadableText;
        return LArchiveResult::Failed;
    }
    items = list;
    listedItemCount = listed;
    hasPassword = anyEncrypted;
    isEmpty = items == nullptr;
    RefreshModificationTime();
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo end;
    if (!LZipReadEndOfCentralDirectory(archivePath, record, &end)) {
        // Listed without an end record: a truncated copy, shown as far as it
        // goes (its text says so) and never changed.
        multiVolume = false;
        volumeNames.Clear();
        editable = false;
        return LArchiveResult::Done;
    }
    multiVolume = end.thisDisk != 0;
    CollectVolumeNames();
    editable = !multiVolume;
    if (FirstFourBytesAre(archivePath, kZipSitxMarker)) {
        errorText = kSitxText;
        editable = false;
    }
    LShortString archiveExtension;
    PathGetExtension(archiveExtension, archivePath);
    if (strcasecmp(archiveExtension.c_str(), ".jar") == 0 || strcasecmp(archiveExtension.c_str(), ".nco") == 0)
        editable = false;
    return LArchiveResult::Done;
}

bool LZipArchive::GetItemPropertiesText(const char* itemPath, LString& text) {
    LZipDirectory directory;
    LZipReadCentralDirectory(directory, path.c_str());
    LZipBuildPropertiesText(directory, itemPath, text);
    return true;
}

namespace {

// Stops at the first entry that carries the encryption flag.
class EncryptedEntryFinder : public LZipEntrySink {
public:
    bool found = false;
    bool OnEntry(const LZipDirectoryEntry& entry) override {
        found = entry.IsEncrypted();
        return !found;
    }
    void OnRestart() override { found = false; }
};

}  // namespace

bool LZipArchive::IsPasswordProtected(const char* archivePath) {
    EncryptedEntryFinder finder;
    LZipReadCentralDirectoryInto(finder, archivePath != nullptr && *archivePath != 0 ? archivePath : path.c_str());
    if (finder.found) hasPassword = true;
    return finder.found;
}

bool LZipArchive::ContainsEntry(const char* name) {
    LZipDirectory directory;
    if (!LZipReadCentralDirectory(directory, path.c_str())) return false;
    return LZipFindEntry(directory, name ? name : "");
}

bool LZipArchive::FindEntryInDirectory(LZipDirectory* directory, const char* name) {
    return directory != nullptr && LZipFindEntry(*directory, name ? name : "");
}

bool LZipArchive::SetArchivePath(const char* newPath) {
    if (!LArchiveBase::SetArchivePath(newPath)) return false;
    if (!workingFolder.IsEmpty() && LFolderExists(workingFolder.c_str())) workingFolderReady = true;
    return true;
}

void LZipArchive::CollectVolumeNames() {
    volumeNames.Clear();
    for (const std::string& volume : LZipCollectVolumePaths(path.c_str())) volumeNames.Add(volume.c_str());
}

bool LZipArchive::ReadEndOfCentralDirectory(const char* archivePath, std::uint8_t (&record)[kZipEndRecordSize]) {
    return LZipReadEndOfCentralDirectory(archivePath, record);
}

bool LZipArchive::IsSplitZip(const char* archivePath) { return LZipIsSplitArchive(archivePath); }

std::vector<std::string> LZipArchive::CollectVolumePaths(const char* archivePath) {
    return LZipCollectVolumePaths(archivePath);
}

bool LZipArchive::FindSplitPart(LShortString& destination, const char* base, std::uint32_t partNumber) {
    return ::FindSplitPart(destination, base, partNumber);
}

bool LZipArchive::ReadCentralDirectory(LZipDirectory& directory, const char* archivePath) {
    return LZipReadCentralDirectory(directory, archivePath);
}

LTaskResult LZipArchive::RepairEntryNames(LWaitable* progress, const char* archivePath, bool* zip64) {
    return LZipRepairEntryNames(progress, archivePath, zip64);
}

bool LZipArchive::GetEntryName(const LZipDirectory& directory, LShortString& name) {
    const LZipDirectoryEntry* entry = directory.Current();
    if (entry == nullptr) {
        name.Set("");
        return false;
    }
    return LZipGetEntryName(*entry, name);
}

void LZipArchive::GetFolderStatistics(LZipFolderStatistics& statistics, const LZipDirectory& directory,
                                      const char* folder, bool prefixMode) {
    LZipGetFolderStatistics(statistics, directory, folder, prefixMode);
}

