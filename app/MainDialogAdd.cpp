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
#include <string>
#include <vector>

#include "app/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "archive/LArchiveWorkers.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LFilePanels.h"

namespace {

// Totals above this many bytes get the size warning (4 GB as the devices
// count it, not 2^32).
constexpr std::uint64_t kLargeAddLimit = 4000000000ULL;

constexpr const char* kNoSpaceText =
    "Tessary uses temporary files to create the archive and so requires sufficient free space on the C:\\ drive. "
    "Please free up some space on the C:\\ drive before creating an archive.";
constexpr const char* kLargeAddText =
    "After adding these file(s), the archive will be larger than 4GB and you will not be able to copy on many "
    "external devices (Memory Stick, DVD, Flash Drive, External Hard Drive, etc.).  You can still copy if you Split "
    "the archive using Split command.  Would you like to continue?";

void ShowCritical(void* owner, const char* text, const char* headline) {
    LMessageBoxParams box;
    box.Init(owner, text, headline);
    box.alertStyle = kLAlertStyleCritical;
    LMessageBox(box);
}

// Follows symbolic links, so a link to a folder counts as one; a path that stat cannot read does
// not.
bool IsFolder(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// True when the two files hold the same bytes.
bool SameContents(const char* a, const char* b) {
    // A file that cannot be opened makes the answer false, so the caller treats the two as
    // different.
    std::FILE* fa = std::fopen(a, "rb");
    std::FILE* fb = std::fopen(b, "rb");
    bool same = fa != nullptr && fb != nullptr;
    char bufferA[65536], bufferB[65536];
    while (same) {
        const std::size_t na = std::fread(bufferA, 1, sizeof bufferA, fa);
        const std::size_t nb = std::fread(bufferB, 1, sizeof bufferB, fb);
        // Comparing the counts first catches files of different length. Two equal files of 70000
        // bytes give 65536, then 4464, then 0 bytes each; the empty read ends the loop with same
        // still true.
        if (na != nb || std::memcmp(bufferA, bufferB, na) != 0) same = false;
        if (na == 0) break;
    }
    if (fa != nullptr) std::fclose(fa);
    if (fb != nullptr) std::fclose(fb);
    return same;
}

// Add Files and Add Folder share this remembered folder. It is used only while it still exists;
// otherwise the Documents folder is the start.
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

bool MainDialog::AddPathsToArchive(const std::vector<std::string>& paths, const std::string& archiveFolder,
                                   bool offer) {
    // Everything down to the backup can still end the add without the worker having touched the
    // archive, so the checks and questions come first.
    if (!archive || !editable || paths.empty()) return false;
    if (!EnsureChangePassword()) return false;

    LStringList all(16);
    for (const std::string& path : paths) all.Add(path.c_str());
    std::uint64_t total = 0;
    // This call also fills total, which the size warning below relies on. A lack of space is
    // recorded and shown; a cancelled check ends quietly.
    switch (CheckSpaceForFiles(all, total)) {
    case LSpaceCheck::NoSpace:
        LUsageStatsSetLastFailed("add", "no space");
        ShowCritical(view, kNoSpaceText, "No Space");
        return false;
    case LSpaceCheck::Cancelled:
        return false;
    case LSpaceCheck::GoOn:
        break;
    }
    // Exactly 4,000,000,000 bytes pass without a question, while 4,100,000,000 ask although that
    // is still below 2^32.
    if (total > kLargeAddLimit &&
        !LMessageBoxAsk(view, kLargeAddText, "File Size Warning", "Continue", "Cancel"))
        return false;

    std::vector<std::string> folders, files;
    // Only files are offered to the converters, so folders are kept apart from here on.
    for (const std::string& path : paths) (IsFolder(path.c_str()) ? folders : files).push_back(path);
    if (offer && !files.empty()) {
        std::vector<std::string> remaining;
        // When this answers true, only the files in remaining are still to be added; otherwise the
        // list stays as it was.
        if (OfferConverters(files, remaining, nullptr)) files = remaining;
    }
    // Since paths was not empty, this happens only when the converters left no file and no folder
    // was given. The archive is opened again so that the window shows its present state, and the
    // answer is false because this call added nothing.
    if (folders.empty() && files.empty()) {
        if (LFileExists(currentArchivePath.c_str())) OpenArchive(currentArchivePath.c_str(), true);
        return false;
    }
    LStringList sources(16);
    for (const std::string& path : folders) sources.Add(path.c_str());
    for (const std::string& path : files) sources.Add(path.c_str());

    // The archive as it was, for a cancelled add to go back to.
    struct stat before {};
    // False for an archive that has no file yet. There is then nothing to back up, and discarding
    // a cancelled add means deleting the new file.
    const bool hadArchive = stat(currentArchivePath.c_str(), &before) == 0;
    LShortString backup;
    if (hadArchive) {
        if (archive->temporaryFolder.IsEmpty() ||
            !PathJoin(backup, archive->temporaryFolder.c_str(), "addbackupXXXXXX")) {
            ShowCritical(view, "Error adding files to archive.", "Error");
            return false;
        }
        // mkstemp replaces the six X characters in backup.text with a unique name and creates the
        // file, so the name is taken before the copy starts. The descriptor is closed because the
        // copy opens the file by its path.
        const int fd = mkstemp(backup.text);
        if (fd < 0) {
            ShowCritical(view, "Error adding files to archive.", "Error");
            return false;
        }
        close(fd);
    }
    LAddFilesRequest request;
    request.sources = &sources;
    request.archive = archive.get();
    request.destinationFolder.Set(archiveFolder.c_str());
    // Set for exactly as long as the task runs; there is no return between here and the reset.
    adding = true;
    bool backupReady = false;
    const LTaskResult result = LRunProgressTask(view, "Adding Files ...", 0, [&](LWaitable& progress) {
        // The backup is made inside the task, so copying a large archive shows progress too. If
        // the copy does not finish, its result ends the task before the worker runs, and
        // backupReady stays false.
        if (hadArchive) {
            progress.SetStatusText("Preparing ...", 0);
            const LTaskResult copied = LCopyFileWithProgress(&progress, currentArchivePath.c_str(), backup.c_str());
            if (copied != LTaskResult::Done) return copied;
            // mkstemp creates files readable and writable by the owner only. The copy gets the
            // archive's own permission bits because it may take the archive's place.
            chmod(backup.c_str(), before.st_mode & 07777);
            backupReady = true;
        }
        return LAddFilesWorker(progress, request);
    });
    adding = false;
    // Taken before the records are freed. It tells a finished add that found something from one
    // that had nothing to add, for the success message and the return value.
    const bool addedAny = request.folderRecords != nullptr;
    LFreeFileScanList(request.folderRecords);
    LArchiveItemList::Clear(request.addedItems);

    LShortString extension;
    PathGetExtension(extension, currentArchivePath.c_str());
    LShortString counter;
    counter.Format("add%s", extension.c_str());
    bool restored = false;
    if (result == LTaskResult::Done) {
        LUsageStatsIncrement(counter.c_str());
    } else if (result == LTaskResult::Cancelled) {
        // Only an archive that the add changed has anything to discard.
        const bool changed = hadArchive ? backupReady && !SameContents(currentArchivePath.c_str(), backup.c_str())
                                        : LFileExists(currentArchivePath.c_str());
        // The empty path tells the callee that there was no archive before the add.
        if (changed) restored = ConfirmDiscardAfterCancel(hadArchive ? backup.c_str() : "");
    } else {
        LUsageStatsSetLastFailed(counter.c_str(), archive->errorText.c_str());
        LString text("Error adding files to archive.");
        ShowCritical(view, text.c_str(), "Error");
    }
    // restored is also true when putting the archive back failed. The message has then pointed the
    // user to this copy, so it must not be deleted.
    if (hadArchive && !restored) unlink(backup.c_str());

    // Done for every result, since a failed or cancelled add may have changed the file as well.
    if (LFileExists(currentArchivePath.c_str())) OpenArchive(currentArchivePath.c_str(), true);
    UpdateControls();
    if (result == LTaskResult::Done && addedAny) {
        char dontShow[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Settings", "DontShowAddSuccess", "", dontShow);
        // An unset value or "0" shows the message; any other stored text, such as "1", suppresses
        // it, as does quiet.
        if (!quiet && (dontShow[0] == 0 || std::strcmp(dontShow, "0") == 0)) ShowAddSuccess();
    }
    return result == LTaskResult::Done && addedAny;
}

// True means that the caller must leave the backup alone, either because it was used or because
// the user was told where it is. False means that the user keeps the changes and the backup can
// go.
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
    archive->RefreshModificationTime();
    return true;
}

// ---- The commands ----

void MainDialog::AddFiles() {
    if (!archive || !editable) return;
    LShortString folder;
    ReadStartFolder(folder);
    // The panel gets the start folder in this buffer, and the same buffer is stored as the
    // remembered folder afterwards.
    char start[260] = {};
    std::snprintf(start, sizeof start, "%s", folder.c_str());
    LStringList chosen(16);
    // Label and pattern are each closed by a zero; the literal's own closing zero after them ends
    // the list.
    static constexpr char kFilter[] = "All Files\0*.*\0";
    if (!LShowOpenFilesPanelWithTypes(view, &chosen, "Add Files to Archive", start, kFilter, "", nullptr, nullptr))
        return;
    // Reached only after the panel was accepted, so a cancelled choice leaves the remembered
    // folder alone.
    SettingsWriteStringCurrentUser("Settings", "LoadFromFolder", start);
    std::vector<std::string> paths;
    for (std::uint64_t i = 0; i < chosen.count; ++i) {
        if (ShouldIncludeFile(chosen[i], true)) paths.emplace_back(chosen[i]);
    }
    LShortString archiveFolder;
    GetCurrentFolderPath(archiveFolder);
    // AddPathsToArchive would return at once for an empty list, so the archive is opened again
    // here.
    if (paths.empty()) {
        if (LFileExists(currentArchivePath.c_str())) OpenArchive(currentArchivePath.c_str(), true);
        return;
    }
    AddPathsToArchive(paths, archiveFolder.c_str(), true);
}

void MainDialog::AddFolder() {
    if (!archive || !editable) return;
    if (LTreeViewGetRoot(this, kMainFolderTree) == nullptr) {
        ShowCritical(view,
                     "Before adding new folders, please select a base folder to add to from the explorer window.",
                     "Select Folder");
        return;
    }
    LShortString folder;
    ReadStartFolder(folder);
    char chosen[260] = {};
    std::snprintf(chosen, sizeof chosen, "%s", folder.c_str());
    if (!LShowChooseFolderPanel(view, chosen, "Add Folder", nullptr, nullptr, folder.c_str())) return;
    SettingsWriteStringCurrentUser("Settings", "LoadFromFolder", chosen);
    LShortString archiveFolder;
    GetCurrentFolderPath(archiveFolder);
    AddPathsToArchive({chosen}, archiveFolder.c_str(), true);
}

// The answer is 0 in every case, so it says nothing about whether files were added.
int MainDialog::AddDroppedFiles(const LStringList& dropped) {
    if (!archive || !editable || dropped.count == 0) return 0;
    // One archive dropped on the window may be meant to be opened.
    if (dropped.count == 1) {
        LShortString extension;
        PathGetExtension(extension, dropped[0]);
        // A folder is never asked about, even when its name ends like an archive's; it is added
        // like other folders.
        if (!IsFolder(dropped[0]) && LIsKnownArchiveType(extension.c_str())) {
            LMessageBoxParams box;
            box.Init(view,
                     "This file is an archive that can be opened by Tessary.  Would you like to open it or add it to "
                     "the currently open archive?",
                     "Add or Open?");
            box.button1.Set("Open");
            box.button2.Set("Add");
            // Open replaces the add altogether. The other answer falls through, and the archive is
            // added as an ordinary file.
            if (LMessageBox(box) == 1) {
                OpenArchive(dropped[0], false);
                return 0;
            }
        }
    }
    std::vector<std::string> paths;
    for (std::uint64_t i = 0; i < dropped.count; ++i) {
        if (ShouldIncludeFile(dropped[i], true)) paths.emplace_back(dropped[i]);
    }
    LShortString archiveFolder;
    GetCurrentFolderPath(archiveFolder);
    AddPathsToArchive(paths, archiveFolder.c_str(), true);
    return 0;
}

// Unlike dropped files, pasted ones are not passed through ShouldIncludeFile, and the false at the
// end keeps the converters from being offered.
void MainDialog::PasteFiles(std::int32_t, std::int32_t) {
    if (!archive || !editable || !LClipboardHasFiles()) return;
    LStringList pasted(16);
    LClipboardGetFiles(&pasted);
    std::vector<std::string> paths;
    for (std::uint64_t i = 0; i < pasted.count; ++i) paths.emplace_back(pasted[i]);
    LShortString archiveFolder;
    GetCurrentFolderPath(archiveFolder);
    AddPathsToArchive(paths, archiveFolder.c_str(), false);
}
