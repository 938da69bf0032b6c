/*
 * Does the long-running work behind the progress tasks that change an archive or gather paths for
 * one. Each worker holds a SleepBracket for its whole run, answers Failed when a pointer it needs
 * is null, and leaves the real archive work to the LArchiveBase object named in its request.
 * Results travel back two ways: as the LTaskResult and through the lists and counters in the
 * request. The helpers above the workers settle which sources may go in and which folder inside
 * the archive they land in.
 */
#include "archive/LArchiveWorkers.h"

#include <cstdlib>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/LArchiveBase.h"
#include "archive/LFileScan.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kRestoreFailedText = "The archive could not be restored. Its copy from before the move is at %s";

// Keeps the machine awake for the lifetime of the object.
struct SleepBracket {
    // Tying begin and end to an object's lifetime keeps them paired on every early return, of
    // which the workers have many.
    SleepBracket() { PreventSleepBegin(); }
    ~SleepBracket() { PreventSleepEnd(); }
};

void AppendRecord(LFileScanRecord*& head, LFileScanRecord* record) {
    // The walk holds the address of a link rather than a record, so an empty list needs no special
    // case: the first link is head itself. The record's own next must be null, or the list would
    // run on past it.
    LFileScanRecord** tail = &head;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = record;
}

// Joins folder parts inside the archive with single '/'.
std::string JoinInside(std::string folder, const std::string& part) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    std::string rest = part;
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    // Only the outer slashes are trimmed, so "a/" and "/b/" give "a/b". With an empty part the
    // result is the folder without its trailing slash, which callers use to tidy a single path.
    if (folder.empty()) return rest;
    if (rest.empty()) return folder;
    return folder + "/" + rest;
}

// The path-length check of the add worker: true to go on, false to stop (the
// user was told, or declined to go on). `passing` receives the sources that
// pass.
bool CheckPathLengths(LAddFilesRequest& request, std::vector<const char*>& passing) {
    const LStringList& sources = *request.sources;
    std::uint64_t failures = 0;
    const char* firstFailing = "";
    for (std::uint64_t i = 0; i < sources.count; ++i) {
        const char* source = sources[i];
        if (request.archive->IsItemPathLengthValid(request.destinationFolder.c_str(), source)) {
            // These are pointers into the source list, not copies, so the list must stay unchanged
            // for as long as passing is used.
            passing.push_back(source);
        } else if (failures++ == 0) {
            // The post-increment is zero just once, so this keeps the first failing path while
            // failures goes on counting.
            firstFailing = source;
        }
    }
    return LConfirmSkippingLongPaths(nullptr, failures, firstFailing, !passing.empty());
}

// The folder inside the archive that a source goes to.
std::string TargetFolderFor(const LAddFilesRequest& request, const char* source) {
    std::string folder = request.destinationFolder.c_str();
    if (!request.keepRelativePaths || request.baseFolder.IsEmpty()) return JoinInside(folder, "");
    LShortString relative;
    LShortString relativeFolder;
    // With base "/home/u" and source "/home/u/docs/a.txt" the relative path is "docs/a.txt" and
    // its folder "docs", which is joined to the destination. When no relative path is found,
    // relativeFolder stays empty and the source goes straight into the destination folder.
    if (PathGetRelativeToFolder(relative, request.baseFolder.c_str(), source))
        PathGetFolder(relativeFolder, relative.c_str());
    return JoinInside(folder, relativeFolder.c_str());
}

}  // namespace

void LAddFilesNaming(LArchiveBase& archive, const char* folder, const char* inside, LShortString& basePath,
                     LShortString& targetFolder) {
    const char* className = archive.GetClassName();
    const std::string kind = className != nullptr ? className : "";
    if (kind == "LZipArchive" || kind == "LTarArchive") {
        // The zip and tar engines take the folder part of the base path. The added "." makes that
        // part the folder itself: "/d/docs/." has the folder part "/d/docs", while a bare
        // "/d/docs" would give "/d".
        PathJoin(basePath, folder, ".");
    } else {
        basePath.Set(folder);
    }
    const std::string folderInside = JoinInside(inside != nullptr ? inside : "", "");
    if (kind == "LArjArchive") {
        // With title "set", extension ".arj" and inside folder "docs" this gives "set.arj/docs".
        // For the root the text ends in the slash.
        targetFolder.Format("%s%s/%s", archive.title.c_str(), archive.extension.c_str(), folderInside.c_str());
    } else {
        targetFolder.Set(folderInside.c_str());
    }
}

void LFreeFileScanList(LFileScanRecord*& head) {
    while (head != nullptr) {
        // The link has to be read before the record that holds it is deleted.
        LFileScanRecord* next = head->next;
        delete head->item;
        delete head;
        head = next;
    }
}

