#pragma once
// The main window's model of an open archive: one folder record per folder
// (index 0 the archive's root), each with its entries, in the order of the
// archive's listing. The records hold copies of what the views show, never
// pointers into the archive's item list, so a reload or a change of the
// archive cannot leave a view reading freed items.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/threads/LTaskResult.h"

class LArchiveItem;
class LWaitable;

struct QXFolderEntry {
    std::string name;
    std::string folder;        // the folder holding it inside the archive; a folder's own full path for a folder
    std::int64_t time = 0;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    bool isFolder = false;
    std::int32_t record = -1;  // a folder's own record
};

struct QXFolderInfo {
    std::string name;               // the folder's own name; "" for the root
    std::string path;               // inside the archive, "a/b"; "" for the root
    std::int32_t parent = -1;
    std::vector<std::int32_t> children;  // sub-folder records, in the order they were found
    std::vector<QXFolderEntry> entries;
    // Entries by name and kind: an open-addressed table of entry positions
    // plus one (0 an empty slot), its size a power of two at least twice the
    // entries. One allocation per folder instead of one per entry.
    std::vector<std::uint32_t> index;

    // The entry of that name and kind, or null.
    const QXFolderEntry* Find(std::string_view entryName, bool folder) const;
};

// What the build found.
struct QXFolderTotals {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t totalSize = 0;  // sum of the files' sizes
};

// Builds the records from the archive's item list: every folder named by an
// item's path gets its record (made on first sight), duplicates of an entry
// are listed once (the first keeps a time when it had none). Cancel is polled
// through the progress interface (may be null). Done or Cancelled.
LTaskResult QXBuildFolderRecords(LWaitable* progress, const LArchiveItem* items, std::vector<QXFolderInfo>& records,
                                 QXFolderTotals& totals);

// Sums over a folder record and everything below it.
struct QXFolderContents {
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
};
QXFolderContents QXCountFolderContents(const std::vector<QXFolderInfo>& records, std::int32_t record);
