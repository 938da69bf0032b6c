// Adding files and folders to the open archive: the Add Files and Add Folder
// commands, dropped and pasted files, list files, and what every add shares
// (the space check, the 4 GB warning, the converter offer, the backup that a
// cancelled add can go back to).
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "archive/LArchiveWorkers.h"
#include "app/headless/LGatheredFiles.h"
#include "archive/LFileScan.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LLowDiskSpace.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LFilePanels.h"

namespace {

constexpr const char* kNoSpaceText =
    "Tessary uses temporary files to create the archive and so requires sufficient free space on the C:\\ drive. "
    "Please free up some space on the C:\\ drive before creating an archive.";

void ShowCritical(void* owner, const char* text, const char* headline) {
    LMessageBoxParams box;
    box.Init(owner, text, headline);
    box.alertStyle = kLAlertStyleCritical;
    LMessageBox(box);
}

// True when the two files hold the same bytes.
bool SameContents(const char* a, const char* b) {
    // A file that cannot be opened makes the answer false, so OfferDiscard treats an unreadable
    // archive or copy as a change and asks. Both are opened before the test, so the end can close
    // whichever one did open.
    std::FILE* fa = std::fopen(a, "rb");
    std::FILE* fb = std::fopen(b, "rb");
    bool same = fa != nullptr && fb != nullptr;
    char bufferA[65536], bufferB[65536];
    while (same) {
        const std::size_t na = std::fread(bufferA, 1, sizeof bufferA, fa);
        const std::size_t nb = std::fread(bufferB, 1, sizeof bufferB, fb);
        // Differing lengths show up as differing counts: with 100000 and 100001 bytes the first
        // round reads 65536 from each, the second 34464 against 34465.
        if (na != nb || std::memcmp(bufferA, bufferB, na) != 0) same = false;
        // Both files ended in the same round if same still holds here. A file of exactly 65536
        // bytes needs this second, empty read to end the loop.
        if (na == 0) break;
    }
    if (fa != nullptr) std::fclose(fa);
    if (fb != nullptr) std::fclose(fb);
    return same;
}

// The folder of the last add is used while it still exists. A folder deleted since then, or no
// stored value, falls back to Documents.
void ReadStartFolder(LShortString& folder) {
    char stored[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "LoadFromFolder", "", stored);
    if (stored[0] != 0 && LFolderExists(stored)) {
        folder.Set(stored);
    } else {
        GetDocumentsFolder(folder);
    }
}

}  // namespace

// ---- What every add shares ----

// The archive's bytes from before an add, for "Discard Changes" after a
// cancel. One session spans the whole add, however many tasks it runs: the
// first task copies the archive aside before it changes anything.
class MainDialog::AddSession {
public:
    // Sessions nest: AddPathsToArchive opens one, and the one that AddFolderToArchive opens below
    // it finds addSession_ set and works through the outer session. One copy thus covers all the
    // folders and files of the add.
    explicit AddSession(MainDialog& window) : window_(window), outer_(window.addSession_) {
        if (outer_ != nullptr) return;  // the add this one is part of keeps the copy
        window.addSession_ = this;
        // With no file on disk there is nothing to copy, and the session is still ready.
        // Discarding then means deleting whatever the add created.
        hadArchive_ = stat(window.currentArchivePath.c_str(), &before_) == 0;
        if (!hadArchive_) return;
        if (window.archive->temporaryFolder.IsEmpty() ||
            !PathJoin(backup_, window.archive->temporaryFolder.c_str(), "addbackupXXXXXX")) {
            failed_ = true;
            return;
        }
        // mkstemp replaces the X's and creates an empty file, which reserves the name. The
        // descriptor is not needed because RunStep copies by path; the file stays empty until the
        // first step runs.
        const int fd = mkstemp(backup_.text);
        if (fd < 0) {
            failed_ = true;
            return;
        }
        close(fd);
    }
    // A nested session ends without doing anything, since the copy and the notices belong to the
    // outer one. lastAddResult_ is read here, so the add must have set it before its session goes
    // out of scope.
    ~AddSession() {
        if (outer_ != nullptr) return;
        window_.addSession_ = nullptr;
        if (hadArchive_ && !failed_ && !kept_) unlink(backup_.c_str());
        // What the add's converter offers could not do is said once it ran.
        window_.TellNoticesAfterAdd(window_.lastAddResult_ == LTaskResult::Done && !kept_);
    }
    AddSession(const AddSession&) = delete;
    AddSession& operator=(const AddSession&) = delete;

