/*
 * Deletes old entries below a folder in a depth-first walk. The public functions go through
 * TopPass, which checks the folder and fixes the cutoff time; ContentsPass then works through one
 * folder and hands each directory to SubfolderPass, which calls ContentsPass one level deeper and
 * removes the directory if nothing stayed in it. A cancel travels up through the levels at once,
 * whereas an entry that cannot be deleted does not stop the walk.
 */
#include "foundation/files/LTreeDelete.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "foundation/threads/LWaitable.h"

namespace {

// Names a folder to open: a path (the top folder, links followed) or an
// entry of an open parent folder (never followed).
struct FolderRef {
    const char* path = nullptr;
    const LDirectoryIterator* parent = nullptr;
    const char* name = nullptr;

    bool Open(LDirectoryIteratorAll& it) const {
        if (path) return it.Open(path, "*");
        return it.OpenSubfolder(*parent, name);
    }
};

struct Pass {
    LWaitable* progress;
    // The newest modification time that still counts as old: at time 10,000,000 with an age of
    // 2,592,000 it is 7,408,000, so a file stamped exactly that goes while one stamped 7,408,001
    // stays.
    std::time_t cutoff;
    const char* keepName;  // an entry of the top folder that stays, or null
};

bool Cancelled(LWaitable* progress) { return progress && progress->IsSignalled(); }

LTaskResult ContentsPass(const Pass& pass, LWaitable* progress, const FolderRef& ref, int depth);

// Deletes the sub-folder's old contents, then the sub-folder when empty.
// Answers Cancelled on cancel; any other outcome lets the walk go on.
LTaskResult SubfolderPass(const Pass& pass, LWaitable* progress, LDirectoryIterator& parent, const char* name,
                          int depth) {
    // Bounds the recursion. The caller stops only on Cancelled, so a folder this deep is left in
    // place and its siblings are still handled.
    if (depth >= kLMaxTreeDepth) return LTaskResult::Failed;
    FolderRef ref{nullptr, &parent, name};
    LTaskResult result = ContentsPass(pass, progress, ref, depth + 1);
    // AT_REMOVEDIR removes only an empty directory, so one that still holds younger files stays
    // without a separate check.
    if (result == LTaskResult::Done) unlinkat(parent.FolderDescriptor(), name, AT_REMOVEDIR);
    return result;
}

LTaskResult ContentsPass(const Pass& pass, LWaitable* progress, const FolderRef& ref, int depth) {
    if (progress) progress->SetStatusText("Please wait...", 0);
    if (Cancelled(progress)) return LTaskResult::Cancelled;

    // A first walk counts the entries so that the second can give each an equal share of the
    // progress.
    LDirectoryIteratorAll counter;
    int count = 0;
    for (bool more = ref.Open(counter); more; more = counter.Next())
        if (!counter.IsDotEntry()) ++count;
    if (count == 0) return LTaskResult::Done;

    LDirectoryIteratorAll folder;
    int done = 0;
    for (bool more = ref.Open(folder); more; more = folder.Next()) {
        const char* name = folder.Name();
        if (folder.IsDotEntry()) continue;
        if (depth == 0 && pass.keepName && std::strcmp(name, pass.keepName) == 0) continue;
        if (Cancelled(progress)) return LTaskResult::Cancelled;
        struct stat st;
        bool known = folder.EntryStatus(&st);
        if (known && S_ISDIR(st.st_mode)) {
            // With 4 entries, the third (done is 2) reports in the range that starts at 0.5 and is
            // 0.25 wide.
            double share = 1.0 / count;
            LProgressRangeObserver part(progress, done * share, share);
            if (SubfolderPass(pass, progress ? &part : nullptr, folder, name, depth) == LTaskResult::Cancelled)
                return LTaskResult::Cancelled;
        } else if (!known || st.st_mtime <= pass.cutoff) {
            // Acts relative to the open folder, and with flag 0 takes a link itself, not its
            // target.
            unlinkat(folder.FolderDescriptor(), name, 0);
        }
        ++done;
        // Entries that appear between the two walks can push done past count, hence the cap at
        // 1.0.
        if (progress) progress->SetProgress(done >= count ? 1.0 : static_cast<double>(done) / count);
    }
    return LTaskResult::Done;
}

LTaskResult TopPass(LWaitable* progress, const char* folder, std::int64_t minimumAgeSeconds, const char* keepName) {
    struct stat st;
    if (!folder || !*folder || stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return LTaskResult::Failed;
    Pass pass{progress, static_cast<std::time_t>(std::time(nullptr) - minimumAgeSeconds), keepName};
    FolderRef ref{folder, nullptr, nullptr};
    return ContentsPass(pass, progress, ref, 0);
}

}  // namespace

LTaskResult LDeleteTreeContentsWithProgress(LWaitable* progress, const char* folder, std::int64_t minimumAgeSeconds) {
    return TopPass(progress, folder, minimumAgeSeconds, nullptr);
}

LTaskResult LDeleteTreeWithProgress(LWaitable* progress, const char* folder, std::int64_t minimumAgeSeconds) {
    LTaskResult result = TopPass(progress, folder, minimumAgeSeconds, nullptr);
    if (result != LTaskResult::Done) return result;
    return rmdir(folder) == 0 ? LTaskResult::Done : LTaskResult::Failed;
}

LTaskResult LCleanCachesFolder(LWaitable* progress) {
    LShortString caches;
    GetCachesFolder(caches);
    if (caches.IsEmpty()) return LTaskResult::Failed;
    // The runtime folder's fallback lives in the caches folder; its sockets
    // and run locks belong to running instances, whatever their age.
    return TopPass(progress, caches.text, kCacheCleanAgeSeconds, "run");
}
