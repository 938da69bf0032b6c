#include "app/QXFolderInfo.h"

#include <string_view>

#include "archive/LArchiveItem.h"
#include "foundation/threads/LWaitable.h"

namespace {

std::string Key(std::string_view name, bool folder) {
    std::string key;
    key.reserve(name.size() + 1);
    key.push_back(folder ? 'd' : 'f');
    key.append(name);
    return key;
}

// The folder record below `parent` named `name`, made when missing.
std::int32_t EnterFolder(std::vector<QXFolderInfo>& records, std::int32_t parent, std::string_view name,
                         std::int64_t time) {
    QXFolderInfo& here = records[static_cast<std::size_t>(parent)];
    const std::string key = Key(name, true);
    auto found = here.index.find(key);
    if (found != here.index.end()) {
        QXFolderEntry& entry = here.entries[found->second];
        if (entry.record >= 0) return entry.record;
    }
    QXFolderInfo child;
    child.name.assign(name);
    child.path = here.path.empty() ? std::string(name) : here.path + "/" + std::string(name);
    child.parent = parent;
    const auto childIndex = static_cast<std::int32_t>(records.size());
    QXFolderEntry entry;
    entry.name.assign(name);
    entry.folder = child.path;
    entry.time = time;
    entry.isFolder = true;
    entry.record = childIndex;
    {
        QXFolderInfo& parentRecord = records[static_cast<std::size_t>(parent)];
        if (found != parentRecord.index.end()) {
            parentRecord.entries[found->second].record = childIndex;
        } else {
            parentRecord.index.emplace(key, parentRecord.entries.size());
            parentRecord.entries.push_back(entry);
        }
        parentRecord.children.push_back(childIndex);
    }
    records.push_back(std::move(child));
    return childIndex;
}

}  // namespace

const QXFolderEntry* QXFolderInfo::Find(const std::string& entryName, bool folder) const {
    auto found = index.find(Key(entryName, folder));
    return found == index.end() ? nullptr : &entries[found->second];
}

LTaskResult QXBuildFolderRecords(LWaitable* progress, const LArchiveItem* items, std::vector<QXFolderInfo>& records,
                                 QXFolderTotals& totals) {
    records.clear();
    records.emplace_back();
    totals = QXFolderTotals();
    std::size_t seen = 0;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        if (progress != nullptr && (++seen & 1023) == 0 && progress->IsSignalled()) return LTaskResult::Cancelled;
        // Walk the item's folder from the root, making the folders it names.
        std::int32_t current = 0;
        std::string_view folder(item->folder.c_str());
        while (!folder.empty()) {
            const std::size_t slash = folder.find_first_of("/\\");
            const std::string_view part = folder.substr(0, slash);
            folder = slash == std::string_view::npos ? std::string_view() : folder.substr(slash + 1);
            if (part.empty() || part == ".") continue;
            current = EnterFolder(records, current, part, item->time);
        }
        const std::string_view name(item->name.c_str());
        if (name.empty() || name == "..") continue;  // a folder entry of its own path, or no entry at all
        if (item->isFolder) {
            const std::int32_t child = EnterFolder(records, current, name, item->time);
            QXFolderInfo& parent = records[static_cast<std::size_t>(current)];
            QXFolderEntry& entry = parent.entries[parent.index[Key(name, true)]];
            if (entry.time == 0) entry.time = item->time;
            (void)child;
            continue;
        }
        QXFolderInfo& record = records[static_cast<std::size_t>(current)];
        const std::string key = Key(name, false);
        auto found = record.index.find(key);
        if (found != record.index.end()) {
            QXFolderEntry& existing = record.entries[found->second];
            if (existing.time == 0) existing.time = item->time;
            continue;
        }
        QXFolderEntry entry;
        entry.name.assign(name);
        entry.folder.assign(item->folder.c_str());
        entry.time = item->time;
        entry.size = item->size;
        entry.packedSize = item->packedSize;
        record.index.emplace(key, record.entries.size());
        record.entries.push_back(std::move(entry));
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
