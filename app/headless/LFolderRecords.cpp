#include "app/headless/LFolderRecords.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unordered_map>

#include "archive/LArchiveItem.h"
#include "foundation/memory/LHugePages.h"
#include "foundation/threads/LOrderedPool.h"
#include "foundation/threads/LWaitable.h"

namespace {

std::size_t HashOf(std::string_view name, bool folder) {
    const std::size_t hash = std::hash<std::string_view>()(name);
    return folder ? hash ^ 0x9e3779b97f4a7c15ULL : hash;
}

// The slot of the entry of that name and kind in the record's table, or of
// the empty slot where it belongs.
std::size_t SlotOf(const QXFolderInfo& record, std::string_view name, bool folder) {
    const std::size_t mask = record.index.size() - 1;
    for (std::size_t slot = HashOf(name, folder) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t held = record.index[slot];
        if (held == 0) return slot;
        const QXFolderEntry& entry = record.entries[held - 1];
        if (entry.isFolder == folder && entry.name == name) return slot;
    }
}

// Room for that many entries at most half full.
std::size_t TableSize(std::size_t entries) {
    std::size_t size = 4;
    while (size < entries * 2) size *= 2;
    return size;
}

// From this many items on, a listing is big: its records get huge pages and
// a few threads fill them.
constexpr std::size_t kBigListing = 65536;

// One step of the listing for a folder record: a sub-folder's entry (made
// when the folder was first seen) or a file item, in the listing's order.
struct Step {
    std::int32_t record;
    std::int32_t child;         // the sub-folder's record, or -1 for a file
    const LArchiveItem* item;   // the file item
};

// Hashes of the two look-up tables of the first pass: a folder's text as an
// item gives it, and a sub-folder by its parent record and name. Text keys
// take a string_view without making a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

using Steps = std::vector<Step, LHugePageAllocator<Step>>;

}  // namespace

// What the threads that fill the records read and write.
struct QXFolderRecordsRest::Work {
    Steps steps;
    std::vector<std::size_t> stepsOf;      // each record's steps
    std::vector<std::int64_t> times;       // each folder entry's time
    QXFolderInfo* records = nullptr;
    std::vector<QXFolderContents> counts;  // each record's own entries, as filled
    std::vector<QXFolderContents> listed;  // each record's own sums as listed (a build that ended early)
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

namespace {

using Work = QXFolderRecordsRest::Work;

class RecordMaker {
public:
    RecordMaker(QXFolderRecords& records, Steps& steps) : records_(records), steps_(steps) {}

    // The record of the folder text of an item, the folders it names made
    // on first sight with the item's time. storedText is the folder part of
    // the item's stored name when the listing shows it otherwise ("" when
    // not): each folder on the way notes how the items spell it.
    std::int32_t RecordOfFolder(std::string_view text, std::string_view storedText, std::int64_t time) {
        std::string_view key = text;
        if (!storedText.empty()) {
            pairKey_.assign(text);
            pairKey_ += '\0';
            pairKey_.append(storedText);
            key = pairKey_;
        }
        const auto known = byText_.find(key);
        if (known != byText_.end()) return known->second;
        const std::vector<std::size_t> ends = PartEnds(text);
        std::vector<std::size_t> storedEnds = storedText.empty() ? ends : PartEnds(storedText);
        // A stored text that names other folders than the shown one says
        // nothing of their spelling.
        if (storedEnds.size() != ends.size()) {
            storedText = text;
            storedEnds = ends;
        } else if (storedText.empty()) {
            storedText = text;
        }
        std::int32_t current = 0;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const std::size_t start = text.find_last_of("/\\", ends[i] - 1);
            const std::string_view part = text.substr(start == std::string_view::npos ? 0 : start + 1,
                                                      ends[i] - (start == std::string_view::npos ? 0 : start + 1));
            current = EnterFolder(current, part, time, false, text.substr(0, ends[i]), storedText.substr(0, storedEnds[i]));
        }
        byText_.emplace(std::string(key), current);
        return current;
    }

