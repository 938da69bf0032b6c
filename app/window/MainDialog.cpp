/*
 * Sets up and ends the main window's state, swaps its archive object, gates passwords and orders
 * the file list's rows. The window owns one archive object; SetArchiveType and
 * ReopenZipWithOtherEngine destroy it when they move in another, so a raw pointer taken earlier is
 * dead afterwards. Each prepares the replacement first and moves it in last, so an early return
 * keeps the current one. Row order rests on the folder records, which threads may still be
 * filling, so recordsRest_ goes before the records do.
 */
#include "app/window/MainDialog.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>

#include "app/headless/LCommandWords.h"
#include "app/dialogs/LZipPasswordDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "formats/factory/LArchiveFactory.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LNumberedPath.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LScreenFunctions.h"
#include "ui/framework/LLVFileExtensionImageList.h"

namespace {

// A new zip archive object as the window starts one: empty, ready, editable.
std::unique_ptr<LArchiveBase> NewZipArchive(const char* path, void* owner) {
    auto zip = std::make_unique<LZipArchive>();
    zip->extension.Set(".zip");
    zip->editable = true;
    zip->ready = true;
    zip->isEmpty = true;
    zip->owner = owner;
    // The constructor passes a null path, so no file is looked up; a path whose file does not
    // exist yet skips the time as well.
    if (path != nullptr && path[0] != 0 && LFileExists(path)) zip->RefreshModificationTime();
    return zip;
}

}  // namespace

MainDialog::MainDialog() {
    archive = NewZipArchive(nullptr, nullptr);
    currentArchiveExtension.Set(".zip");
    PlaceNewArchive();
    folderInfo.emplace_back();
    statusDetails.SetDefaults();
    LScreenUnionSize(&screensWidth, &screensHeight);
}

MainDialog::~MainDialog() {
    // Threads still filling the records read the archive's items: stopped first.
    recordsRest_.reset();
    WritePendingOpenCounts();
    // Uses the archive and its path, both still alive because members are destroyed only after
    // this body.
    if (archive) archive->CleanUpOpenedItem(currentArchivePath.c_str());
    LListViewSorter::manager = nullptr;
}

// ---- The archive -------------------------------------------------------------

void MainDialog::SetArchiveType(const char* extension) {
    bool sevenZip = false;
    // Only the exact lower-case ".zip" skips the search. An extension that k7ZipExtensions does
    // not list ends as a zip archive below and is not refused.
    if (std::strcmp(extension, ".zip") != 0) {
        for (const char* candidate : k7ZipExtensions) sevenZip = sevenZip || strcasecmp(extension, candidate) == 0;
    }
    if (sevenZip) {
        auto made = std::make_unique<L7ZipArchive>();
        made->editable = true;
        made->isEmpty = true;
        if (!L7ZipArchive::EnsureToolInstalled(made->toolPath)) return;  // the current object stays
        made->owner = view;
        archive = std::move(made);
        return;
    }
    archive = NewZipArchive(currentArchivePath.c_str(), view);
}

void MainDialog::SetArchiveWorkPath(const char* path, LArchiveBase* target) {
    // The archive keeps its working copy in its private folder inside the
    // caches folder, under the file name of its path: giving it the path is
    // what sets it.
    LArchiveBase* subject = target != nullptr ? target : archive.get();
    if (subject != nullptr) subject->SetArchivePath(path);
}

bool MainDialog::EnsurePassword(const char* path) {
    if (!archive) return false;
    if (!archive->IsPasswordProtected(path)) return true;
    // The empty test comes first, so the archive checks a stored password only when there is one;
    // a refused one leads to the prompt.
    if (!archive->password.IsEmpty() && archive->CheckStoredPassword()) return true;
    // A cancelled prompt leaves the archive as it was: it stays encrypted,
    // and the next road that needs the password asks again.
    return PromptForPassword(archive.get());
}

bool MainDialog::PromptForPassword(LArchiveBase* target) {
    LArchiveBase* subject = target != nullptr ? target : archive.get();
    if (subject == nullptr) return false;
    return LZipPasswordDialog::PromptForArchive(view, *subject);
}

