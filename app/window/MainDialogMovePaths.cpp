// The path limits of a folder that a rename or a move gives a new place
// inside the archive: every entry below it takes the new path, and each
// must still fit what the archive can hold.
#include <string>

#include "app/window/LJoinInside.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

namespace {

// The records below a folder record, checked at their new places.
bool RecordFits(LArchiveBase& archive, const QXFolderRecords& records, std::int32_t record,
                const std::string& newPath, int depth) {
    if (record < 0 || static_cast<std::size_t>(record) >= records.size() || depth > 512) return true;
    for (const QXFolderEntry& entry : records[static_cast<std::size_t>(record)].entries) {
        if (!entry.isFolder) {
            if (!archive.IsItemPathLengthValid(newPath.c_str(), entry.name.c_str())) return false;
            continue;
        }
        if (!archive.IsFolderPathLengthValid(newPath.c_str(), entry.name.c_str())) return false;
        if (!RecordFits(archive, records, entry.record, LJoinInside(newPath, entry.name), depth + 1)) return false;
    }
    return true;
}

}  // namespace

bool MainDialog::ValidateMovePaths(LTreeNode* item, const char* newFolder, const char* newName) {
    if (!archive || item == nullptr || newName == nullptr) return false;
    const std::string folder = newFolder == nullptr ? std::string() : newFolder;
    if (!archive->IsFolderPathLengthValid(folder.c_str(), newName)) return false;
    const auto record = static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, item));
    return RecordFits(*archive, folderInfo, record, LJoinInside(folder, newName), 0);
}
