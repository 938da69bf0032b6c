// Removing items from the open archive and moving a folder inside it by a
// drag in the folder tree. Every change runs in a progress task; afterwards
// the archive is read again, so the views show what it really holds.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "archive/LArchiveWorkers.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

namespace {

constexpr const char* kDeleteFailedText =
    "Error deleting files from archive.  Please make sure the archive is not read only or it is not in use by "
    "another application";

bool ConfirmRemoveOn() {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "ConfirmRemove", "", value);
    return std::strcmp(value, "0") != 0;
}

bool AskRemove(void* owner, const char* text) {
    return LMessageBoxAsk(owner, text, "Confirm Remove", "Remove", "Cancel");
}

}  // namespace

// The item a change hands the archive for a shown item: the link to its
// stored entry, never the shown names spelled again.
LArchiveItem* MainDialog::ItemOfLinks(const QXItemLinks& links) {
    auto* item = new LArchiveItem();
    item->folder.Set(std::string_view(links.link.folder));
    item->name.Set(std::string_view(links.link.name));
    item->storedName.Set(std::string_view(links.link.storedName));
    item->isFolder = links.isFolder;
    return item;
}

// Several stored entries show as the one item: the change is refused, and
// the user told which entries they are.
bool MainDialog::RefuseAmbiguous(const QXItemLinks& links, const std::string& shown, const char* title) {
    if (!links.Ambiguous()) return false;
    LMessageBoxParams box;
    box.Init(view, QXDescribeAmbiguity(shown, links.storedNames).c_str(), title);
    box.alertStyle = kLAlertStyleCritical;
    LMessageBox(box);
    return true;
}

void MainDialog::DeleteArchiveItems(LArchiveItem* items) {
    LDeleteItemsRequest request;
    request.archive = archive.get();
    request.items = items;
    archive->errorText.Set("");
    // Cancel asks no confirmation: removal writes a new archive beside the
    // old one and swaps it in only when complete, so a cancelled removal
    // leaves the archive as it was; there are no removed files to warn of.
    const LTaskResult result = LRunProgressTask(view, "Removing ...", 0, [&](LWaitable& progress) {
        progress.SetStatusText("Removing ...", 0);
        return LDeleteItemsWorker(progress, request);
    });
    LShortString counter;
    counter.Format("rm%s", currentArchiveExtension.c_str());
    if (result == LTaskResult::Done) {
        LUsageStatsIncrement(counter.c_str());
    } else if (result == LTaskResult::Failed) {
        LUsageStatsSetLastFailed(counter.c_str(), archive->errorText.c_str());
        // The engine's own words say which entry it could not take out.
        LString text(kDeleteFailedText);
        if (!archive->errorText.IsEmpty()) text.AppendFormat("\r\n\r\n%s", archive->errorText.c_str());
        LMessageBoxParams box;
        box.Init(view, text.c_str(), "Error Deleting Files");
        box.alertStyle = kLAlertStyleCritical;
        LMessageBox(box);
    } else {
        LMessageBoxParams box;
        box.Init(view, "The deleting process has been canceled.", "Delete Canceled");
        LMessageBox(box);
    }
    OpenArchive(currentArchivePath.c_str(), true);
    UpdateControls();
}

void MainDialog::RemoveItems() {
    if (!archive || !editable) return;
    const QXFolderInfo* shown = ShownFolder();
    if (shown == nullptr) return;
    // The chosen entries by the rows' data, each handed to the archive by
    // its link to the stored entry.
    std::vector<const QXFolderEntry*> chosen;
    LListViewSelectedRowsIterator rows;
    rows.Begin(this, kMainFileList);
    for (bool more = rows.HasItems(); more; more = rows.Next() >= 0) {
        const int row = rows.GetRow();
        if (row < 0) break;
        if (const QXFolderEntry* entry = EntryOfRow(row)) chosen.push_back(entry);
    }
    rows.End();
    if (chosen.empty()) return;
    std::vector<QXItemLinks> links;
    for (const QXFolderEntry* entry : chosen) {
        links.push_back(QXLinksOfEntry(folderInfo, *shown, *entry));
        if (RefuseAmbiguous(links.back(), entry->name, "Cannot Remove")) return;
    }
    if (!LFileExists(currentArchivePath.c_str()) || !EnsureChangePassword()) return;
    if (ConfirmRemoveOn()) {
        LString text;
        if (chosen.size() == 1) {
            text.Format("Are you sure you want to remove '%s' from the archive?  Note:  This operation cannot be undone.",
                        chosen[0]->name.c_str());
        } else {
            text.Format("Are you sure you want to remove these %d items from the archive?  Note:  This operation "
                        "cannot be undone.",
                        static_cast<int>(chosen.size()));
        }
        if (!AskRemove(view, text.c_str())) return;
    }
    LArchiveItem* items = nullptr;
    for (std::size_t i = chosen.size(); i-- > 0;) {
        LArchiveItem* item = ItemOfLinks(links[i]);
        item->size = chosen[i]->size;
        item->next = items;
        items = item;
    }
    DeleteArchiveItems(items);
    LArchiveItemList::Clear(items);
}