bool MainDialog::ReopenZipWithOtherEngine() {
    if (!archive || strcasecmp(currentArchiveExtension.c_str(), ".zip") != 0) return false;
    std::unique_ptr<LArchiveBase> other;
    const char* className = archive->GetClassName();
    // Picks the engine not in use: LZipArchive gives way to L7ZipArchive, anything else, a null
    // class name included, to LZipArchive. A second call after a success therefore switches back.
    if (className == nullptr || std::strcmp(className, "LZipArchive") != 0) {
        other = NewZipArchive(currentArchivePath.c_str(), view);
    } else {
        auto sevenZip = std::make_unique<L7ZipArchive>();
        sevenZip->editable = true;
        sevenZip->ready = L7ZipArchive::EnsureToolInstalled(sevenZip->toolPath);
        if (!sevenZip->ready) return false;
        other = std::move(sevenZip);
    }
    // Handed over before the contents are read, so that the reading can use it.
    other->password = archive->password;
    other->hasPassword = !other->password.IsEmpty();
    other->owner = view;
    if (!other->SetArchivePath(currentArchivePath.c_str())) return false;
    if (other->ReadContents(currentArchivePath.c_str(), view) != LArchiveResult::Done) return false;
    // Reached only once the other engine has read the contents. The tree, the list and the folder
    // records are not refilled here.
    archive = std::move(other);
    return true;
}

// ---- Rows and tree items ----------------------------------------------------------

int MainDialog::CompareListRows(int rowA, int rowB) {
    const QXFolderEntry* entryA = EntryOfRow(rowA);
    const QXFolderEntry* entryB = EntryOfRow(rowB);
    const bool folderA = entryA != nullptr && entryA->isFolder;
    const bool folderB = entryB != nullptr && entryB->isFolder;
    if (folderA != folderB) return folderA ? -1 : 1;
    const std::int32_t column = LListViewSorterGetColumn(this);
    const bool ascending = LListViewSorterIsAscending(this);
    char textA[kLShortStringSize] = {}, textB[kLShortStringSize] = {};
    LListViewGetCellText(this, kMainFileList, rowA, column, textA);
    LListViewGetCellText(this, kMainFileList, rowB, column, textB);
    return LCompareFileListTexts(column, ascending, textA, textB);
}

int MainDialog::Compare(const char* textA, const char* textB) {
    // The rows carry their entry's index + 1 in the folder shown. Like every
    // sorter of the list, this one answers in the sort's direction.
    const QXFolderInfo* shown = ShownFolder();
    // Row data 1 stands for entries[0]: with three entries, 3 reads entries[2], while 0 and 4
    // count as files. Testing for 0 first keeps data - 1 from wrapping to a huge index.
    auto isFolder = [shown](std::uint64_t data) {
        return shown != nullptr && data > 0 && data <= shown->entries.size() && shown->entries[data - 1].isFolder;
    };
    const bool folderA = isFolder(rowA), folderB = isFolder(rowB);
    // Decided before the direction is looked at: a folder against a file gives -1 in a descending
    // sort too, so folders stay on top.
    if (folderA != folderB) return folderA ? -1 : 1;
    return LCompareFileListTexts(LListViewSorterGetColumn(this), LListViewSorterIsAscending(this), textA, textB);
}

void MainDialog::ClearFolderInfo() {
    recordsRest_.reset();
    folderInfo.clear();
    // The nodes are indexed by folder record and shownRecord names one, so both must go with the
    // records.
    recordNodes_.clear();
    shownRecord = -1;
}

bool MainDialog::HasHorizontalScroller(std::int32_t id) {
    if (id == kMainFileList) return LListViewHasHorizontalScroller(this, id);
    if (id == kMainFolderTree) return LTreeViewHasHorizontalScroller(this, id);
    return false;
}

void MainDialog::ShowAddSuccess() {
    if (!archive) return;
    LMessageBoxParams box;
    LString text;
    text.Format("The file(s) have been added to the %s archive successfully and can now be viewed, encrypted, or "
                "extracted.",
                archive->FormatExtension());
    box.Init(view, text.c_str(), "Successfully Added");
    box.suppressionShown = true;
    box.suppressionTitle.Set("Don't show me this again.");
    LMessageBox(box);
    // The setting is only written here; not showing the box again is up to the caller, who has to
    // read it first.
    if (box.suppressionState) SettingsWriteStringCurrentUser("Settings", "DontShowAddSuccess", "1");
}

void MainDialog::SetVersionStatusText() {
    SetPartText("Tessary v 12.00 - free software for working with archives", 0);
}

void MainDialog::SetCompressionLevel(std::int32_t command) {
    static constexpr char kLevels[] = {'1', '3', '6', '7', '9'};
    // Keeps the index into kLevels within 0 to 4. Command 3025 gives index 2, level '6', while the
    // setting stores the command number "3025". Without an archive the setting and the menu still
    // change.
    if (command < 3023 || command > 3027) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", command);
    SettingsWriteStringCurrentUser("Settings", "LastCompressionLevel", text);
    CheckMenuRadioItem(3023, 3027, command);
    if (archive) archive->SetCompressionLevel(kLevels[command - 3023]);
}
