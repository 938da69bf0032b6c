/*
 * Estimates the room an add to an archive needs from plain file sizes, with no allowance for
 * compression. CheckDiskSpaceTask lets SumFolderSize add each source to one running sum, then
 * combines it with the existing archive's size and asks FreeSpaceBeside for the room there is. A
 * cancel ends the count early but still leaves the partial total in the request.
 */
#include "app/headless/tasks/CheckDiskSpaceTask.h"

#include <strings.h>
#include <sys/stat.h>

#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/text/LStringList.h"
#include "foundation/threads/LWaitable.h"

namespace {

// The folder that holds the path ("." for a bare name).
LShortString FolderOf(const char* path) {
    LShortString folder;
    PathGetFolder(folder, path);
    if (folder.IsEmpty()) folder.Set(".");
    return folder;
}

// Equal device numbers mean one volume. If either folder cannot be read the answer is false, and
// no room for staged copies is added.
bool SameVolume(const char* folderA, const char* folderB) {
    struct stat a {}, b {};
    return stat(folderA, &a) == 0 && stat(folderB, &b) == 0 && a.st_dev == b.st_dev;
}

}  // namespace

// Adds to total and does not reset it, so one sum can run over several sources.
LTaskResult SumFolderSize(LWaitable* progress, const char* path, std::uint64_t& total) {
    struct stat st {};
    if (path == nullptr || lstat(path, &st) != 0) return LTaskResult::Done;
    if (!S_ISDIR(st.st_mode)) {
        total += static_cast<std::uint64_t>(st.st_size);
        return LTaskResult::Done;
    }
    LFolderWalkPolicy policy;
    policy.progress = progress;
    policy.skipNames = {".DS_Store"};
    LFolderWalker walker(policy);
    walker.onEntry = [&total](const LFolderWalkEntry& entry) {
        if (!entry.isFolder) total += static_cast<std::uint64_t>(entry.status.st_size);
        return LFolderWalkStep::Continue;
    };
    const LTaskResult walked = walker.Walk(path);
    // A failed walk counts as Done so that an unreadable folder does not stop the check; what was
    // added before stays in total.
    return walked == LTaskResult::Cancelled ? walked : LTaskResult::Done;
}

LTaskResult CheckDiskSpaceTask(LWaitable& progress, LDiskSpaceRequest* request) {
    progress.SetStatusText("Calculating space required...", 0);
    request->total = 0;
    request->needed = 0;
    std::uint64_t archiveSize = 0;
    struct stat target {};
    // A target that does not exist yet leaves the size at 0, and so does anything that is not a
    // regular file.
    if (request->targetPath != nullptr && stat(request->targetPath, &target) == 0 && S_ISREG(target.st_mode))
        archiveSize = static_cast<std::uint64_t>(target.st_size);
    std::uint64_t sources = 0;
    const std::uint64_t count = request->sources == nullptr ? 0 : request->sources->count;
    for (std::uint64_t i = 0; i < count; ++i) {
        const char* source = (*request->sources)[i];
        LShortString extension;
        PathGetExtension(extension, source);
        // An application bundle is not taken into an archive.
        const bool bundle = strcasecmp(extension.c_str(), ".app") == 0 && LFolderExists(source);
        if (!bundle && SumFolderSize(&progress, source, sources) == LTaskResult::Cancelled) {
            request->total = archiveSize + sources;
            return LTaskResult::Cancelled;
        }
        // Asked after every source as well, because a single file or a passed-over bundle never
        // reaches the walker that notices a cancel.
        if (progress.IsSignalled()) {
            request->total = archiveSize + sources;
            return LTaskResult::Cancelled;
        }
    }
    request->total = archiveSize + sources;
    // The new archive is written beside the old one before it replaces it;
    // copies staged on the same volume take the sources' room once more.
    const LShortString folder = FolderOf(request->targetPath == nullptr ? "" : request->targetPath);
    const bool staged = request->temporaryFolder != nullptr && request->temporaryFolder[0] != 0 &&
                        SameVolume(folder.c_str(), request->temporaryFolder);
    // With an archive of 100 bytes and sources of 40, total is 140; needed is 180 when staged on
    // the same volume and 140 otherwise.
    request->needed = request->total + (staged ? sources : 0);
    // The free space must be greater than needed; an exact match is Failed.
    return FreeSpaceBeside(request->targetPath == nullptr ? "" : request->targetPath) > request->needed
               ? LTaskResult::Done
               : LTaskResult::Failed;
}

std::uint64_t FreeSpaceBeside(const char* path) {
    return LGetFreeDiskSpace(FolderOf(path).c_str());
}