    // False when the archive could not be copied aside: nothing may change.
    bool Ready() const { return Owner().failed_ == false; }

    // Runs one step of the add as a progress task. A step that failed
    // because the disk had no room left offers the low-disk-space choices:
    // after a clean-up it runs again (a failed step leaves the archive as it
    // was). The archive being changed has no other place to be written, so
    // another location, like Cancel, leaves the add failed and the archive
    // as it was.
    LTaskResult Run(const char* title, const std::function<LTaskResult(LWaitable&)>& step) {
        // State is read and written on the owner, so a nested session sees a copy that an earlier
        // step already made. The window and its view are the same for both.
        AddSession& owner = Owner();
        const LOfferingRoomEnd end =
            LRunOfferingRoom(window_.view, window_.currentArchivePath.c_str(), [&](bool& outOfSpace) {
                return LRunWatchedProgressTask(window_.view, title, outOfSpace,
                                               [&](LWaitable& progress) { return RunStep(owner, progress, step); });
            });
        return end == LOfferingRoomEnd::Done        ? LTaskResult::Done
               : end == LOfferingRoomEnd::Cancelled ? LTaskResult::Cancelled
                                                    : LTaskResult::Failed;
    }

    // After a cancel: when the archive changed, "Archive Canceled" asks
    // whether to discard what was added. True when it was put back.
    bool OfferDiscard() {
        AddSession& owner = Owner();
        // One question per add. When a folder add is cancelled, AddFolderToArchive asks first;
        // AddPathsToArchive then calls this again on the outer session and gets false instead of a
        // second box.
        if (owner.asked_) return false;
        owner.asked_ = true;
        const char* path = window_.currentArchivePath.c_str();
        // A cancel during the "Preparing ..." copy leaves backupReady_ false, and no step has run
        // by then, so nothing is asked. For a new archive, the mere existence of the file is the
        // change.
        const bool changed =
            owner.hadArchive_ ? owner.backupReady_ && !SameContents(path, owner.backup_.c_str()) : LFileExists(path);
        if (!changed) return false;
        const bool restored = window_.ConfirmDiscardAfterCancel(owner.hadArchive_ ? owner.backup_.c_str() : "");
        // ConfirmDiscardAfterCancel also returns true when putting the copy back failed. A copy
        // still on disk after that is the one the user was told about, and this flag stops the
        // destructor from deleting it.
        owner.kept_ = restored && owner.hadArchive_ && LFileExists(owner.backup_.c_str());
        return restored;
    }

private:
    LTaskResult RunStep(AddSession& owner, LWaitable& progress, const std::function<LTaskResult(LWaitable&)>& step) {
        // The copy is made inside the first step's task, so it shows progress and can be
        // cancelled. Later steps, and a step run again after a clean-up, skip it. Copying again at
        // that point would overwrite the original bytes with those of a half-finished add.
        if (owner.hadArchive_ && !owner.backupReady_) {
            progress.SetStatusText("Preparing ...", 0);
            const LTaskResult copied =
                LCopyFileWithProgress(&progress, window_.currentArchivePath.c_str(), owner.backup_.c_str());
            // Returning here keeps the step from running without a complete copy. backupReady_ is
            // still false, so another try starts the copy over.
            if (copied != LTaskResult::Done) return copied;
            // mkstemp gives the file owner-only access, and the copy may become the archive again,
            // so it takes the archive's permissions. The mask drops the file type bits: 0100644
            // becomes 0644.
            chmod(owner.backup_.c_str(), owner.before_.st_mode & 07777);
            owner.backupReady_ = true;
        }
        return step(progress);
    }