    // The sub-folder below `parent` named `name`, made when missing with that
    // time. A folder's own item gives a folder made earlier its time when it
    // had none (`ownItem`); a path through it does not. spelling and
    // storedSpelling are how the item that leads here spells the folder.
    std::int32_t EnterFolder(std::int32_t parent, std::string_view name, std::int64_t time, bool ownItem,
                             std::string_view spelling, std::string_view storedSpelling) {
        key_.assign(reinterpret_cast<const char*>(&parent), sizeof parent);
        key_.append(name);
        const auto [found, added] = byParentAndName_.try_emplace(key_, 0);
        if (!added) {
            std::int64_t& held = times_[static_cast<std::size_t>(found->second)];
            if (ownItem && held == 0) held = time;
            NoteSpelling(records_[static_cast<std::size_t>(found->second)], storedSpelling);
            return found->second;
        }
        const auto child = static_cast<std::int32_t>(records_.size());
        found->second = child;
        QXFolderInfo made;
        made.name.assign(name);
        const std::string& parentPath = records_[static_cast<std::size_t>(parent)].path;
        made.path = parentPath.empty() ? std::string(name) : parentPath + "/" + std::string(name);
        made.parent = parent;
        made.spelling.assign(spelling);
        if (storedSpelling != spelling) made.storedSpelling.assign(storedSpelling);
        records_[static_cast<std::size_t>(parent)].children.push_back(child);
        records_.push_back(std::move(made));
        times_.push_back(time);
        listed_.emplace_back();
        steps_.push_back({parent, child, nullptr});
        return child;
    }

    // A file item of the record, counted into its sums as listed.
    void CountFile(std::int32_t record, const LArchiveItem& item) {
        QXFolderContents& sums = listed_[static_cast<std::size_t>(record)];
        ++sums.files;
        sums.size += item.size;
        sums.packedSize += item.packedSize;
    }

    // Each folder entry's time, and each record's own sums as listed (its
    // sub-folders and every file item, a name listed twice counted twice).
    std::vector<std::int64_t> TakeTimes() { return std::move(times_); }
    std::vector<QXFolderContents> TakeListedSums() {
        for (std::size_t record = 0; record < listed_.size(); ++record)
            listed_[record].folders = records_[record].children.size();
        return std::move(listed_);
    }

private:
    // Where each folder name of the text ends ("." and empty parts are no
    // folders).
    static std::vector<std::size_t> PartEnds(std::string_view text) {
        std::vector<std::size_t> ends;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find_first_of("/\\", at);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view part = text.substr(at, end - at);
            if (!part.empty() && part != ".") ends.push_back(end);
            at = end + 1;
        }
        return ends;
    }

    // A stored spelling of the folder that is not the one it was made with.
    static void NoteSpelling(QXFolderInfo& record, std::string_view storedSpelling) {
        const std::string_view first = record.storedSpelling.empty() ? record.spelling : record.storedSpelling;
        if (storedSpelling == first) return;
        for (const std::string& other : record.otherSpellings)
            if (other == storedSpelling) return;
        record.otherSpellings.emplace_back(storedSpelling);
    }

    QXFolderRecords& records_;
    Steps& steps_;
    std::vector<std::int64_t> times_{0};  // each folder entry's time; the root has none
    std::vector<QXFolderContents> listed_{1};
    std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> byText_;
    std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> byParentAndName_;
    std::string key_;
    std::string pairKey_;
};

// The records of the folder texts seen so far, by the texts' identity: the
// items of a folder share their folder text, so most items find theirs
// without hashing or comparing it (an equal text of another identity is
// looked up by its letters, and gets an entry of its own). Open addressing
// in one array: a big listing looks up every item's folder here, and a
// node-based map costs a division and a chase through a node per item.
class FolderTexts {
public:
    FolderTexts() : slots_(64) {}

    // The record noted for the identity, or null when there is none yet;
    // Note adds one.
    const std::int32_t* Find(const LArchiveItemText::Identity& identity) const {
        const Slot& slot = slots_[SlotOfIdentity(identity)];
        return slot.used ? &slot.record : nullptr;
    }
    void Note(const LArchiveItemText::Identity& identity, std::int32_t record) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        Slot& slot = slots_[SlotOfIdentity(identity)];
        if (!slot.used) ++count_;
        slot = {identity, record, true};
    }

