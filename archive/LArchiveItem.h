#pragma once
// One file or folder entry of an archive, and the singly linked lists of them.
//
// Items are small (their texts are LArchiveItemText: short ones inside the
// item, longer ones shared), since listings hold them by the hundred thousand.
//
// Every archive class describes its contents as a list of LArchiveItem
// records; the list owns its items. Lists are kept in display order: every
// folder before every file, then by name without regard to case (the folder
// field is not compared); items with equal names keep the order in which they
// were added.

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/LArchiveItemText.h"
#include "foundation/memory/LHugePages.h"
#include "foundation/text/LString.h"

// The fields of the main window's views for one item (the image archive
// keeps its nodes' data here). Most items never have any: an item makes
// them on first use and owns them alone.
struct LArchiveItemView {
    LArchiveItemText displayName;
    bool displayFlag = false;
    LArchiveItemText displayPath;
    std::uint64_t viewWide[2] = {};
    std::uint32_t viewWords[4] = {};
    std::uint64_t viewWideMore[2] = {};
    bool viewMark = false;
};

class LArchiveItem {
public:
    LArchiveItem* next = nullptr;
    LArchiveItemText name;    // the entry's own name, without any folder
    LArchiveItemText folder;  // the folder holding it, '/'-separated, no trailing '/'; "" for the root
    std::int64_t time = 0;           // seconds since 1970
    std::uint64_t packedSize = 0;    // bytes the entry takes inside the archive
    std::uint64_t size = 0;          // bytes once extracted
    std::uint64_t reservedWord = 0;  // zero in every item the archive classes build
    bool isFolder = false;
    // The entry's full name as the archive stores it, when the listing shows
    // it under another ("./a.txt", "/abs.txt" or "dir\file.txt" shown as
    // "a.txt", "abs.txt" or "dir/file.txt"): the changes find the very entry by
    // it. Empty when folder and name joined give the stored name.
    LArchiveItemText storedName;

    // The view fields (LArchiveItemView): Views() makes them on first use;
    // ViewFields() reads them, all cleared for an item that has none. They
    // live apart because listings hold items by the million and nearly none
    // has any: the item stays near a hundred bytes.
    LArchiveItemView& Views();
    const LArchiveItemView& ViewFields() const;

    LArchiveItem() = default;
    // An item for the file or folder at the path: its file name, the folder
    // flag and the file's creation time. A path that cannot be examined gives
    // a file item with time 0.
    explicit LArchiveItem(const char* path);
    // Copies every field except next (null), the reserved word and the view
    // mark (both zero).
    LArchiveItem(const LArchiveItem& other);
    // Copies every field, the reserved word and the view mark included; next
    // becomes null.
    LArchiveItem& operator=(const LArchiveItem& other);
    ~LArchiveItem() = default;

    // Items come from a pool of huge-page blocks (LFixedSizePool; the first
    // few hundred kilobytes on small pages, for the few items of most
    // archives): listings
    // make them by the hundred thousand, and page faults would cost more than
    // the reading itself. Sanitizer builds use the general heap, so that leaks
    // and stale items are still found.
    static void* operator new(std::size_t size);
    static void operator delete(void* item, std::size_t size) noexcept;
    // Has the memory of that many items ready (LFixedSizePool::Reserve), and
    // gives back what was made ready and not used.
    static void Reserve(std::size_t count);
    static void ReleaseReserve();

private:
    std::unique_ptr<LArchiveItemView> views_;
};

// True when a comes before b in list order: folders first, then strcasecmp of
// the names.
bool LArchiveItemPrecedes(const LArchiveItem& a, const LArchiveItem& b);

// Inserts the item into the list at its place in list order, after every item
// of the same kind whose name is equal without regard to case. Linear in the
// list's length: for whole listings use LArchiveItemCollector.
void LInsertArchiveItemSorted(LArchiveItem*& head, LArchiveItem* item);

// Operations on a list given by its head.
struct LArchiveItemList {
    // Deletes every item and leaves the head null.
    static void Clear(LArchiveItem*& head);
};

// Builds a sorted list from many items in O(n log n): collect the items, then
// Finish sorts them once and links them into the list. The result is the list
// that inserting each item in turn with LInsertArchiveItemSorted would give.
// Items not yet handed to a list are deleted with the collector.
class LArchiveItemCollector {
public:
    LArchiveItemCollector() = default;
    ~LArchiveItemCollector();
    LArchiveItemCollector(const LArchiveItemCollector&) = delete;
    LArchiveItemCollector& operator=(const LArchiveItemCollector&) = delete;

    // Takes ownership of the item.
    void Add(LArchiveItem* item);
    std::size_t Count() const { return items_.size(); }
    // Makes room for that many items, so that adding them copies nothing.
    void Reserve(std::size_t count);
    // Merges the collected items into the list (which must be in list order,
    // as every list built by these functions is); the collector is empty
    // afterwards.
    void Finish(LArchiveItem*& head);

    using Items = std::vector<LArchiveItem*, LHugePageAllocator<LArchiveItem*>>;

private:
    Items items_;
};

// The one item built from a path that the add operations work with.
class LArchiveItemHolder {
public:
    LArchiveItemHolder() = default;
    explicit LArchiveItemHolder(const char* path) { Set(path); }
    ~LArchiveItemHolder() { delete item; }
    LArchiveItemHolder(const LArchiveItemHolder&) = delete;
    LArchiveItemHolder& operator=(const LArchiveItemHolder&) = delete;

    // Copies the path and builds the item from it, deleting the item held before.
    void Set(const char* path);

    LShortString path;
    LArchiveItem* item = nullptr;
};
