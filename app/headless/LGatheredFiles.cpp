/*
 * Takes a list of paths into an archive in steps, each of which can end the whole run: scan,
 * question about long paths, space check, size warning, add. LAddListedFiles sets the order, and
 * LGatheredFiles carries what the scan took to the later steps. Its folders and folderContents run
 * in parallel, so index n in one belongs to index n in the other. Scan, count and add run inside
 * LRunProgressTask, whose LTaskResult keeps a cancel apart from a failure. The space check is
 * handed in by the caller, so the same steps work with different checks.
 */
#include "app/headless/LGatheredFiles.h"

#include <sys/stat.h>

#include "app/headless/LHeadlessWork.h"
#include "app/headless/tasks/CheckDiskSpaceTask.h"
#include "archive/LArchiveBase.h"
#include "archive/LArchiveWorkers.h"
#include "archive/LFileScan.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"

LTaskResult LScanGatheredFiles(void* ownerView, const std::vector<std::string>& paths, const char* archivePath,
                               LGatheredFiles& gathered, const std::vector<std::string>& leaveOut) {
    gathered = LGatheredFiles();
    LFileScanRequest scan(archivePath);
    for (const std::string& path : leaveOut) scan.LeaveOut(path.c_str());
    scan.tooLong = &gathered.tooLong;
    scan.missing = &gathered.missing;
    return LRunProgressTask(ownerView, kLScanningForFilesTitle, 0, [&](LWaitable& progress) {
        for (const std::string& path : paths) {
            // Each listed path is scanned alone, so that what is found can be tied to it. The
            // request itself is kept, so tooLong and missing collect over all paths, while paths
            // and files must point to this round's lists.
            LStringList one;
            one.Add(path.c_str());
            LStringList found(64);
            scan.paths = &one;
            scan.files = &found;
            // The request's count is carried from path to path, so only the growth belongs to this
            // one: from 100 to 350 adds 250.
            const std::uint64_t bytesBefore = scan.byteCount;
            const LTaskResult result = LScanFiles(progress, scan);
            if (result != LTaskResult::Done) return result;
            gathered.byteCount += scan.byteCount - bytesBefore;
            // A path that gave nothing goes into neither list; LAddListedFiles relies on this to
            // see that nothing was taken.
            if (found.count == 0) continue;
            struct stat status {};
            // stat follows links, so a listed link to a folder is handled as a folder.
            if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
                gathered.folders.push_back(path);
                gathered.folderContents.push_back(std::move(found));
            } else {
                gathered.files.Add(path.c_str());
            }
        }
        return LTaskResult::Done;
    });
}

bool LConfirmLargeAdd(void* ownerView, std::uint64_t total) {
    // Exactly 4000000000 bytes still passes without a question.
    return total <= kLLargeAddLimit ||
           LMessageBoxAsk(ownerView, kLLargeAddText, "File Size Warning", "Continue", "Cancel");
}

bool LAddGatheredFiles(void* ownerView, LArchiveBase& archive, const LGatheredFiles& gathered) {
    // Each folder is a task of its own. When one fails, the folders added before it are not taken
    // back here.
    for (std::size_t n = 0; n < gathered.folders.size(); ++n) {
        LAddFolderStructureRequest request;
        request.folder.Set(gathered.folders[n].c_str());
        request.scanned = &gathered.folderContents[n];
        request.archive = &archive;
        const LTaskResult added = LRunProgressTask(ownerView, kLAddingFilesTitle, 0, [&](LWaitable& progress) {
            return LAddFolderStructureWorker(progress, request);
        });
        if (added != LTaskResult::Done) return false;
    }
    // The add below reads files[0], so an empty list has to end here.
    if (gathered.files.count == 0) return true;
    const LTaskResult added = LRunProgressTask(ownerView, kLAddingFilesTitle, 0, [&](LWaitable& progress) {
        if (archive.AddFiles(&progress, &gathered.files, 0, gathered.files[0], "")) return LTaskResult::Done;
        // AddFiles answers only true or false; the signal on progress tells whether a false came
        // from a cancel.
        return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
    });
    return added == LTaskResult::Done;
}

LTaskResult LCheckSpaceForGatheredFiles(void* ownerView, const LStringList& files, const char* archivePath,
                                        std::uint64_t& total) {
    LDiskSpaceRequest request;
    request.sources = &files;
    request.targetPath = archivePath;
    const LTaskResult counted = LRunProgressTask(
        ownerView, "Calculating", 0, [&request](LWaitable& progress) { return CheckDiskSpaceTask(progress, &request); });
    // Handed over whatever the outcome, so the caller has to look at the result before using the
    // total.
    total = request.total;
    return counted;
}

LTaskResult LAddListedFiles(void* ownerView, LArchiveBase& archive, const std::vector<std::string>& paths,
                            const LGatheredSpaceCheck& checkSpace, std::string& reason) {
    reason.clear();
    LGatheredFiles gathered;
    const LTaskResult scanned = LScanGatheredFiles(ownerView, paths, archive.path.c_str(), gathered);
    if (scanned != LTaskResult::Done) {
        reason = scanned == LTaskResult::Cancelled ? "the scan for files was stopped."
                                                   : "the listed folders could not be scanned.";
        return scanned;
    }
    // One missing path refuses the whole list before the archive is touched; the reason names the
    // first.
    if (gathered.missing.count > 0) {
        reason = std::string(gathered.missing[0]) + " was not found.";
        return LTaskResult::Failed;
    }
    const bool taken = gathered.files.count > 0 || !gathered.folders.empty();
    // Asked before the test for an empty take, so that a refusal over long paths is reported with
    // a path and not as the work of the settings.
    if (!LConfirmSkippingLongPaths(ownerView, gathered.tooLong, taken)) {
        reason = std::string("a path is too long to be added: ") + gathered.tooLong[0];
        return LTaskResult::Cancelled;
    }
    if (!taken) {
        reason = "the \"Ignore Files\" settings leave out every listed file.";
        return LTaskResult::Failed;
    }
    // The space check counts the files taken, each once.
    LStringList files(64);
    // The contents include folders, which are dropped here. lstat looks at a link itself, so a
    // link to a folder stays in the list, and an entry that has vanished since the scan is left
    // out.
    for (const LStringList& contents : gathered.folderContents) {
        for (std::uint64_t i = 0; i < contents.count; ++i) {
            struct stat entry {};
            if (lstat(contents[i], &entry) == 0 && !S_ISDIR(entry.st_mode)) files.Add(contents[i]);
        }
    }
    for (std::uint64_t i = 0; i < gathered.files.count; ++i) files.Add(gathered.files[i]);
    std::uint64_t total = 0;
    const LTaskResult space = checkSpace(files, total);
    if (space == LTaskResult::Failed) {
        LMessageBoxParams box;
        box.Init(ownerView, kLListedFilesNoSpaceText, "No Space");
        LMessageBox(box);
        reason = kLListedFilesNoSpaceText;
        return LTaskResult::Failed;
    }
    if (space == LTaskResult::Cancelled) {
        reason = "the space check was stopped.";
        return space;
    }
    if (!LConfirmLargeAdd(ownerView, total)) {
        reason = "the files total more than 4 GB, and the warning was not answered \"Continue\".";
        return LTaskResult::Cancelled;
    }
    if (!LAddGatheredFiles(ownerView, archive, gathered)) {
        // LAddGatheredFiles gives no cancel of its own, so a stopped add ends as Failed too; an
        // empty errorText is what selects the second reason.
        reason = !archive.errorText.IsEmpty() ? archive.errorText.c_str() : "the add was stopped.";
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}