LTaskResult LAddFilesWorker(LWaitable& task, LAddFilesRequest& request) {
    SleepBracket awake;
    task.SetStatusText("Archiving ...", 0);
    if (request.archive == nullptr || request.sources == nullptr) return LTaskResult::Failed;
    std::vector<const char*> passing;
    if (!CheckPathLengths(request, passing)) return LTaskResult::Cancelled;

    // The pointers belong to the records in request.folderRecords, so that list must not be freed
    // while the worker runs.
    std::vector<const LArchiveItem*> added;  // the items of this run, in the folder record's list
    auto reportAdded = [&]() {
        for (const LArchiveItem* item : added) {
            // The caller frees these copies apart from the folder records, so the two lists must
            // not share items. Each copy is put at the front, so the last item added comes first,
            // and the next pointer copied from the original is overwritten.
            auto* copy = new LArchiveItem(*item);
            copy->next = request.addedItems;
            request.addedItems = copy;
        }
    };
    for (const char* source : passing) {
        auto item = new LArchiveItem();
        struct stat st;
        // A source that cannot be read here is not yet a failure: it is shown as 0.00 MB and still
        // passed to AddFile, whose answer decides.
        const bool known = stat(source, &st) == 0;
        LShortString title;
        PathGetFileNameNoExt(title, source);
        LString detail;
        detail.Format("%s... (%.2f MB)", title.c_str(), known ? static_cast<double>(st.st_size) / 1048576.0 : 0.0);
        task.SetStatusText(detail.c_str(), 1);

        const std::string targetFolder = TargetFolderFor(request, source);
        LShortString parent;
        PathGetFolder(parent, source);
        struct stat parentStat;
        // If the parent turns out not to be a folder, the source is added by its own path instead.
        const bool viaParent = request.addThroughParentFolder && stat(parent.c_str(), &parentStat) == 0 &&
                               S_ISDIR(parentStat.st_mode);
        bool ok = false;
        if (viaParent || (known && S_ISDIR(st.st_mode))) {
            ok = request.archive->AddFolderTree(&task, viaParent ? parent.c_str() : source, targetFolder.c_str(), item);
            item->isFolder = true;
        } else {
            ok = request.archive->AddFile(&task, source, targetFolder.c_str(), item, 0);
        }
        // The working item still belongs to this function here, so it is deleted before either
        // return. The task's signal tells a cancel from a real failure.
        if (!ok) {
            delete item;
            if (task.IsSignalled()) {
                reportAdded();
                return LTaskResult::Cancelled;
            }
            return LTaskResult::Failed;
        }
        auto* record = new LFileScanRecord();
        record->path.Set(source);
        // The record gets its own copy, which LFreeFileScanList later deletes together with the
        // record.
        record->item = new LArchiveItem(*item);
        delete item;
        AppendRecord(request.folderRecords, record);
        added.push_back(record->item);
        // Checked after the item is noted in added, so an item that finished just as the user
        // cancelled is also among the copies handed back.
        if (task.IsSignalled()) {
            reportAdded();
            return LTaskResult::Cancelled;
        }
    }
    if (request.batchArchive && request.sources->count >= 2) {
        if (task.IsSignalled()) return LTaskResult::Cancelled;
        if (!request.archive->AddFiles(&task, request.sources, 0, request.baseFolder.c_str(),
                                       request.destinationFolder.c_str()))
            return task.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

namespace {

bool ExtensionExcluded(const char* path, const LStringList* excluded) {
    if (excluded == nullptr) return false;
    LShortString extension;
    PathGetExtension(extension, path);
    if (extension.IsEmpty()) return false;
    for (std::uint64_t i = 0; i < excluded->count; ++i) {
        const char* wanted = (*excluded)[i];
        // Accepts "tmp" and ".tmp" alike. An entry that is empty or just "." matches nothing.
        if (wanted[0] == '.') ++wanted;
        if (*wanted != 0 && strcasecmp(extension.c_str() + 1, wanted) == 0) return true;
    }
    return false;
}

}  // namespace

LTaskResult LAddFolderStructureWorker(LWaitable& task, LAddFolderStructureRequest& request) {
    SleepBracket awake;
    // The outputs are cleared before the first possible return, so no earlier run's numbers
    // remain.
    request.fileCount = 0;
    request.sizeEstimate = 0;
    const LStringList* scanned = request.scanned;
    if (request.archive == nullptr || scanned == nullptr) return LTaskResult::Failed;

    task.SetStatusText("Building archive ...", 0);
    task.SetProgress(0.1);
    if (task.IsSignalled()) return LTaskResult::Cancelled;
    LStringList files(64);
    for (std::uint64_t i = 0; i < scanned->count; ++i) {
        const char* path = (*scanned)[i];
        struct stat status;
        // lstat does not follow links, so a link to a folder counts as a file: it is filtered by
        // extension and included in the totals.
        const bool folder = lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
        // Folders are not filtered: one named "old.tmp" stays in even when "tmp" is excluded.
        if (!folder && ExtensionExcluded(path, request.excludedExtensions)) continue;
        files.Add(path);
        if (folder) continue;
        ++request.fileCount;
        // The shift rounds down to whole MiB and the 1 is added on top: 2,500,000 bytes give 2 + 1
        // = 3, and an empty file or a link gives 1.
        request.sizeEstimate += (S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) >> 20 : 0) + 1;
    }
    if (task.IsSignalled()) return LTaskResult::Cancelled;
    LShortString parent, basePath, targetFolder;
    PathGetFolder(parent, request.folder.c_str());
    // Using the parent as the base keeps the folder's own name in the entries: for "/d/docs" the
    // base is "/d" and the names start with "docs/".
    LAddFilesNaming(*request.archive, parent.c_str(), request.targetFolder.c_str(), basePath, targetFolder);
    bool ok = request.archive->AddFiles(&task, &files, static_cast<int>(request.sizeEstimate), basePath.c_str(),
                                        targetFolder.c_str());
    // The signal is looked at before ok, so a cancel wins even when AddFiles reported success.
    if (task.IsSignalled()) return LTaskResult::Cancelled;
    return ok ? LTaskResult::Done : LTaskResult::Failed;
}

LTaskResult LDeleteItemsWorker(LWaitable& task, LDeleteItemsRequest& request) {
    SleepBracket awake;
    if (request.archive == nullptr) return LTaskResult::Failed;
    bool ok = request.archive->DeleteItems(&task, request.archive->path.c_str(), request.items);
    request.archive->RefreshModificationTime();
    // Here success comes first: a deletion that completed is Done even if a cancel arrived
    // meanwhile.
    if (ok) return LTaskResult::Done;
    return task.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
}

LTaskResult LBackupAndMoveWorker(LWaitable& task, LBackupAndMoveRequest& request) {
    SleepBracket awake;
    task.SetStatusText("Preparing Backup Information ...", 0);
    LArchiveBase* archive = request.archive;
    const char* archivePath = request.archivePath.c_str();
    struct stat original;
    if (archive == nullptr || archive->temporaryFolder.IsEmpty() || stat(archivePath, &original) != 0)
        return LTaskResult::Failed;
    LShortString backup;
    if (!PathJoin(backup, archive->temporaryFolder.c_str(), "qxtempXXXXXX.zip")) return LTaskResult::Failed;
    // The 4 is the length of ".zip", which mkstemps leaves alone while it fills in the six X's
    // before it. The call creates the file, which reserves the name for the copy that follows.
    int fd = mkstemps(backup.text, 4);
    if (fd < 0) return LTaskResult::Failed;
    close(fd);
    LTaskResult copied = LCopyFileWithProgress(&task, archivePath, backup.c_str());
    // The move has not begun, so the archive needs no restoring. Only the partial backup is
    // removed, and the copy's own result is passed on.
    if (copied != LTaskResult::Done) {
        unlink(backup.c_str());
        return copied;
    }
    bool moved = archive->MoveItems(&task, archivePath, request.item, request.destinationFolderItem);
    archive->RefreshModificationTime();
    // A move that succeeded but was cancelled meanwhile is undone like a failed one.
    if (moved && !task.IsSignalled()) {
        unlink(backup.c_str());
        return LTaskResult::Done;
    }
    // The backup takes the archive's place in one step (or, across file
    // systems, through a copy that replaces it in one step), with the
    // archive's mode (also when the failed move left no archive behind).
    chmod(backup.c_str(), original.st_mode & 07777);
    const bool restored = LCommitStagedFile(backup.c_str(), archivePath) == LStagedCommit::Done;
    archive->RefreshModificationTime();
    if (!restored) {
        // The backup is not deleted on this path, since it may be the only intact copy left.
        archive->errorText.Format(kRestoreFailedText, backup.c_str());
        return LTaskResult::Failed;
    }
    return LTaskResult::Cancelled;
}

LTaskResult LCollectPathsWorker(LWaitable& task, LCollectPathsRequest& request) {
    SleepBracket awake;
    task.SetStatusText("Analyzing file structure ...", 0);
    if (request.input == nullptr || request.output == nullptr) return LTaskResult::Failed;
    for (std::uint64_t i = 0; i < request.input->count; ++i) {
        if (task.IsSignalled()) return LTaskResult::Cancelled;
        const char* path = (*request.input)[i];
        task.SetStatusText(path, 1);
        // The path is listed before it is examined, so one that is missing or cannot be opened
        // still appears in the output.
        request.output->Add(path);
        struct stat st;
        if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        LDirectoryIteratorAll it;
        if (!it.Open(path, "*")) continue;
        // Open already stands on the first entry, hence the test at the end. A continue in this
        // loop jumps to it.Next(), so dot entries are stepped over and not met again.
        do {
            if (it.IsDotEntry()) continue;
            if (task.IsSignalled()) return LTaskResult::Cancelled;
            LShortString entry;
            if (PathJoin(entry, path, it.Name())) request.output->Add(entry.c_str());
        } while (it.Next());
    }
    return LTaskResult::Done;
}