private:
    struct Slot {
        LArchiveItemText::Identity identity;
        std::int32_t record = 0;
        bool used = false;
    };

    // The slot is taken from the low bits: every bit of the identity must
    // reach them, or short names alike in their first bytes ("img_0001",
    // "img_0002") would share a slot.
    static std::size_t HashOfIdentity(const LArchiveItemText::Identity& identity) {
        std::uint64_t mixed = identity.first ^ (identity.second * 0x9e3779b97f4a7c15ULL);
        mixed ^= mixed >> 33;
        mixed *= 0xff51afd7ed558ccdULL;
        mixed ^= mixed >> 33;
        mixed *= 0xc4ceb9fe1a85ec53ULL;
        mixed ^= mixed >> 33;
        return static_cast<std::size_t>(mixed);
    }
    std::size_t SlotOfIdentity(const LArchiveItemText::Identity& identity) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = HashOfIdentity(identity) & mask;
        while (slots_[at].used && !(slots_[at].identity == identity)) at = (at + 1) & mask;
        return at;
    }
    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.used) Note(slot.identity, slot.record);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// An item's stored name without a folder's trailing separators; "" when it
// has none.
std::string_view StoredPathOf(const LArchiveItem& item) {
    std::string_view stored = item.storedName.view();
    while (stored.size() > 1 && (stored.back() == '/' || stored.back() == '\\')) stored.remove_suffix(1);
    return stored;
}

// The folder part of an item's stored name ("/" for "/abs.txt", "." for
// "./a.txt"), "" when it has none.
std::string_view StoredFolderOf(const LArchiveItem& item) {
    const std::string_view stored = StoredPathOf(item);
    const std::size_t slash = stored.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string_view() : stored.substr(0, slash == 0 ? 1 : slash);
}

// A folder text and a name joined as the archives join them: one '/'
// between, none after a folder that ends in a separator.
std::string JoinStored(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && !name.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined.append(name);
    return joined;
}

// The stored name an entry of the record has when its listing shows it
// otherwise, or null.
const std::string* StoredNameAt(const QXFolderInfo& record, std::uint32_t position) {
    const auto at = std::lower_bound(record.storedNames.begin(), record.storedNames.end(), position,
                                     [](const auto& held, std::uint32_t wanted) { return held.first < wanted; });
    return at != record.storedNames.end() && at->first == position ? &at->second : nullptr;
}

QXEntryLink LinkOfEntry(const QXFolderInfo& record, std::uint32_t position) {
    const QXFolderEntry& entry = record.entries[position];
    const std::string* stored = StoredNameAt(record, position);
    return {record.folderTexts[entry.folderText], entry.name, stored != nullptr ? *stored : std::string()};
}

std::string StoredNameOfLink(const QXEntryLink& link) {
    return link.storedName.empty() ? JoinStored(link.folder, link.name) : link.storedName;
}

// A further item shown as the entry at the position: kept unless it is the
// same stored entry again.
void NoteMoreLink(QXFolderInfo& record, std::uint32_t position, const LArchiveItem& item) {
    QXEntryLink link{item.folder.c_str(), item.name.c_str(), item.storedName.c_str()};
    if (link == LinkOfEntry(record, position)) return;
    for (const auto& [at, held] : record.moreLinks)
        if (at == position && held == link) return;
    record.moreLinks.emplace_back(position, std::move(link));
}

// Which of the record's folder texts is this one, added when new.
std::uint32_t FolderTextOf(QXFolderInfo& record, std::string_view text) {
    for (std::size_t at = record.folderTexts.size(); at-- > 0;)
        if (record.folderTexts[at] == text) return static_cast<std::uint32_t>(at);
    record.folderTexts.emplace_back(text);
    return static_cast<std::uint32_t>(record.folderTexts.size() - 1);
}