    // The const_cast lets the const Ready share this lookup with the methods that change the
    // owner. Sessions must therefore not be declared const.
    AddSession& Owner() const { return outer_ != nullptr ? *outer_ : const_cast<AddSession&>(*this); }

    MainDialog& window_;
    // Null in the session that holds the copy. In a nested session the fields below keep their
    // defaults and Owner leads to the outer session's fields.
    AddSession* outer_;
    struct stat before_ {};
    bool hadArchive_ = false;
    bool failed_ = false;
    // Set after the copy is complete and has its permissions, so a partial copy is never compared
    // or put back.
    bool backupReady_ = false;
    bool asked_ = false;
    bool kept_ = false;  // the copy is the user's now (it could not be put back)
    LShortString backup_;
};

// False means the add must stop, with the user already told or having cancelled. It runs before a
// session exists, so a refused add makes no copy of the archive. The total measured by the space
// check also feeds the large-add question.
bool MainDialog::CheckAddSize(const LStringList& paths) {
    std::uint64_t total = 0;
    switch (CheckSpaceForFiles(paths, total)) {
    case LSpaceCheck::NoSpace:
        LUsageStatsSetLastFailed("add", "no space");
        ShowCritical(view, kNoSpaceText, "No Space");
        return false;
    case LSpaceCheck::Cancelled:
        return false;
    case LSpaceCheck::GoOn:
        break;
    }
    return LConfirmLargeAdd(view, total);
}

void MainDialog::ReloadAfterAdd() {
    // A new archive whose add failed or was discarded may have no file, so there is nothing to
    // open, but the controls are still brought up to date.
    if (LFileExists(currentArchivePath.c_str())) OpenArchive(currentArchivePath.c_str(), true);
    UpdateControls();
}

