/*
 * Flattens the chosen paths into a list of files: a file is added directly, a folder is walked in
 * name order. The include test is applied to the chosen paths and again to the entries met below
 * them. Results go straight into the caller's list, so a cancel keeps what was added.
 */
#include "app/tasks/ScanFilesTask.h"

#include <cstring>
#include <sys/stat.h>

#include "foundation/files/LFolderWalker.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kSkippedName = ".DS_Store";

bool Taken(const LScanFilesRequest& request, const char* path) {
    return !request.include || request.include(path);
}

}  // namespace

LTaskResult ScanFilesTask(LWaitable& progress, LScanFilesRequest* request) {
    progress.SetStatusText("Scanning Files...", 0);
    const std::uint64_t count = request->paths == nullptr ? 0 : request->paths->count;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (progress.IsSignalled()) return LTaskResult::Cancelled;
        const char* path = (*request->paths)[i];
        struct stat status {};
        // A path that is null, gone or longer than 257 bytes is passed over without failing the
        // scan; exactly 257 is still taken.
        if (path == nullptr || stat(path, &status) != 0 || std::strlen(path) > kScanFilesMaxPath) continue;
        if (!S_ISDIR(status.st_mode)) {
            if (Taken(*request, path)) request->files->Add(path);
            continue;
        }
        if (!Taken(*request, path)) continue;
        LFolderWalkPolicy policy;
        policy.progress = &progress;
        policy.skipNames = {kSkippedName};
        policy.order = LFolderWalkOrder::ByName;
        LFolderWalker walker(policy);
        walker.onEntry = [&](const LFolderWalkEntry& entry) {
            // SkipContents on a refused folder prunes its whole subtree, so include is not asked
            // about anything below it.
            if (entry.path.size() > kScanFilesMaxPath || !Taken(*request, entry.path.c_str())) {
                return LFolderWalkStep::SkipContents;
            }
            if (!entry.isFolder) request->files->Add(entry.path.c_str());
            return LFolderWalkStep::Continue;
        };
        if (walker.Walk(path) == LTaskResult::Cancelled) return LTaskResult::Cancelled;
    }
    return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Done;
}