// Asks for the memory of the item's fields the records read (from its link
// and names to its sizes, and the tag of its stored name) ahead of reading
// them: a listing's items are visited in name order, scattered over the
// memory they were read into, and waiting for each in turn would cost more
// than the work.
void PrefetchItem(const LArchiveItem* item) {
    __builtin_prefetch(item);
    __builtin_prefetch(&item->size);
    __builtin_prefetch(reinterpret_cast<const char*>(&item->storedName) + sizeof(LArchiveItemText) - 1);
}

// How far ahead of the fill its items are asked for, in steps (of which the
// filling thread has about one in four).
constexpr std::size_t kFillPrefetchSteps = 32;
// How far ahead of the first pass the list is walked, in items.
constexpr std::size_t kListPrefetchItems = 8;

// How many threads fill the records of that many steps: one for a small
// listing, where starting threads costs more than it saves; at most one a
// core the process may run on. Records filled behind a shown folder leave
// a core to the window, whose first frame would otherwise wait for them.
std::size_t PartsFor(std::size_t steps, bool behindWindow) {
    if (steps < kBigListing) return 1;
    const std::size_t cores = static_cast<std::size_t>(LAvailableCores());
    return std::clamp<std::size_t>(behindWindow ? cores - 1 : cores, 1, 4);
}

// Fills the records [first, end) from their steps, in the listing's order,
// duplicates found through each record's table, and counts each record's
// own entries. The thread that has a progress interface polls it and
// answers false when cancelled; the others stop once the work's `stop` is
// set.
bool FillRecords(LWaitable* progress, Work& work, std::size_t first, std::size_t end) {
    const Steps& steps = work.steps;
    const std::vector<std::size_t>& stepsOf = work.stepsOf;
    QXFolderInfo* const records = work.records;
    const std::atomic<bool>& stop = work.stop;
    // Room was reserved on the slab: zeroing the tables here faults their
    // pages in on this thread.
    for (std::size_t record = first; record < end; ++record) records[record].index.assign(TableSize(stepsOf[record]), 0);
    for (std::size_t next = 0; next < steps.size(); ++next) {
        if ((next & 1023) == 1023) {
            if (progress != nullptr ? progress->IsSignalled() : stop.load(std::memory_order_relaxed)) return false;
        }
        if (next + kFillPrefetchSteps < steps.size()) {
            const Step& later = steps[next + kFillPrefetchSteps];
            const auto laterRecord = static_cast<std::size_t>(later.record);
            if (later.item != nullptr && laterRecord >= first && laterRecord < end) PrefetchItem(later.item);
        }
        const Step& step = steps[next];
        const auto at = static_cast<std::size_t>(step.record);
        if (at < first || at >= end) continue;
        QXFolderInfo& record = records[at];
        if (step.child >= 0) {
            // Folder entries are made once per folder: no duplicates.
            const QXFolderInfo& child = records[static_cast<std::size_t>(step.child)];
            record.index[SlotOf(record, child.name, true)] = static_cast<std::uint32_t>(record.entries.size() + 1);
            QXFolderEntry& made = record.entries.emplace_back();
            made.name = child.name;
            made.time = work.times[static_cast<std::size_t>(step.child)];
            made.isFolder = true;
            made.record = step.child;
            ++work.counts[at].folders;
            continue;
        }
        const LArchiveItem& item = *step.item;
        const std::string_view name(item.name.c_str());
        std::uint32_t& slot = record.index[SlotOf(record, name, false)];
        if (slot != 0) {
            QXFolderEntry& existing = record.entries[slot - 1];
            if (existing.time == 0) existing.time = item.time;
            NoteMoreLink(record, slot - 1, item);
            continue;
        }
        slot = static_cast<std::uint32_t>(record.entries.size() + 1);
        if (!item.storedName.IsEmpty()) record.storedNames.emplace_back(slot - 1, std::string(item.storedName.view()));
        QXFolderEntry& entry = record.entries.emplace_back();
        entry.name.assign(name);
        entry.folderText = FolderTextOf(record, item.folder.c_str());
        entry.time = item.time;
        entry.size = item.size;
        entry.packedSize = item.packedSize;
        QXFolderContents& counted = work.counts[at];
        ++counted.files;
        counted.size += item.size;
        counted.packedSize += item.packedSize;
    }
    return true;
}