void MainDialog::RemoveFolder() {
    if (!archive || !editable) return;
    LTreeNode* item = LTreeViewGetSelection(this, kMainFolderTree);
    if (item == nullptr) return;
    LTreeNode* parent = LTreeViewGetParent(this, kMainFolderTree, item);
    // The archive's own item sits at the tree's top level.
    if (parent == nullptr || item == LTreeViewGetRoot(this, kMainFolderTree)) {
        LMessageBoxParams box;
        box.Init(view,
                 "You cannot remove the root directory.  If you want to create a new zip file, please use the \"New\" "
                 "option from the main menu.",
                 "Cannot Remove");
        LMessageBox(box);
        return;
    }
    char name[kLShortStringSize] = {};
    LTreeViewGetItemText(this, kMainFolderTree, item, name);
    const QXItemLinks links =
        QXLinksOfFolder(folderInfo, static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, item)));
    if (RefuseAmbiguous(links, name, "Cannot Remove")) return;
    if (!LFileExists(currentArchivePath.c_str()) || !EnsureChangePassword()) return;
    if (ConfirmRemoveOn()) {
        LString text;
        text.Format("Are you sure that you want to remove the folder '%s' and all of it's contents from the archive?  "
                    "Note:  This operation cannot be undone.",
                    name);
        if (!AskRemove(view, text.c_str())) return;
    }
    LArchiveItem* folder = ItemOfLinks(links);
    DeleteArchiveItems(folder);
    LArchiveItemList::Clear(folder);
}

// ---- Moving a folder by a drag in the tree ----

