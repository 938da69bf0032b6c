// Renaming a folder of the open archive from the folder tree. The archive's
// own rename rewrites every entry below the folder in one run ("Rebuilding
// ..."), writing beside the archive and replacing it only when the run
// succeeds: a failure or a cancel leaves the file as it was.
#include <cstring>
#include <memory>
#include <string>

#include "app/window/LJoinInside.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "archive/LArchiveItem.h"
#include "foundation/files/LFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LWaitable.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

namespace {

// The timer that runs a rename typed in the tree once the edit has ended.
constexpr int kPendingRenameTimer = 3179;

void ShowPathTooLong(void* owner) {
    LMessageBoxParams box;
    box.Init(owner, "The folder cannot be renamed because the path will be too long.\r\nType a shorter name for the folder.",
             "Path Too Long");
    LMessageBox(box);
}

}  // namespace

LTreeNode* MainDialog::TreeItemOfPath(const char* path) {
    if (folderInfo.empty()) return nullptr;
    std::int32_t record = 0;
    std::string rest = path == nullptr ? std::string() : path;
    while (!rest.empty() && record >= 0) {
        const std::size_t slash = rest.find('/');
        const std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (part.empty()) continue;
        const QXFolderEntry* entry = folderInfo[static_cast<std::size_t>(record)].Find(part, true);
        record = entry != nullptr ? entry->record : -1;
    }
    return NodeOfRecord(record);
}

void MainDialog::OnLabelEdited(std::int32_t, LTreeNode* item, const char* text) {
    // The tree is still committing its edit: a rename reads the archive
    // again and rebuilds the tree, so it runs once the edit has ended, on the
    // item found again by its path.
    if (item == nullptr || text == nullptr) return;
    char label[kLShortStringSize] = {};
    LTreeViewGetItemText(this, kMainFolderTree, item, label);
    pendingRename_.isRoot = !recordNodes_.empty() && item == recordNodes_[0];
    GetTreeItemPath(item, pendingRename_.path);
    pendingRename_.label.Set(label);
    pendingRename_.newName.Set(text);
    pendingRename_.waiting = true;
    SetTimer(kPendingRenameTimer, 1);
}

bool MainDialog::HandleRenameTimer(int id) {
    if (id != kPendingRenameTimer) return false;
    KillTimer(kPendingRenameTimer);
    if (!pendingRename_.waiting) return true;
    pendingRename_.waiting = false;
    // What another start handed over meanwhile comes after the rename.
    struct Resume {
        MainDialog& window;
        ~Resume() { window.ResumeHeldInstanceRequests(); }
    } resume{*this};
    LTreeNode* item = pendingRename_.isRoot ? LTreeViewGetRoot(this, kMainFolderTree)
                                            : TreeItemOfPath(pendingRename_.path.c_str());
    char label[kLShortStringSize] = {};
    if (item != nullptr) LTreeViewGetItemText(this, kMainFolderTree, item, label);
    // The tree changed meanwhile: the edit no longer names this item.
    if (item == nullptr || std::strcmp(label, pendingRename_.label.c_str()) != 0) return true;
    OnTreeLabelEdited(item, pendingRename_.newName.c_str());
    return true;
}

bool MainDialog::RenameArchiveFolder(LTreeNode* item, const char* newName) {
    if (!archive || !editable || item == nullptr) return false;
    LTreeNode* parent = LTreeViewGetParent(this, kMainFolderTree, item);
    if (parent == nullptr) return false;
    auto putBack = [&] { LTreeViewSetItemText(this, kMainFolderTree, item, renameLabel.c_str()); };
    const std::string oldName = renameLabel.c_str();
    if (oldName == newName) return true;

    LShortString parentPath;
    GetTreeItemPath(parent, parentPath);
    const std::string newPath = LJoinInside(parentPath.c_str(), newName);

    // Every entry below the folder takes the new name into its path: each
    // must still fit the archive's limits.
    const bool fits = ValidateMovePaths(item, parentPath.c_str(), newName);
    if (!fits) {
        ShowPathTooLong(view);
        putBack();
        return false;
    }

    // The folder as the parent's record lists it, found by the item's record
    // (its label only shows the name); a folder that only the tree knew
    // (nothing of it is stored) is shown again as the archive holds it.
    const auto parentRecord = static_cast<std::size_t>(LTreeViewGetItemData(this, kMainFolderTree, parent));
    const auto itemRecord = static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, item));
    const QXFolderEntry* shown = nullptr;
    if (parentRecord < folderInfo.size()) {
        for (const QXFolderEntry& entry : folderInfo[parentRecord].entries)
            if (entry.isFolder && entry.record == itemRecord) shown = &entry;
    }
    if (shown == nullptr) {
        OpenArchive(currentArchivePath.c_str(), true);
        return true;
    }
    // The archive is handed the folder as its entries spell it.
    const QXItemLinks links = QXLinksOfFolder(folderInfo, shown->record);
    if (RefuseAmbiguous(links, oldName, "Rename Failed") || !LFileExists(currentArchivePath.c_str()) ||
        !EnsureChangePassword()) {
        putBack();
        return false;
    }
    const std::unique_ptr<LArchiveItem> linked(ItemOfLinks(links));
    LArchiveItem& folder = *linked;
    LArchiveItem renamed(folder);
    renamed.name.Set(newName);

    archive->errorText.Set("");
    const LTaskResult result = LRunProgressTask(view, "Rebuilding ...", 0, [&](LWaitable& progress) {
        progress.SetStatusText("Rebuilding ...", 0);
        if (archive->RenameItem(&progress, currentArchivePath.c_str(), &folder, &renamed)) return LTaskResult::Done;
        return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
    });
    archive->RefreshModificationTime();
    if (result != LTaskResult::Done) {
        putBack();
        if (result == LTaskResult::Failed) {
            LString text("The folder could not be renamed.");
            if (!archive->errorText.IsEmpty()) text.AppendFormat("\r\n\r\n%s", archive->errorText.c_str());
            LMessageBoxParams box;
            box.Init(view, text.c_str(), "Rename Failed");
            box.alertStyle = kLAlertStyleCritical;
            LMessageBox(box);
        }
        return false;
    }
    // The views show what the archive now holds, the renamed folder selected.
    OpenArchive(currentArchivePath.c_str(), true);
    if (LTreeNode* shown = TreeItemOfPath(newPath.c_str())) {
        LTreeViewSelectItem(this, kMainFolderTree, shown);
        FillFileList(shown);
    }
    return true;
}