// Where each of `parts` runs of the records [first, end) begins (and the
// last ends), each run with about as many steps as the others.
std::vector<std::size_t> SplitRecords(const std::vector<std::size_t>& stepsOf, std::size_t first, std::size_t end,
                                      std::size_t parts) {
    std::size_t total = 0;
    for (std::size_t record = first; record < end; ++record) total += stepsOf[record];
    std::vector<std::size_t> firstOfPart(parts + 1, end);
    firstOfPart[0] = first;
    for (std::size_t record = first, part = 1, sum = 0; record < end && part < parts; ++record) {
        sum += stepsOf[record];
        if (sum * parts >= total * part) firstOfPart[part++] = record + 1;
    }
    return firstOfPart;
}

// Each record's contents from its own sums. A folder's record comes after
// its parent's: from the last record back, each has its own sums and those
// of every record below it when it passes them on to its parent.
void SumRecords(QXFolderRecords& records, const std::vector<QXFolderContents>& own) {
    for (std::size_t at = 0; at < records.size(); ++at) records[at].contents = own[at];
    for (std::size_t at = records.size(); at-- > 0;) {
        const QXFolderInfo& record = records[at];
        if (record.parent < 0) continue;
        QXFolderContents& parent = records[static_cast<std::size_t>(record.parent)].contents;
        parent.files += record.contents.files;
        parent.folders += record.contents.folders;
        parent.size += record.contents.size;
        parent.packedSize += record.contents.packedSize;
    }
}

// The root's sums, everything below it included, are the archive's totals.
QXFolderTotals TotalsOf(const QXFolderRecords& records) {
    QXFolderTotals totals;
    totals.files = records[0].contents.files;
    totals.totalSize = records[0].contents.size;
    totals.folders = records.size() - 1;
    return totals;
}

}  // namespace

const QXFolderEntry* QXFolderInfo::Find(std::string_view entryName, bool folder) const {
    if (index.empty()) return nullptr;
    const std::uint32_t held = index[SlotOf(*this, entryName, folder)];
    return held == 0 ? nullptr : &entries[held - 1];
}

