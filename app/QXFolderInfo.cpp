#include "app/QXFolderInfo.h"

#include <functional>
#include <unordered_map>

#include "archive/LArchiveItem.h"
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

class RecordMaker {
public:
    RecordMaker(std::vector<QXFolderInfo>& records, std::vector<Step>& steps) : records_(records), steps_(steps) {}

    // The record of the folder text of an item, the folders it names made
    // on first sight with the item's time.
    std::int32_t RecordOfFolder(std::string_view text, std::int64_t time) {
        const auto known = byText_.find(text);
        if (known != byText_.end()) return known->second;
        std::int32_t current = 0;
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t slash = rest.find_first_of("/\\");
            const std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            if (part.empty() || part == ".") continue;
            current = EnterFolder(current, part, time, false);
        }
        byText_.emplace(std::string(text), current);
        return current;
    }

    // The sub-folder below `parent` named `name`, made when missing with that
    // time. A folder's own item gives a folder made earlier its time when it
    // had none (`ownItem`); a path through it does not.
    std::int32_t EnterFolder(std::int32_t parent, std::string_view name, std::int64_t time, bool ownItem) {
        key_.assign(reinterpret_cast<const char*>(&parent), sizeof parent);
        key_.append(name);
        const auto [found, added] = byParentAndName_.try_emplace(key_, 0);
        if (!added) {
            std::int64_t& held = times_[static_cast<std::size_t>(found->second)];
            if (ownItem && held == 0) held = time;
            return found->second;
        }
        const auto child = static_cast<std::int32_t>(records_.size());
        found->second = child;
        QXFolderInfo made;
        made.name.assign(name);
        const std::string& parentPath = records_[static_cast<std::size_t>(parent)].path;
        made.path = parentPath.empty() ? std::string(name) : parentPath + "/" + std::string(name);
        made.parent = parent;
        records_[static_cast<std::size_t>(parent)].children.push_back(child);
        records_.push_back(std::move(made));
        times_.push_back(time);
        steps_.push_back({parent, child, nullptr});
        return child;
    }

    std::int64_t TimeOf(std::int32_t record) const { return times_[static_cast<std::size_t>(record)]; }

private:
    std::vector<QXFolderInfo>& records_;
    std::vector<Step>& steps_;
    std::vector<std::int64_t> times_{0};  // each folder entry's time; the root has none
    std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> byText_;
    std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> byParentAndName_;
    std::string key_;
};

}  // namespace

const QXFolderEntry* QXFolderInfo::Find(std::string_view entryName, bool folder) const {
    if (index.empty()) return nullptr;
    const std::uint32_t held = index[SlotOf(*this, entryName, folder)];
    return held == 0 ? nullptr : &entries[held - 1];
}

// Two passes, so that no entry is allocated on its own and no vector grows
// while filled: the first finds every item's folder record (making the
// records) and notes the steps in order; the second gives each record room
// for its steps at once and fills it, duplicates found through its table.
LTaskResult QXBuildFolderRecords(LWaitable* progress, const LArchiveItem* items, std::vector<QXFolderInfo>& records,
                                 QXFolderTotals& totals) {
    records.clear();
    records.emplace_back();
    totals = QXFolderTotals();
    std::size_t count = 0;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) ++count;
    std::vector<Step> steps;
    steps.reserve(count);
    RecordMaker maker(records, steps);
    std::size_t seen = 0;
    // Listings hold many items of a folder in a row: the previous item's
    // folder is taken again without a look-up.
    const char* lastText = nullptr;
    std::int32_t lastRecord = 0;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        if (progress != nullptr && (++seen & 1023) == 0 && progress->IsSignalled()) return LTaskResult::Cancelled;
        const char* text = item->folder.c_str();
        std::int32_t current = lastRecord;
        if (lastText == nullptr || std::string_view(text) != lastText) {
            current = maker.RecordOfFolder(text, item->time);
            lastText = text;
            lastRecord = current;
        }
        const std::string_view name(item->name.c_str());
        if (name.empty() || name == "..") continue;  // a folder entry of its own path, or no entry at all
        if (item->isFolder) {
            maker.EnterFolder(current, name, item->time, true);
        } else {
            steps.push_back({current, -1, item});
        }
    }

    std::vector<std::size_t> stepsOf(records.size(), 0);
    for (const Step& step : steps) ++stepsOf[static_cast<std::size_t>(step.record)];
    for (std::size_t record = 0; record < records.size(); ++record) {
        records[record].entries.reserve(stepsOf[record]);
        records[record].index.assign(TableSize(stepsOf[record]), 0);
    }
    for (const Step& step : steps) {
        if (progress != nullptr && (++seen & 1023) == 0 && progress->IsSignalled()) return LTaskResult::Cancelled;
        QXFolderInfo& record = records[static_cast<std::size_t>(step.record)];
        if (step.child >= 0) {
            // Folder entries are made once per folder: no duplicates.
            const QXFolderInfo& child = records[static_cast<std::size_t>(step.child)];
            record.index[SlotOf(record, child.name, true)] = static_cast<std::uint32_t>(record.entries.size() + 1);
            QXFolderEntry& made = record.entries.emplace_back();
            made.name = child.name;
            made.folder = child.path;
            made.time = maker.TimeOf(step.child);
            made.isFolder = true;
            made.record = step.child;
            continue;
        }
        const LArchiveItem& item = *step.item;
        const std::string_view name(item.name.c_str());
        std::uint32_t& slot = record.index[SlotOf(record, name, false)];
        if (slot != 0) {
            QXFolderEntry& existing = record.entries[slot - 1];
            if (existing.time == 0) existing.time = item.time;
            continue;
        }
        slot = static_cast<std::uint32_t>(record.entries.size() + 1);
        QXFolderEntry& entry = record.entries.emplace_back();
        entry.name.assign(name);
        entry.folder.assign(item.folder.c_str());
        entry.time = item.time;
        entry.size = item.size;
        entry.packedSize = item.packedSize;
        ++totals.files;
        totals.totalSize += item.size;
    }
    totals.folders = records.size() - 1;
    return LTaskResult::Done;
}

QXFolderContents QXCountFolderContents(const std::vector<QXFolderInfo>& records, std::int32_t record) {
    QXFolderContents sums;
    if (record < 0 || static_cast<std::size_t>(record) >= records.size()) return sums;
    std::vector<std::int32_t> pending{record};
    while (!pending.empty()) {
        const QXFolderInfo& here = records[static_cast<std::size_t>(pending.back())];
        pending.pop_back();
        for (const QXFolderEntry& entry : here.entries) {
            if (entry.isFolder) {
                ++sums.folders;
                if (entry.record >= 0) pending.push_back(entry.record);
            } else {
                ++sums.files;
                sums.size += entry.size;
                sums.packedSize += entry.packedSize;
            }
        }
    }
    return sums;
}
