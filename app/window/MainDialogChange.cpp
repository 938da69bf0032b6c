// The main window's commands that change the open archive: the new folder,
// Select All, the start of a rename, and the checks the adds share (the file
// filter, the folder inside the archive, the free space).
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/window/MainDialog.h"
#include "app/headless/tasks/CheckDiskSpaceTask.h"
#include "archive/LArchiveBase.h"
#include "archive/LFileScan.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/files/LTreeDelete.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LWaitable.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"

namespace {

// The question when the volume is short of room, asked before the add.
constexpr const char* kDiskFullText =
    "C:\\ drive is full. Would you like to free up some space by deleting temporary files and try again?";

}  // namespace

// The filter is built from the settings on each call, so a changed setting takes effect with the
// next file tested.
bool MainDialog::ShouldIncludeFile(const char* path, bool hiddenTest) {
    return LIgnoreFiles::FromSettings().Includes(path, hiddenTest);
}

// With nothing selected in the tree, the root's path is given, so an add then lands at the top of
// the archive.
void MainDialog::GetCurrentFolderPath(LShortString& path) {
    LTreeNode* item = LTreeViewGetSelection(this, kMainFolderTree);
    if (item == nullptr) item = LTreeViewGetRoot(this, kMainFolderTree);
    GetTreeItemPath(item, path);
}

// Counts the sources in a progress window and turns the outcome into go on, cancelled or no space.
// The total is handed back in every case, also after a cancel.
LSpaceCheck MainDialog::CheckSpaceForFiles(const LStringList& paths, std::uint64_t& total) {
    LShortString staging;
    // The room is checked where the work will be staged: the archive's own temporary folder when
    // it has one, otherwise the caches folder.
    if (archive && !archive->temporaryFolder.IsEmpty()) {
        staging = archive->temporaryFolder;
    } else {
        GetCachesFolder(staging);
    }
    LDiskSpaceRequest request;
    // The request holds bare pointers to the list, the path and the staging text, so all three
    // must outlive the task.
    request.sources = &paths;
    request.targetPath = currentArchivePath.c_str();
    request.temporaryFolder = staging.c_str();
    const LTaskResult counted = LRunProgressTask(
        view, "Calculating", 0, [&request](LWaitable& progress) { return CheckDiskSpaceTask(progress, &request); });
    total = request.total;
    if (counted == LTaskResult::Done) return LSpaceCheck::GoOn;
    if (counted == LTaskResult::Cancelled) return LSpaceCheck::Cancelled;
    // Every result other than Done and Cancelled ends up here and is put to the user as a shortage
    // of room.
    LMessageBoxParams box;
    box.Init(view, kDiskFullText, "Disk Space Not Enough");
    box.button1.Set("Delete temporary files and try again");
    box.button2.Set("No");
    if (LMessageBox(box) == 1) {
        LRunProgressTask(view, "Deleting Temporary Files", 0,
                         [](LWaitable& progress) { return LCleanCachesFolder(&progress); });
    }
    // Measured afresh whichever button was chosen; the result of the clean-up itself is not
    // consulted. The comparison is strict: 500 bytes free for 500 needed is still NoSpace.
    return FreeSpaceBeside(currentArchivePath.c_str()) > request.needed ? LSpaceCheck::GoOn : LSpaceCheck::NoSpace;
}

// Call before any change to the archive. True means the change may go ahead, with the right
// password held if one is needed; false means there is no archive or the prompt did not succeed.
bool MainDialog::EnsureChangePassword() {
    if (!archive) return false;
    // An archive that asked for its password when it was read holds it.
    const bool exists = LFileExists(currentArchivePath.c_str());
    // One sign is enough: the file on disk is protected, the archive is flagged, or a password is
    // already held. The last two also cover an archive that has no file yet.
    const bool locked = (exists && archive->IsPasswordProtected(currentArchivePath.c_str())) || archive->hasPassword ||
                        !archive->password.IsEmpty();
    if (!locked) return true;
    // Asks only when there is a file to match and the held password is empty or fails its check.
    // Without a file, the password held is taken as it is.
    if (exists && (archive->password.IsEmpty() || !archive->CheckStoredPassword())) {
        if (!PromptForPassword(archive.get())) return false;
    }
    // The engines write new entries with the archive's password.
    archive->hasPassword = !archive->password.IsEmpty();
    archive->SetHasPassword(archive->hasPassword);
    return true;
}

// ---- New folder, Select All, rename ----