// Two passes, so that no entry is allocated on its own and no vector grows
// while filled: the first finds every item's folder record (making the
// records) and notes the steps in order; the second gives each record room
// for its steps at once, all on one slab, and fills it, duplicates found
// through its table.
LTaskResult QXBuildFolderRecords(LWaitable* progress, const LArchiveItem* items, QXFolderRecords& records,
                                 QXFolderTotals& totals, std::size_t expectedItems,
                                 std::unique_ptr<QXFolderRecordsRest>* rest) {
    if (rest != nullptr) rest->reset();
    records.clear();
    records.emplace_back();
    totals = QXFolderTotals();
    // Walking a big list only to count it costs a read of memory per item.
    std::size_t count = expectedItems;
    if (count == 0) {
        for (const LArchiveItem* item = items; item != nullptr; item = item->next) ++count;
    }
    // A big listing's records start on huge pages, with room for a folder
    // per sixteen items: growing from the heap would fault in (and copy) the
    // records page by page. Room not used is never touched.
    if (count >= kBigListing)
        records.reserve(std::max(count / 16, kLHugePageSize / sizeof(QXFolderInfo) + 1));
    auto work = std::make_unique<Work>();
    Steps& steps = work->steps;
    steps.reserve(count);
    RecordMaker maker(records, steps);
    std::size_t seen = 0;
    FolderTexts known;
    // A walker a few items ahead asks for the items' memory: the list's
    // links are followed one by one (the walker waits for each item's first
    // line), but the work on an item need not wait for the others.
    const LArchiveItem* ahead = items;
    for (std::size_t lead = 0; lead < kListPrefetchItems && ahead != nullptr; ++lead) ahead = ahead->next;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        if (ahead != nullptr) {
            PrefetchItem(ahead);
            ahead = ahead->next;
        }
        if (progress != nullptr && (++seen & 1023) == 0 && progress->IsSignalled()) return LTaskResult::Cancelled;
        const char* text = item->folder.c_str();
        const std::string_view storedFolder = StoredFolderOf(*item);
        std::int32_t current = 0;
        if (storedFolder.empty()) {
            const LArchiveItemText::Identity identity = item->folder.IdentityOf();
            if (const std::int32_t* held = known.Find(identity)) {
                current = *held;
            } else {
                current = maker.RecordOfFolder(text, storedFolder, item->time);
                known.Note(identity, current);
            }
        } else {
            current = maker.RecordOfFolder(text, storedFolder, item->time);
        }
        const std::string_view name(item->name.c_str());
        if (name.empty() || name == "..") continue;  // a folder entry of its own path, or no entry at all
        if (item->isFolder) {
            const std::string spelling = JoinStored(text, name);
            const std::string_view stored = StoredPathOf(*item);
            maker.EnterFolder(current, name, item->time, true, spelling, stored.empty() ? spelling : stored);
        } else {
            steps.push_back({current, -1, item});
            if (rest != nullptr) maker.CountFile(current, *item);
        }
    }

    std::vector<std::size_t>& stepsOf = work->stepsOf;
    stepsOf.assign(records.size(), 0);
    for (const Step& step : steps) ++stepsOf[static_cast<std::size_t>(step.record)];
    std::size_t room = 0;
    for (const std::size_t held : stepsOf)
        room += LSlab::RoomFor<QXFolderEntry>(held) + LSlab::RoomFor<std::uint32_t>(TableSize(held));
    const auto slab = std::make_shared<LSlab>(room);
    for (std::size_t record = 0; record < records.size(); ++record) {
        records[record].entries = QXFolderEntries(LSlabAllocator<QXFolderEntry>(slab));
        records[record].entries.reserve(stepsOf[record]);
        records[record].index = QXEntryTable(LSlabAllocator<std::uint32_t>(slab));
        records[record].index.reserve(TableSize(stepsOf[record]));
    }

    work->times = maker.TakeTimes();
    work->records = records.data();
    work->counts.assign(records.size(), QXFolderContents());

    // Asked to, a big listing's build ends with the root's entries: the
    // records below it are filled on while their first folder is shown.
    // Their sums meanwhile are those of the listing, which differ only where
    // a name is listed twice in a folder.
    const bool behindWindow = rest != nullptr && steps.size() >= kBigListing && records.size() > 1;
    const std::size_t parts = PartsFor(steps.size(), behindWindow);
    if (behindWindow) {
        if (!FillRecords(progress, *work, 0, 1)) return LTaskResult::Cancelled;
        work->listed = maker.TakeListedSums();
        SumRecords(records, work->listed);
        totals = TotalsOf(records);
        const std::vector<std::size_t> firstOfPart = SplitRecords(stepsOf, 1, records.size(), parts);
        // Owned first: its end stops and joins whatever threads started.
        Work& shared = *work;
        *rest = std::make_unique<QXFolderRecordsRest>(std::move(work));
        for (std::size_t part = 0; part < parts; ++part) {
            const std::size_t first = firstOfPart[part], end = firstOfPart[part + 1];
            shared.threads.emplace_back([&shared, first, end] { FillRecords(nullptr, shared, first, end); });
        }
        return LTaskResult::Done;
    }

    // A big listing's records are filled by a few threads at once, each
    // taking a run of records with about as many steps as the others.
    const std::vector<std::size_t> firstOfPart = SplitRecords(stepsOf, 0, records.size(), parts);
    std::atomic<std::size_t> helpersDone{0};
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part) {
        helpers.emplace_back([&, part] {
            FillRecords(nullptr, *work, firstOfPart[part], firstOfPart[part + 1]);
            ++helpersDone;
        });
    }
    bool filled = FillRecords(progress, *work, firstOfPart[0], firstOfPart[1]);
    // A Cancel while the others finish their shares stops them too.
    while (filled && helpersDone.load() < helpers.size()) {
        if (progress != nullptr && progress->IsSignalled()) filled = false;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    if (!filled) work->stop = true;
    for (std::thread& helper : helpers) helper.join();
    if (!filled) return LTaskResult::Cancelled;
    // Counted per record, no filling thread wrote where another one did.
    SumRecords(records, work->counts);
    totals = TotalsOf(records);
    return LTaskResult::Done;
}