void MainDialog::MoveTreeItem(std::int32_t source, LTreeNode* target) {
    if (!archive || !editable || source != kMainFolderTree || target == nullptr) return;
    LTreeNode* dragged = LTreeViewGetSelection(this, kMainFolderTree);
    if (dragged == nullptr) return;
    LTreeNode* draggedParent = LTreeViewGetParent(this, kMainFolderTree, dragged);
    if (draggedParent == nullptr || dragged == target || draggedParent == target) return;
    for (LTreeNode* node = target; node != nullptr; node = LTreeViewGetParent(this, kMainFolderTree, node)) {
        if (node != dragged) continue;
        LMessageBoxParams box;
        box.Init(view, "This operation is not allowed.  Parent folders cannot be moved to their children.",
                 "Illegal Operation");
        LMessageBox(box);
        return;
    }
    // Folders by the names their records hold: the tree's texts only show
    // them (a name that is not UTF-8 shows otherwise than it is stored).
    auto nameOf = [this](LTreeNode* node) {
        const auto record = static_cast<std::size_t>(LTreeViewGetItemData(this, kMainFolderTree, node));
        return record < folderInfo.size() ? folderInfo[record].name : std::string();
    };
    const std::string name = nameOf(dragged);
    // The folder and its new place as the archive's entries spell them.
    const QXItemLinks movedLinks =
        QXLinksOfFolder(folderInfo, static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, dragged)));
    const QXItemLinks targetLinks =
        QXLinksOfFolder(folderInfo, static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, target)));
    if (RefuseAmbiguous(movedLinks, name, "Move Failed")) return;
    if (targetLinks.Ambiguous()) {
        char targetName[kLShortStringSize] = {};
        LTreeViewGetItemText(this, kMainFolderTree, target, targetName);
        RefuseAmbiguous(targetLinks, targetName, "Move Failed");
        return;
    }
    if (!LFileExists(currentArchivePath.c_str()) || !EnsureChangePassword()) return;

    // A name the target holds already gets a number: "x (1)", "x (2)", ...
    // The name is also kept free in the folder it comes from, where it is
    // given first.
    auto holds = [this, &nameOf](LTreeNode* folder, const char* candidate, LTreeNode* except) {
        for (LTreeNode* child = LTreeViewGetFirstChild(this, kMainFolderTree, folder); child != nullptr;
             child = LTreeViewGetNextSibling(this, kMainFolderTree, child)) {
            if (child == except) continue;
            if (strcasecmp(nameOf(child).c_str(), candidate) == 0) return true;
        }
        const auto record = static_cast<std::size_t>(LTreeViewGetItemData(this, kMainFolderTree, folder));
        if (record < folderInfo.size()) {
            for (const QXFolderEntry& entry : folderInfo[record].entries)
                if (!entry.isFolder && strcasecmp(entry.name.c_str(), candidate) == 0) return true;
        }
        return false;
    };
    LShortString newName(name.c_str());
    for (unsigned long number = 1;
         holds(target, newName.c_str(), nullptr) || holds(draggedParent, newName.c_str(), dragged); ++number)
        newName.Format("%s (%lu)", name.c_str(), number);

    LShortString targetPath;
    GetTreeItemPath(target, targetPath);
    if (!ValidateMovePaths(dragged, targetPath.c_str(), newName.c_str())) {
        LMessageBoxParams box;
        box.Init(view, "The folder cannot be moved because the path will be too long.", "Path Too Long");
        LMessageBox(box);
        return;
    }
    const std::unique_ptr<LArchiveItem> linked(ItemOfLinks(movedLinks));
    LArchiveItem& moved = *linked;
    LArchiveItem renamed(moved);
    renamed.name = newName;
    // The root has no link: the destination is then an item without names.
    const std::unique_ptr<LArchiveItem> destinationLinked(ItemOfLinks(targetLinks));
    LArchiveItem& destination = *destinationLinked;

    // The archive is copied first: a failed or cancelled move puts the copy
    // back, so the archive is either moved whole or as it was.
    struct stat before {};
    LShortString backup;
    if (stat(currentArchivePath.c_str(), &before) != 0 || archive->temporaryFolder.IsEmpty() ||
        !PathJoin(backup, archive->temporaryFolder.c_str(), "movebackupXXXXXX"))
        return;
    const int fd = mkstemp(backup.text);
    if (fd < 0) return;
    close(fd);
    archive->errorText.Set("");
    bool backupReady = false;
    const LTaskResult result = LRunProgressTask(view, "Moving ...", 0, [&](LWaitable& progress) {
        progress.SetStatusText("Preparing Backup Information ...", 0);
        const LTaskResult copied = LCopyFileWithProgress(&progress, currentArchivePath.c_str(), backup.c_str());
        if (copied != LTaskResult::Done) return copied;
        chmod(backup.c_str(), before.st_mode & 07777);
        backupReady = true;
        bool ok = true;
        if (newName.c_str() != name) {
            ok = archive->RenameItem(&progress, currentArchivePath.c_str(), &moved, &renamed);
            // The engines that look items up in their listing need the new name there.
            ok = ok && archive->ReadContents(currentArchivePath.c_str(), nullptr) == LArchiveResult::Done;
        }
        if (ok && !progress.IsSignalled())
            ok = archive->MoveItems(&progress, currentArchivePath.c_str(), &renamed, &destination);
        if (ok && !progress.IsSignalled()) return LTaskResult::Done;
        return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
    });
    bool backupKept = false;
    if (result != LTaskResult::Done && backupReady &&
        LCommitStagedFile(backup.c_str(), currentArchivePath.c_str()) != LStagedCommit::Done) {
        backupKept = true;
        archive->errorText.Format("The archive could not be restored. Its copy from before the move is at %s",
                                  backup.c_str());
    }
    if (!backupKept) unlink(backup.c_str());
    archive->RefreshModificationTime();
    if (result == LTaskResult::Failed || backupKept) {
        LString text("The folder could not be moved.");
        if (!archive->errorText.IsEmpty()) text.AppendFormat("\r\n\r\n%s", archive->errorText.c_str());
        LMessageBoxParams box;
        box.Init(view, text.c_str(), "Move Failed");
        box.alertStyle = kLAlertStyleCritical;
        LMessageBox(box);
    }
    OpenArchive(currentArchivePath.c_str(), true);
    // The target folder is shown.
    LTreeNode* show = LTreeViewGetRoot(this, kMainFolderTree);
    std::string rest = targetPath.c_str();
    while (show != nullptr && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        LTreeNode* found = nullptr;
        for (LTreeNode* child = LTreeViewGetFirstChild(this, kMainFolderTree, show); child != nullptr && !found;
             child = LTreeViewGetNextSibling(this, kMainFolderTree, child)) {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(this, kMainFolderTree, child, text);
            if (part == text) found = child;
        }
        show = found;
    }
    if (show != nullptr) {
        LTreeViewSelectItem(this, kMainFolderTree, show);
        FillFileList(show);
    }
}