// True means that something was added and no step failed or was cancelled. False also covers an
// add where the converters took every file. Folders go in first, then loose files, all under one
// session, and the archive is reloaded once at the end.
bool MainDialog::AddPathsToArchive(const std::vector<std::string>& paths, const std::string& archiveFolder) {
    if (!archive || !editable || paths.empty()) return false;
    if (!EnsureChangePassword()) return false;
    LStringList all(16);
    for (const std::string& path : paths) all.Add(path.c_str());
    if (!CheckAddSize(all)) return false;

    AddSession session(*this);
    if (!session.Ready()) {
        ShowCritical(view, "Error adding files to archive.", "Error");
        return false;
    }
    std::vector<std::string> folders, files;
    for (const std::string& path : paths) (LFolderExists(path.c_str()) ? folders : files).push_back(path);
    // Folders go below the node selected in the tree, or the root when none is selected. The
    // archiveFolder argument is used for the loose files alone.
    LTreeNode* target = LTreeViewGetSelection(this, kMainFolderTree);
    if (target == nullptr) target = LTreeViewGetRoot(this, kMainFolderTree);
    lastAddResult_ = LTaskResult::Done;
    bool addedAny = false;
    if (!folders.empty()) {
        std::size_t foldersIn = 0;
        // The count is separate from the result because a later folder can fail after earlier ones
        // went in.
        const bool foldersAdded = AddFolders(folders, target, &foldersIn);
        addedAny = foldersIn > 0;
        // Loose files are not tried after a failed or cancelled folder. AddFolderToArchive has
        // already shown the error; the reload brings the window in line with what the archive
        // holds now.
        if (!foldersAdded) {
            if (lastAddResult_ == LTaskResult::Cancelled) session.OfferDiscard();
            ReloadAfterAdd();
            return false;
        }
    }
    if (!files.empty()) {
        std::vector<std::string> remaining;
        // When an offer is taken, just the files left over go on. If none are left, result stays
        // Done and the worker is not run.
        if (OfferConverters(files, remaining, nullptr)) files = remaining;
    }
    LTaskResult result = LTaskResult::Done;
    if (!files.empty()) {
        LStringList sources(16);
        for (const std::string& path : files) sources.Add(path.c_str());
        LAddFilesRequest request;
        request.sources = &sources;
        request.archive = archive.get();
        request.destinationFolder.Set(archiveFolder.c_str());
        adding = true;
        result = session.Run("Adding Files ...", [&](LWaitable& progress) { return LAddFilesWorker(progress, request); });
        adding = false;
        // A finished worker that produced no folder records added nothing, and this keeps such a
        // run out of the usage count and the success message.
        addedAny = addedAny || (result == LTaskResult::Done && request.folderRecords != nullptr);
        // The worker fills these lists in the request and this method owns them, so they are
        // released after every outcome.
        LFreeFileScanList(request.folderRecords);
        LArchiveItemList::Clear(request.addedItems);
    }

    LShortString extension;
    PathGetExtension(extension, currentArchivePath.c_str());
    LShortString counter;
    counter.Format("add%s", extension.c_str());
    if (result == LTaskResult::Done) {
        if (addedAny) LUsageStatsIncrement(counter.c_str());
    } else if (result == LTaskResult::Cancelled) {
        session.OfferDiscard();
    } else {
        LUsageStatsSetLastFailed(counter.c_str(), archive->errorText.c_str());
        ShowCritical(view, "Error adding files to archive.", "Error");
    }
    // Done was set before the folders ran and still holds here, so just a worse result is stored.
    // The session's destructor reads it when this method returns.
    if (result != LTaskResult::Done) lastAddResult_ = result;
    ReloadAfterAdd();
    if (result == LTaskResult::Done && addedAny) {
        char dontShow[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Settings", "DontShowAddSuccess", "", dontShow);
        // An unset value counts like "0", so the message appears until the user turns it off,
        // except in quiet mode.
        if (!quiet && (dontShow[0] == 0 || std::strcmp(dontShow, "0") == 0)) ShowAddSuccess();
    }
    return result == LTaskResult::Done && addedAny;
}

// Stops at the first folder that fails or is cancelled. A null item with lastAddResult_ at Done
// means that the folder had nothing to add or went to the converters, so the loop goes on without
// counting it.
bool MainDialog::AddFolders(const std::vector<std::string>& folders, LTreeNode* parent, std::size_t* added) {
    for (const std::string& folder : folders) {
        // A successful add leaves the new folder selected, so the parent is selected again before
        // the next one. Passing false for reopen leaves the reload to AddPathsToArchive, which
        // keeps the parent node usable through the loop.
        if (parent != nullptr) LTreeViewSelectItem(this, kMainFolderTree, parent);
        if (!ShouldIncludeFile(folder.c_str(), true)) continue;
        if (AddFolderToArchive(folder.c_str(), parent, false, true) != nullptr) {
            if (added != nullptr) ++*added;
        } else if (lastAddResult_ != LTaskResult::Done) {
            return false;
        }
    }
    return true;
}

// Returns the folder's tree item, or null. Null alone does not mean failure: callers must read
// lastAddResult_, which is Done when nothing was left to add. With reopen true the archive is
// reloaded here after success; otherwise the caller has to do it.
LTreeNode* MainDialog::AddFolderToArchive(const char* folder, LTreeNode* parent, bool reopen, bool showError) {
    lastAddResult_ = LTaskResult::Failed;
    if (!archive || folder == nullptr) return nullptr;
    if (parent == nullptr) parent = LTreeViewGetRoot(this, kMainFolderTree);
    AddSession session(*this);
    if (!session.Ready()) {
        if (showError) ShowCritical(view, "Error adding folders to archive.", "Error");
        return nullptr;
    }

    // Every file and folder below it that the "Ignore Files" settings take.
    LStringList roots;
    roots.Add(folder);
    LStringList scanned(64), tooLong;
    LFileScanRequest scan(currentArchivePath.c_str());
    scan.paths = &roots;
    scan.files = &scanned;
    scan.tooLong = &tooLong;
    // The scan runs as a plain progress task, not through the session, so cancelling it costs no
    // copy of the archive.
    const LTaskResult scannedResult =
        LRunProgressTask(view, "Scanning", 0, [&](LWaitable& progress) { return LScanFiles(progress, scan); });
    if (scannedResult != LTaskResult::Done) {
        lastAddResult_ = scannedResult;
        if (scannedResult == LTaskResult::Failed && showError)
            ShowCritical(view, "Error adding folders to archive.", "Error");
        return nullptr;
    }
    if (!LConfirmSkippingLongPaths(view, tooLong, scanned.count > 0)) {
        // Declining counts as a cancel. This folder has changed nothing yet, but AddPathsToArchive
        // then offers to discard the folders added before it.
        lastAddResult_ = LTaskResult::Cancelled;
        return nullptr;
    }
    if (scanned.count == 0) {  // the folder itself is left out
        lastAddResult_ = LTaskResult::Done;
        return nullptr;
    }

    // The converter offer on the files found; the extensions it took are
    // left out of the add.
    std::vector<std::string> files;
    for (std::uint64_t i = 0; i < scanned.count; ++i)
        if (!LFolderExists(scanned[i])) files.emplace_back(scanned[i]);
    std::vector<std::string> remaining, handled;
    // If the converters took all the files, the folder itself is not added either. A tree of empty
    // folders has no files to offer and goes on to be added.
    if (!files.empty() && OfferConverters(files, remaining, &handled) && remaining.empty()) {
        lastAddResult_ = LTaskResult::Done;
        return nullptr;
    }
    LStringList excluded;
    for (const std::string& extension : handled) excluded.Add(extension.c_str());

    // The folder's item in the tree, made when the parent has none of its name.
    LShortString name;
    PathGetFileName(name, folder);
    LTreeNode* item = nullptr;
    bool madeItem = false;
    for (LTreeNode* child = LTreeViewGetFirstChild(this, kMainFolderTree, parent); child != nullptr;
         child = LTreeViewGetNextSibling(this, kMainFolderTree, child)) {
        char text[kLShortStringSize] = {};
        LTreeViewGetItemText(this, kMainFolderTree, child, text);
        // An item of the same name is reused. madeItem then stays false, so a failed add does not
        // remove a folder that was there before.
        if (std::strncmp(text, name.c_str(), sizeof text) == 0) {
            item = child;
            break;
        }
    }
    LShortString inside;
    GetTreeItemPath(parent, inside);
    if (item == nullptr && !name.IsEmpty() && parent != nullptr) {
        // A tree item's data is its index in folderInfo. The value is checked against the range
        // before use, so a parent without a record gets no child entry.
        const auto parentRecord = static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, parent));
        QXFolderInfo record;
        record.name = name.c_str();
        // With the parent at "docs" and a folder named "pics" the path is "docs/pics"; when the
        // parent's path is empty it is just "pics".
        record.path = inside.IsEmpty() ? std::string(name.c_str()) : std::string(inside.c_str()) + "/" + name.c_str();
        record.parent = parentRecord;
        const auto index = static_cast<std::int32_t>(folderInfo.size());
        if (parentRecord >= 0 && static_cast<std::size_t>(parentRecord) < folderInfo.size())
            folderInfo[static_cast<std::size_t>(parentRecord)].children.push_back(index);
        folderInfo.push_back(std::move(record));
        item = LTreeViewAddItemLast(this, kMainFolderTree, name.c_str(), 0, static_cast<std::uint64_t>(index), parent);
        // recordNodes_ runs parallel to folderInfo, with entry i holding the node of record i. If
        // there were 5 records, the new one has index 5, both lists grow to 6, and the last entry
        // takes the node.
        recordNodes_.resize(folderInfo.size(), nullptr);
        recordNodes_.back() = item;
        madeItem = true;
    }
    // Undoes the block above after a failed or cancelled add. It removes the last record, so
    // nothing may be appended to folderInfo between making the item and calling this.
    auto forgetItem = [&]() {
        if (!madeItem) return;
        LTreeViewDeleteItem(this, kMainFolderTree, item);
        const auto index = static_cast<std::int32_t>(folderInfo.size() - 1);
        const std::int32_t parentRecord = folderInfo.back().parent;
        if (parentRecord >= 0 && static_cast<std::size_t>(parentRecord) < folderInfo.size()) {
            std::vector<std::int32_t>& children = folderInfo[static_cast<std::size_t>(parentRecord)].children;
            if (!children.empty() && children.back() == index) children.pop_back();
        }
        folderInfo.pop_back();
        recordNodes_.resize(folderInfo.size());
    };

    LAddFolderStructureRequest request;
    request.folder.Set(folder);
    request.targetFolder = inside;
    request.scanned = &scanned;
    request.excludedExtensions = handled.empty() ? nullptr : &excluded;
    request.archive = archive.get();
    adding = true;
    const LTaskResult result =
        session.Run("Building archive ...", [&](LWaitable& progress) { return LAddFolderStructureWorker(progress, request); });
    adding = false;
    lastAddResult_ = result;
    if (result == LTaskResult::Done) {
        LShortString added;
        // The path is built so that the item can be found again: the reload reads the archive
        // anew, and the node held from before it is not used afterwards.
        added.Format("%s%s%s", inside.c_str(), inside.IsEmpty() ? "" : "/", name.c_str());
        if (reopen) {
            ReloadAfterAdd();
            item = TreeItemOfPath(added.c_str());
        }
        if (item != nullptr) LTreeViewSelectItem(this, kMainFolderTree, item);
        return item;
    }
    // The item goes even if the user then keeps a partial add. AddPathsToArchive and AddFolder
    // both reload after a null result, which shows what the archive really holds.
    forgetItem();
    if (result == LTaskResult::Cancelled) {
        session.OfferDiscard();
        return nullptr;
    }
    if (showError) ShowCritical(view, "Error adding folders to archive.", "Error");
    return nullptr;
}