QXFolderRecordsRest::QXFolderRecordsRest(std::unique_ptr<Work> work) : work_(std::move(work)) {}

QXFolderRecordsRest::~QXFolderRecordsRest() {
    work_->stop = true;
    for (std::thread& thread : work_->threads) thread.join();
}

bool QXFolderRecordsRest::Finish(QXFolderRecords& records, QXFolderTotals& totals) {
    for (std::thread& thread : work_->threads) thread.join();
    work_->threads.clear();
    // Only the records the threads filled get sums from what they counted.
    if (records.data() != work_->records || records.size() != work_->counts.size()) return false;
    const bool changed = work_->counts != work_->listed;
    SumRecords(records, work_->counts);
    totals = TotalsOf(records);
    return changed;
}

const std::string& QXFolderOfEntry(const QXFolderRecords& records, const QXFolderInfo& holder,
                                   const QXFolderEntry& entry) {
    if (entry.isFolder) return records[static_cast<std::size_t>(entry.record)].path;
    return holder.folderTexts[entry.folderText];
}

QXItemLinks QXLinksOfFolder(const QXFolderRecords& records, std::int32_t record) {
    QXItemLinks links;
    links.isFolder = true;
    if (record <= 0 || static_cast<std::size_t>(record) >= records.size()) return links;
    const QXFolderInfo& folder = records[static_cast<std::size_t>(record)];
    const std::string& spelling = folder.spelling.empty() ? folder.path : folder.spelling;
    // The folder as an item of its parent, split as listings split names: a
    // folder part that ends in '/' keeps it ("/abs" is "abs" in "/", "a//b"
    // is "b" in "a//"), so that joining them gives the spelling back.
    const std::size_t slash = spelling.find_last_of("/\\");
    if (slash == std::string::npos) {
        links.link.name = spelling;
    } else {
        const bool keep = slash == 0 || spelling[slash - 1] == '/' || spelling[slash - 1] == '\\';
        links.link.folder = spelling.substr(0, keep ? slash + 1 : slash);
        links.link.name = spelling.substr(slash + 1);
    }
    links.storedNames.push_back(folder.storedSpelling.empty() ? spelling : folder.storedSpelling);
    links.storedNames.insert(links.storedNames.end(), folder.otherSpellings.begin(), folder.otherSpellings.end());
    return links;
}

QXItemLinks QXLinksOfEntry(const QXFolderRecords& records, const QXFolderInfo& holder,
                           const QXFolderEntry& entry) {
    if (entry.isFolder) return QXLinksOfFolder(records, entry.record);
    QXItemLinks links;
    if (holder.entries.empty() || &entry < holder.entries.data() || &entry >= holder.entries.data() + holder.entries.size())
        return links;
    const auto position = static_cast<std::uint32_t>(&entry - holder.entries.data());
    links.link = LinkOfEntry(holder, position);
    links.storedNames.push_back(StoredNameOfLink(links.link));
    for (const auto& [at, link] : holder.moreLinks)
        if (at == position) links.storedNames.push_back(StoredNameOfLink(link));
    return links;
}

std::string QXDescribeAmbiguity(const std::string& shown, const std::vector<std::string>& storedNames) {
    std::string text = "\"" + shown + "\" stands for " + std::to_string(storedNames.size()) +
                       " entries of the archive, stored under different names: ";
    for (std::size_t i = 0; i < storedNames.size(); ++i) {
        if (i > 0) text += i + 1 == storedNames.size() ? " and " : ", ";
        text += "\"" + storedNames[i] + "\"";
    }
    text += ". Nothing was changed, since it cannot be told which of them is meant.";
    return text;
}

QXFolderContents QXCountFolderContents(const QXFolderRecords& records, std::int32_t record) {
    if (record < 0 || static_cast<std::size_t>(record) >= records.size()) return QXFolderContents();
    return records[static_cast<std::size_t>(record)].contents;
}
