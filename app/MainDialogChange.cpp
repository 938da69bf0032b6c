// Changing the archive's contents from the window: the commands the command
// table hands to this area.
#include "app/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/interaction/LProgressTask.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

void MainDialog::AddFiles() {}
void MainDialog::AddFolder() {}
void MainDialog::NewFolder() {}

// The file list also becomes the active pane, so the selection and activePane agree whichever pane
// was active before.
void MainDialog::SelectAll() {
    LListViewSelectAll(this, kMainFileList);
    activePane = kMainFileList;
}

void MainDialog::RemoveSelectedItems() {}
void MainDialog::RemoveSelectedFolder() {}
void MainDialog::BeginRenameTreeItem() {}
void MainDialog::PasteFiles(std::int32_t id, std::int32_t detail) { LMainWindow::OnCommand(id, detail); }
void MainDialog::EmailArchive() {}
void MainDialog::BurnArchive() {}
void MainDialog::CompressSelectedWith(std::int32_t) {}
void MainDialog::RunSiblingProgram(std::int32_t) {}

// Adds the folder below the path that target stands for in the tree. False means that no archive
// is open or that the task did not finish.
bool MainDialog::AddFolderToArchive(const char* folder, LTreeNode* target) {
    if (!archive) return false;
    LShortString inside;
    GetTreeItemPath(target, inside);
    LArchiveItem item;
    const LTaskResult result = LRunProgressTask(view, "Adding Files", 0, [&](LWaitable& progress) {
        // The worker gives only true or false, so whatever stops it is reported as Failed.
        return archive->AddFolderTree(&progress, folder, inside.c_str(), &item) ? LTaskResult::Done : LTaskResult::Failed;
    });
    if (result != LTaskResult::Done) return false;
    // The window still shows the old listing until the archive is read again; after a failure it
    // is left as it is.
    OpenArchive(currentArchivePath.c_str(), true);
    return true;
}
