/*
 * Reads an archive front to back through an LTarSource and an LTarReader for three purposes:
 * building the item list, finding damage, and describing one item. Each call opens the archive
 * anew and shares no state with the others. What ties them together is LTarListedName: the listing
 * names its items with it, and the properties lookup puts both the wanted path and each stored
 * name through it before comparing. In all three the loop runs while the reader yields entries,
 * and only the step that ends it tells a clean end from a failure.
 */
#include "formats/tar/LTarListing.h"

#include <strings.h>

#include <memory>

#include "archive/LArchiveBase.h"
#include "archive/LLongNamesText.h"
#include "archive/LArchiveItemMemoryAhead.h"
#include "archive/LListingFilter.h"
#include "formats/tar/LTarReader.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"
#include "foundation/time/LDateTime.h"

namespace {

constexpr const char* kEmptyFileText = "The file is empty: it holds no tar archive.";
// Cancel is polled once per this many entries.
constexpr std::uint64_t kCancelPollInterval = 256;

// The arguments in LTarFormatItemProperties must keep the order and the integer widths of these
// two formats.
constexpr const char* kTarFolderFormat = "Folder:  %s\r\nSub Files:  %lu\r\nUncompressed Size:  %llu\r\n";
constexpr const char* kTarFileFormat =
    "File Name:  %s\r\nRelative Path:  %s\r\n\nFile Size:  %lu Bytes\r\nModified Time:  %s\r\n\nChecksum:  "
    "0x%X\r\nGroup ID:  0x%X\r\nOwner ID:  0x%X\r\nLinked File:  %s";

// Ties the sleep block to a scope, so that each return of the listing, cancelled or failed, ends
// it. Copying is barred because a copy would end it a second time.
class SleepPrevented {
public:
    explicit SleepPrevented(const void* reference) { PreventSleepBegin(reference); }
    ~SleepPrevented() { PreventSleepEnd(); }
    SleepPrevented(const SleepPrevented&) = delete;
    SleepPrevented& operator=(const SleepPrevented&) = delete;
};

// The item of an entry: its last name part in the folder that holds it.
// False when either does not fit.
bool FillItem(LArchiveItem& item, const std::string& name) {
    // "a/b/c" splits into folder "a/b" and name "c"; without a slash the folder is empty.
    const std::size_t slash = name.rfind('/');
    const std::string_view whole(name);
    return item.folder.Set(slash == std::string::npos ? std::string_view() : whole.substr(0, slash)) &&
           item.name.Set(slash == std::string::npos ? whole : whole.substr(slash + 1));
}

}  // namespace

std::string LTarListedName(const std::string& stored, bool* isFolder) {
    std::string name;
    name.reserve(stored.size());
    std::size_t i = 0;
    const auto separator = [&](std::size_t at) { return stored[at] == '/' || stored[at] == '\\'; };
    // Taken from the stored text, since the loop below drops trailing separators.
    if (isFolder != nullptr) *isFolder = !stored.empty() && separator(stored.size() - 1);
    while (i < stored.size()) {
        while (i < stored.size() && separator(i)) ++i;
        const std::size_t start = i;
        while (i < stored.size() && !separator(i)) ++i;
        const std::string_view part(stored.data() + start, i - start);
        // A part is empty only after trailing separators, as the inner loop skips whole runs of
        // them. Joining before the next part, not after each one, keeps the result free of a
        // trailing '/'.
        if (part.empty() || part == ".") continue;
        if (!name.empty()) name += '/';
        name.append(part);
    }
    return name;
}