void MainDialog::NewFolder() {
    // Picks a free name, checks the path length, adds the folder, reopens the archive and starts
    // editing the label. Everything that can refuse comes before the archive is touched.
    if (!archive || !editable || !archive->CanAddEmptyFolder()) return;
    LTreeNode* parent = LTreeViewGetSelection(this, kMainFolderTree);
    if (parent == nullptr) parent = LTreeViewGetRoot(this, kMainFolderTree);
    if (parent == nullptr) return;
    if (!EnsureChangePassword()) return;
    LShortString folderPath;
    GetTreeItemPath(parent, folderPath);

    // The first of "New Folder", "New Folder (1)", ... that no child of the
    // parent bears, compared without regard to case.
    auto taken = [&](const char* name) {
        for (LTreeNode* child = LTreeViewGetFirstChild(this, kMainFolderTree, parent); child != nullptr;
             child = LTreeViewGetNextSibling(this, kMainFolderTree, child)) {
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(this, kMainFolderTree, child, text);
            if (strcasecmp(text, name) == 0) return true;
        }
        // The tree shows folders only, so the parent's record is searched too, which keeps the new
        // name clear of files. The node's data is an index into folderInfo; one out of range skips
        // this search.
        const auto record = static_cast<std::size_t>(LTreeViewGetItemData(this, kMainFolderTree, parent));
        if (record < folderInfo.size()) {
            for (const QXFolderEntry& entry : folderInfo[record].entries)
                if (strcasecmp(entry.name.c_str(), name) == 0) return true;
        }
        return false;
    };
    LShortString name("New Folder");
    // With "New Folder" and "new folder (1)" present, the first two tries are taken and the result
    // is "New Folder (2)".
    for (unsigned long number = 1; taken(name.c_str()); ++number) name.Format("%s (%lu)", "New Folder", number);

    if (!archive->IsFolderPathLengthValid(folderPath.c_str(), name.c_str())) {
        LMessageBoxParams box;
        box.Init(view, "The folder could not be created because the path will be too long.", "Path Too Long");
        LMessageBox(box);
        return;
    }
    LArchiveItem item;
    item.name = name;
    item.folder = folderPath;
    item.isFolder = true;
    bool made = false;
    const char* className = archive->GetClassName();
    // Zip archives take the folder entry directly from the item; the other kinds need a real
    // folder on disk to add.
    if (className != nullptr && std::strcmp(className, "LZipArchive") == 0) {
        made = archive->AddFolderWithZipTool(nullptr, &item);
    } else {
        // An empty folder of that name, made in a private folder, goes in
        // the way any added folder does.
        LShortString staging, empty;
        // mkdtemp replaces the X's inside staging.text itself, so from here on staging names the
        // folder really created. The order of the tests matters for that reason.
        if (!archive->temporaryFolder.IsEmpty() && PathJoin(staging, archive->temporaryFolder.c_str(), "nfXXXXXX") &&
            mkdtemp(staging.text) != nullptr) {
            if (PathJoin(empty, staging.c_str(), name.c_str()) && LCreateFolderRecursive(empty.c_str())) {
                LArchiveItem added;
                const LTaskResult result = LRunProgressTask(view, "Building archive ...", 0, [&](LWaitable& progress) {
                    return archive->AddFolderTree(&progress, empty.c_str(), folderPath.c_str(), &added)
                               ? LTaskResult::Done
                               : LTaskResult::Failed;
                });
                made = result == LTaskResult::Done;
            }
            // Removes the private folder with the empty one inside, whether or not the add worked.
            LDeleteFolderTreeForce(staging.c_str());
        }
    }
    // One message serves every way of not getting the folder, from a failed staging folder to a
    // progress task that did not end in Done.
    if (!made) {
        LString text;
        text.Format("Tessary could not create the folder '%s' at this time.  Check that the archive is not in use by "
                    "another application.",
                    name.c_str());
        LMessageBoxParams box;
        box.Init(view, text.c_str(), "Archive Error");
        box.alertStyle = kLAlertStyleCritical;
        LMessageBox(box);
        return;
    }
    // The views follow what the archive now holds; the new folder is
    // selected and its label put into editing.
    OpenArchive(currentArchivePath.c_str(), true);
    // The selection is asked for again because nodes obtained before the reopening, such as
    // parent, may no longer exist.
    LTreeNode* shown = LTreeViewGetSelection(this, kMainFolderTree);
    for (LTreeNode* child = LTreeViewGetFirstChild(this, kMainFolderTree, shown); child != nullptr;
         child = LTreeViewGetNextSibling(this, kMainFolderTree, child)) {
        char text[kLShortStringSize] = {};
        LTreeViewGetItemText(this, kMainFolderTree, child, text);
        // Case counts here, unlike in the search for a free name, because this is the very name
        // just added.
        if (std::strcmp(text, name.c_str()) != 0) continue;
        LTreeViewSelectItem(this, kMainFolderTree, child);
        FillFileList(child);
        // Raised before editing starts, so code that runs during the edit already sees it.
        renaming = true;
        LTreeViewEditItem(this, kMainFolderTree, child);
        break;
    }
}

// While the extract-to field is being edited the command selects its text; otherwise it selects
// the list's rows.
void MainDialog::SelectAll() {
    if (LTextInputGetFocusEditor(this, kMainExtractToField) != nullptr) {
        SelectAllText(kMainExtractToField);
        return;
    }
    LListViewSelectAll(this, kMainFileList);
    // Remove and other commands go by activePane, so it must point at the list for them to act on
    // these rows.
    activePane = kMainFileList;
    RefreshStatusDetails(true);
}

// Does not check that the archive can be changed; the callers Rename and RenameArchive do so
// first.
void MainDialog::BeginRenameTreeItem() {
    LTreeNode* item = LTreeViewGetSelection(this, kMainFolderTree);
    if (item == nullptr) return;
    renaming = true;
    LTreeViewEditItem(this, kMainFolderTree, item);
}