// True means the user chose to discard, even if putting the archive back then failed. An empty
// path says that no archive existed before the add.
bool MainDialog::ConfirmDiscardAfterCancel(const char* backupPath) {
    LMessageBoxParams box;
    box.Init(view,
             "The archive process has been canceled.  Would you like to discard the items that were added during this "
             "process?",
             "Archive Canceled");
    box.button1.Set("Discard Changes");
    box.button2.Set("Keep Changes");
    if (LMessageBox(box) != 1) return false;
    // The archive goes back to its bytes from before the add in one step; a
    // new archive that the add made goes away.
    if (backupPath == nullptr || backupPath[0] == 0) {
        unlink(currentArchivePath.c_str());
        return true;
    }
    if (LCommitStagedFile(backupPath, currentArchivePath.c_str()) != LStagedCommit::Done) {
        LString text;
        text.Format("The archive could not be put back as it was. Its copy from before the add is at %s", backupPath);
        ShowCritical(view, text.c_str(), "Error");
        return true;  // the copy is kept for the user
    }
    // Reached just when the archive file was replaced by its copy, so the open archive object has
    // to take up the time of the file now on disk.
    archive->RefreshModificationTime();
    return true;
}

// ---- The commands ----

void MainDialog::AddFiles() {
    if (!archive || !editable) return;
    LShortString folder;
    ReadStartFolder(folder);
    char start[kLShortStringSize] = {};
    std::snprintf(start, sizeof start, "%s", folder.c_str());
    LStringList chosen(16);
    // Name and pattern are separated by a zero byte. The literal's own terminator follows the last
    // written zero, giving the double zero that ends such a list.
    static constexpr char kFilter[] = "All Files\0*.*\0";
    if (!LShowOpenFilesPanelWithTypes(view, &chosen, "Add Files to Archive", start, kFilter, "", nullptr, nullptr))
        return;
    SettingsWriteStringCurrentUser("Settings", "LoadFromFolder", start);
    AddGatheredPaths(chosen);
}

