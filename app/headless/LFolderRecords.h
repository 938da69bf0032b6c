#pragma once
// The main window's model of an open archive: one folder record per folder
// (index 0 the archive's root), each with its entries, in the order of the
// archive's listing. The records hold copies of what the views show, never
// pointers into the archive's item list, so a reload or a change of the
// archive cannot leave a view reading freed items.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/memory/LHugePages.h"
#include "foundation/memory/LSlab.h"
#include "foundation/threads/LTaskResult.h"

class LArchiveItem;
class LWaitable;

// The stored entry a shown item stands for: the item the archive's listing
// made for it (its folder and name as listed, and its stored name when the
// listing shows it otherwise). A change hands the archive exactly this item,
// never one made again from the names shown, which may be spelled otherwise
// ("./a.txt" and "/abs.txt" show as "a.txt" and "abs.txt" of the root).
// A folder's link names it as the items spell it ("./docs" is "docs" in
// folder ".").
struct QXEntryLink {
    std::string folder;
    std::string name;
    std::string storedName;
    bool operator==(const QXEntryLink&) const = default;
};

struct QXFolderEntry {
    std::string name;
    std::int64_t time = 0;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::int32_t record = -1;     // a folder's own record
    std::uint32_t folderText = 0; // a file's: which of its record's folder texts its item gives
    bool isFolder = false;
};

// Sums over a folder record and everything below it.
struct QXFolderContents {
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    bool operator==(const QXFolderContents&) const = default;
};

// A record's entries and look-up table: all records' come from one slab.
using QXFolderEntries = std::vector<QXFolderEntry, LSlabAllocator<QXFolderEntry>>;
using QXEntryTable = std::vector<std::uint32_t, LSlabAllocator<std::uint32_t>>;

struct QXFolderInfo {
    std::string name;               // the folder's own name; "" for the root
    std::string path;               // inside the archive, "a/b"; "" for the root
    std::int32_t parent = -1;
    std::vector<std::int32_t> children;  // sub-folder records, in the order they were found
    QXFolderEntries entries;
    // Entries by name and kind: an open-addressed table of entry positions
    // plus one (0 an empty slot), its size a power of two at least twice the
    // entries. One allocation per folder instead of one per entry.
    QXEntryTable index;
    // The folder as the archive's items spell it (its link's folder text, and
    // the stored spelling, "" when it reads as path), and the other stored
    // spellings that show as this folder ("./docs" and "docs").
    std::string spelling;
    std::string storedSpelling;
    std::vector<std::string> otherSpellings;
    // The folder texts the items of its file entries give ("docs" and
    // "./docs"): most records have one.
    std::vector<std::string> folderTexts;
    // The stored names of file entries whose listing shows them otherwise,
    // by entry position (in order; most entries have none).
    std::vector<std::pair<std::uint32_t, std::string>> storedNames;
    // Further stored entries shown as one file entry of the record ("/abs.txt"
    // and "abs.txt" as "abs.txt"): the entry's position and the link.
    std::vector<std::pair<std::uint32_t, QXEntryLink>> moreLinks;
    // What it holds, everything below it included.
    QXFolderContents contents;

    // The entry of that name and kind, or null.
    const QXFolderEntry* Find(std::string_view entryName, bool folder) const;
};

// The records of an archive. A big listing's records take a few hundred bytes
// each: they go to huge pages, which fault in once instead of page by page.
using QXFolderRecords = std::vector<QXFolderInfo, LHugePageAllocator<QXFolderInfo>>;

// The folder holding the entry inside the archive, as its item gives it; a
// folder's own full path for a folder.
const std::string& QXFolderOfEntry(const QXFolderRecords& records, const QXFolderInfo& holder,
                                   const QXFolderEntry& entry);

// What the build found.
struct QXFolderTotals {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t totalSize = 0;  // sum of the files' sizes
};

class QXFolderRecordsRest;

// Builds the records from the archive's item list: every folder named by an
// item's path gets its record (made on first sight), duplicates of an entry
// are listed once (the first keeps a time when it had none). Cancel is polled
// through the progress interface (may be null). Done or Cancelled.
// expectedItems is about how many items the list holds, where the caller
// knows it (the listing's count): room is made for that many instead of
// counting them first (0: they are counted). Only sizes depend on it.
// Given `rest`, a big listing's build ends once the root's entries are in:
// the others are filled by threads that go on (see QXFolderRecordsRest), and
// *rest is set; a small listing's build fills them all and leaves it null.
LTaskResult QXBuildFolderRecords(LWaitable* progress, const LArchiveItem* items, QXFolderRecords& records,
                                 QXFolderTotals& totals, std::size_t expectedItems = 0,
                                 std::unique_ptr<QXFolderRecordsRest>* rest = nullptr);

// The entries of the records below the root, filled by threads after the
// build has answered. Until Finish, the sums of each record and the totals
// count every file item of the listing (a name listed twice in a folder is
// counted twice), the records must not move (a move of the whole vector
// keeps them where they are) and those below the root are read only for
// their names, paths, parents, children and sums. The items the build read
// must stay until then. Destroyed without Finish, the threads are stopped.
class QXFolderRecordsRest {
public:
    struct Work;
    explicit QXFolderRecordsRest(std::unique_ptr<Work> work);
    QXFolderRecordsRest(const QXFolderRecordsRest&) = delete;
    QXFolderRecordsRest& operator=(const QXFolderRecordsRest&) = delete;
    ~QXFolderRecordsRest();

    // Waits for the threads and sets the sums from the entries filled;
    // answers whether any differ from the sums given before.
    bool Finish(QXFolderRecords& records, QXFolderTotals& totals);

private:
    std::unique_ptr<Work> work_;
};

// What a shown item stands for in the archive: its link, and the stored
// names of every entry shown as it (more than one when several stored names
// show as the one item: a change must not pick one of them).
struct QXItemLinks {
    QXEntryLink link;
    bool isFolder = false;
    std::vector<std::string> storedNames;
    bool Ambiguous() const { return storedNames.size() > 1; }
};
// The links of an entry of the record, or of a folder record itself.
QXItemLinks QXLinksOfEntry(const QXFolderRecords& records, const QXFolderInfo& holder,
                           const QXFolderEntry& entry);
QXItemLinks QXLinksOfFolder(const QXFolderRecords& records, std::int32_t record);
// What the user is told when a change would have to pick one of them:
// "\"abs.txt\" stands for 2 entries of the archive stored under other names:
// \"/abs.txt\" and \"abs.txt\". Nothing was changed: ..."
std::string QXDescribeAmbiguity(const std::string& shown, const std::vector<std::string>& storedNames);

// Sums over a folder record and everything below it: kept by the build in
// each record.
QXFolderContents QXCountFolderContents(const QXFolderRecords& records, std::int32_t record);