LTaskResult LTarListContents(LWaitable& progress, const char* archivePath, LTarListing& listing) {
    SleepPrevented sleep(&listing);
    char status[kLShortStringSize];
    LShortenWithEllipsis(status, sizeof status, archivePath, 50);
    progress.SetStatusText(status, 0);
    progress.SetIndeterminate();

    std::unique_ptr<LTarSource> source = LOpenTarSource(archivePath, listing.errorText);
    if (!source) return LTaskResult::Failed;
    // The reader works on the source, which is declared first and so outlives it.
    LTarReader reader(*source);
    const bool hideHidden = LListingHidesHiddenFiles();
    LArchiveItemCollector collector;
    LArchiveItemMemoryAhead memoryAhead;
    LTarEntry entry;
    LTarReader::Step step;
    while ((step = reader.Next(entry)) == LTarReader::Step::Entry) {
        // The count is taken before the increment, so the first entry polls, then the 257th.
        // Entries skipped below count as well.
        if (listing.entryCount++ % kCancelPollInterval == 0 && progress.IsSignalled()) return LTaskResult::Cancelled;
        bool isFolder = false;
        const std::string name = LTarListedName(entry.name, &isFolder);
        if (name.empty()) continue;
        // Owned here until collector.Add takes it, so both skips below must delete it.
        auto* item = new LArchiveItem();
        if (!FillItem(*item, name)) {
            // Does not stop the listing: the run still ends as Done, with a note in errorText.
            listing.longNames = true;
            delete item;
            continue;
        }
        // Tests the folder part only, not the item's own name.
        if (hideHidden && LListingHidesEntryIn(item->folder.c_str())) {
            delete item;
            continue;
        }
        item->isFolder = isFolder || entry.kind == LTarEntryKind::Folder;
        // A name shown otherwise than stored ("./a.txt", "/abs.txt") keeps
        // its stored name, so that the item names that very entry.
        std::string_view stored(entry.name);
        while (stored.size() > 1 && stored.back() == '/') stored.remove_suffix(1);
        // Trailing slashes were cut first so that an ordinary folder does not count as renamed:
        // "docs/" equals "docs" and stores nothing, while "./docs/" keeps "./docs".
        if (stored != name) item->storedName.Set(stored);
        item->time = entry.modificationTime;
        // Tar does not compress single entries, so both sizes are the same.
        item->size = item->packedSize = item->isFolder ? 0 : entry.size;
        collector.Add(item);
        memoryAhead.Built(collector.Count());
    }
    if (step == LTarReader::Step::Failed) {
        listing.notTar = reader.FoundNoTar();
        listing.errorText = reader.ErrorText();
        return LTaskResult::Failed;
    }
    if (reader.Position() == 0) {
        // Not a byte of tar data: no archive at all (zero blocks alone are
        // an empty archive).
        listing.errorText = kEmptyFileText;
        listing.notTar = true;
        return LTaskResult::Failed;
    }
    // Catches a cancel that came after the last poll in the loop. The items are handed over only
    // below, so a cancelled or failed run leaves listing.items untouched.
    if (progress.IsSignalled()) return LTaskResult::Cancelled;
    // A text next to Done is a remark, so callers must judge success by the result and not by an
    // empty errorText.
    if (listing.longNames) listing.errorText = kLongNamesNotListedText;
    collector.Finish(listing.items);
    return LTaskResult::Done;
}

LTarDamage LTarFindDamage(const char* archivePath) {
    LTarDamage damage;
    std::string error;
    std::unique_ptr<LTarSource> source = LOpenTarSource(archivePath, error);
    // An archive that cannot be opened also gives the empty answer; the opening error is not
    // passed on.
    if (!source) return damage;
    LTarReader reader(*source);
    LTarEntry entry;
    LTarReader::Step step;
    // The body is empty because advancing is the work: damage shows only in the step that ends the
    // loop.
    while ((step = reader.Next(entry)) == LTarReader::Step::Entry) {
    }
    if (step != LTarReader::Step::Failed || reader.FoundNoTar()) return damage;
    damage.text = reader.ErrorText();
    damage.cutEntry = reader.CutEntry();
    return damage;
}

bool LTarFormatItemProperties(const char* archivePath, const char* itemPath, LString& text) {
    if (archivePath == nullptr || itemPath == nullptr) return false;
    std::string error;
    std::unique_ptr<LTarSource> source = LOpenTarSource(archivePath, error);
    if (!source) return false;
    LTarReader reader(*source);
    const std::string path = itemPath;
    // The trailing '/' picks the mode: totals over a folder, or the details of one file.
    const bool folder = !path.empty() && path.back() == '/';
    const std::string folderName = LTarListedName(path);
    unsigned long files = 0;
    unsigned long long bytes = 0;
    LTarEntry entry;
    LTarReader::Step step;
    while ((step = reader.Next(entry)) == LTarReader::Step::Entry) {
        const std::string name = LTarListedName(entry.name);
        if (folder) {
            // The longer size makes the index of the '/' test valid, and that test keeps siblings
            // out: for "docs", "docs/a" counts but "docs2/a" and "docs" itself do not. Entries at
            // any depth below count, subfolders' own entries included.
            if (name.size() > folderName.size() && name.compare(0, folderName.size(), folderName) == 0 &&
                name[folderName.size()] == '/') {
                ++files;
                bytes += entry.size;
            }
            continue;
        }
        // Ignores case, unlike the folder test above. The first match answers, and the rest of the
        // archive is not read.
        if (strcasecmp(name.c_str(), folderName.c_str()) != 0) continue;
        const std::size_t slash = name.rfind('/');
        const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
        // Keeps its closing slash: "a/b/c.txt" shows "a/b/", and an entry at the top shows
        // nothing.
        const std::string relative = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        char when[64] = "";
        LDateTime(entry.modificationTime).FormatDateTime(when, sizeof when);
        text.Format(kTarFileFormat, fileName.c_str(), relative.c_str(), static_cast<unsigned long>(entry.size), when,
                    entry.checksum, entry.groupId, entry.ownerId,
                    entry.linkName.empty() ? "none" : entry.linkName.c_str());
        return true;
    }
    // Totals gathered before a failure are dropped, as they would be incomplete.
    if (step == LTarReader::Step::Failed) return false;
    if (folder) {
        text.Format(kTarFolderFormat, folderName.c_str(), files, bytes);
        return true;
    }
    // A missing item still answers true, with this text in place of properties; false is left for
    // archives that cannot be read and null arguments.
    text = "The file was not found or no properties are available.\r\n";
    return true;
}