void MainDialog::AddFolder() {
    if (!archive || !editable) return;
    LTreeNode* target = LTreeViewGetSelection(this, kMainFolderTree);
    if (target == nullptr) target = LTreeViewGetRoot(this, kMainFolderTree);
    if (target == nullptr) {
        ShowCritical(view,
                     "Before adding new folders, please select a base folder to add to from the explorer window.",
                     "Select Folder");
        return;
    }
    LShortString folder;
    ReadStartFolder(folder);
    char chosen[kLShortStringSize] = {};
    std::snprintf(chosen, sizeof chosen, "%s", folder.c_str());
    if (!LShowChooseFolderPanel(view, chosen, "Add Folder", nullptr, "Select a folder to add to the current archive.",
                                folder.c_str())) {
        ReloadAfterAdd();
        return;
    }
    LStringList one;
    one.Add(chosen);
    if (!CheckAddSize(one)) {
        ReloadAfterAdd();
        return;
    }
    // Asked after the size check, so a folder that is refused for space does not bring up the
    // password question.
    if (!EnsureChangePassword()) return;
    SettingsWriteStringCurrentUser("Settings", "LoadFromFolder", chosen);
    LShortString extension, counter;
    PathGetExtension(extension, currentArchivePath.c_str());
    counter.Format("add%s", extension.c_str());
    LTreeNode* added = nullptr;
    // No session is opened here, so the one inside AddFolderToArchive is the outermost and is
    // finished before the success message. It also reloads on success, which leaves a reload to
    // the null branch below.
    if (ShouldIncludeFile(chosen, true)) added = AddFolderToArchive(chosen, target, true, true);
    if (added != nullptr) {
        LUsageStatsIncrement(counter.c_str());
        char dontShow[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Settings", "DontShowAddSuccess", "", dontShow);
        if (!quiet && (dontShow[0] == 0 || std::strcmp(dontShow, "0") == 0)) ShowAddSuccess();
    } else {
        // Null can also mean a cancel or nothing to add, so lastAddResult_ decides whether a
        // failure is recorded.
        if (lastAddResult_ == LTaskResult::Failed) LUsageStatsSetLastFailed(counter.c_str(), archive->errorText.c_str());
        ReloadAfterAdd();
    }
}

// The shared end of the Add Files, drop and paste commands. Paths that the settings exclude are
// dropped here; files inside a chosen folder are filtered later by the scan.
void MainDialog::AddGatheredPaths(const LStringList& gathered) {
    std::vector<std::string> paths;
    for (std::uint64_t i = 0; i < gathered.count; ++i) {
        if (ShouldIncludeFile(gathered[i], true)) paths.emplace_back(gathered[i]);
    }
    if (paths.empty()) {
        ReloadAfterAdd();
        return;
    }
    LShortString archiveFolder;
    GetCurrentFolderPath(archiveFolder);
    AddPathsToArchive(paths, archiveFolder.c_str());
}

int MainDialog::AddDroppedFiles(const LStringList& dropped) {
    if (!archive || !editable || dropped.count == 0) return 0;
    // One archive dropped on the window may be meant to be opened.
    if (dropped.count == 1) {
        LShortString extension;
        PathGetExtension(extension, dropped[0]);
        // The folder test comes first because a folder can carry an archive's extension in its
        // name, and such a folder is simply added.
        if (!LFolderExists(dropped[0]) && LIsKnownArchiveType(extension.c_str())) {
            LMessageBoxParams box;
            box.Init(view,
                     "This file is an archive that can be opened by Tessary.  Would you like to open it or add it to "
                     "the currently open archive?",
                     "Add or Open?");
            box.button1.Set("Open");
            box.button2.Set("Add");
            // Button 1 is "Open". Any other answer falls through to the add.
            if (LMessageBox(box) == 1) {
                OpenArchive(dropped[0], false);
                return 0;
            }
        }
    }
    AddGatheredPaths(dropped);
    return 0;
}

void MainDialog::PasteFiles(std::int32_t, std::int32_t) {
    if (!archive || !editable || !LClipboardHasFiles()) return;
    // The pasted paths themselves go into the folder shown, whichever pane
    // is active, with the "Ignore Files" settings and the converter offer
    // as any add has them.
    LStringList pasted(16);
    LClipboardGetFiles(&pasted);
    AddGatheredPaths(pasted);
}
