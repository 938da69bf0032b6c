#include "app/QXFolderInfo.h"

#include <string_view>

#include "archive/LArchiveItem.h"
#include "foundation/threads/LWaitable.h"

namespace {

// The index key of an entry: 'd' or 'f', then the name. Built in the
// caller's buffer, which keeps its room from one entry to the next.
const std::string& Key(std::string& key, std::string_view name, bool folder) {
    key.assign(1, folder ? 'd' : 'f');
    key.append(name);
    return key;
}

// The folder record below `parent` named `name`, made when missing; entry
// receives the index of its entry in the parent's record.
std::int32_t EnterFolder(std::vector<QXFolderInfo>& records, std::int32_t parent, std::string_view name,
                         std::int64_t time, std::string& key, std::size_t& entry) {
    QXFolderInfo& here = records[static_cast<std::size_t>(parent)];
    const auto [found, added] = here.index.try_emplace(Key(key, name, true), here.entries.size());
    entry = found->second;
    if (!added && here.entries[entry].record >= 0) return here.entries[entry].record;
    const auto childIndex = static_cast<std::int32_t>(records.size());
    QXFolderInfo child;
    child.name.assign(name);
    child.path = here.path.empty() ? std::string(name) : here.path + "/" + std::string(name);
    child.parent = parent;
    if (added) {
        QXFolderEntry& made = here.entries.emplace_back();
        made.name.assign(name);
        made.folder = child.path;
        made.time = time;
        made.isFolder = true;
    }
    here.entries[entry].record = childIndex;
    here.children.push_back(childIndex);
    records.push_back(std::move(child));  // `here` is not used past this point
    return childIndex;
}

}  // namespace

const QXFolderEntry* QXFolderInfo::Find(const std::string& entryName, bool folder) const {
    std::string key;
    auto found = index.find(Key(key, entryName, folder));
    return found == index.end() ? nullptr : &entries[found->second];
}

LTaskResult QXBuildFolderRecords(LWaitable* progress, const LArchiveItem* items, std::vector<QXFolderInfo>& records,
                                 QXFolderTotals& totals) {
    records.clear();
    records.emplace_back();
    totals = QXFolderTotals();
    std::size_t seen = 0;
    std::string key;
    // Listings keep the entries of a folder together: the folder of the
    // previous item is found again without walking its path.
    std::string lastFolder;
    std::int32_t lastRecord = -1;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        if (progress != nullptr && (++seen & 1023) == 0 && progress->IsSignalled()) return LTaskResult::Cancelled;
        std::int32_t current = 0;
        if (lastRecord >= 0 && lastFolder == item->folder.c_str()) {
            current = lastRecord;
        } else {
            // Walk the item's folder from the root, making the folders it names.
            std::string_view folder(item->folder.c_str());
            while (!folder.empty()) {
                const std::size_t slash = folder.find_first_of("/\\");
                const std::string_view part = folder.substr(0, slash);
                folder = slash == std::string_view::npos ? std::string_view() : folder.substr(slash + 1);
                if (part.empty() || part == ".") continue;
                std::size_t entry = 0;
                current = EnterFolder(records, current, part, item->time, key, entry);
            }
            lastFolder.assign(item->folder.c_str());
            lastRecord = current;
        }
        const std::string_view name(item->name.c_str());
        if (name.empty() || name == "..") continue;  // a folder entry of its own path, or no entry at all
        if (item->isFolder) {
            std::size_t entry = 0;
            EnterFolder(records, current, name, item->time, key, entry);
            QXFolderEntry& made = records[static_cast<std::size_t>(current)].entries[entry];
            if (made.time == 0) made.time = item->time;
            continue;
        }
        QXFolderInfo& record = records[static_cast<std::size_t>(current)];
        const auto [found, added] = record.index.try_emplace(Key(key, name, false), record.entries.size());
        if (!added) {
            QXFolderEntry& existing = record.entries[found->second];
            if (existing.time == 0) existing.time = item->time;
            continue;
        }
        QXFolderEntry& entry = record.entries.emplace_back();
        entry.name.assign(name);
        entry.folder.assign(item->folder.c_str());
        entry.time = item->time;
        entry.size = item->size;
        entry.packedSize = item->packedSize;
        ++totals.files;
        totals.totalSize += item->size;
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
