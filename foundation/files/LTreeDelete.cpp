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
    std::time_t cutoff;
    const char* keepName;  // an entry of the top folder that stays, or null
};

bool Cancelled(LWaitable* progress) { return progress && progress->IsSignalled(); }

int ContentsPass(const Pass& pass, LWaitable* progress, const FolderRef& ref, int depth);

// Deletes the sub-folder's old contents, then the sub-folder when empty.
// Answers 1 on cancel; any other outcome lets the walk go on.
int SubfolderPass(const Pass& pass, LWaitable* progress, LDirectoryIterator& parent, const char* name, int depth) {
    if (depth >= kLMaxTreeDepth) return 2;
    FolderRef ref{nullptr, &parent, name};
    int result = ContentsPass(pass, progress, ref, depth + 1);
    if (result == 0) unlinkat(parent.FolderDescriptor(), name, AT_REMOVEDIR);
    return result;
}

int ContentsPass(const Pass& pass, LWaitable* progress, const FolderRef& ref, int depth) {
    if (progress) progress->SetStatusText("Please wait...", 0);
    if (Cancelled(progress)) return 1;

    LDirectoryIteratorAll counter;
    int count = 0;
    for (bool more = ref.Open(counter); more; more = counter.Next())
        if (!counter.IsDotEntry()) ++count;
    if (count == 0) return 0;

    LDirectoryIteratorAll folder;
    int done = 0;
    for (bool more = ref.Open(folder); more; more = folder.Next()) {
        const char* name = folder.Name();
        if (folder.IsDotEntry()) continue;
        if (depth == 0 && pass.keepName && std::strcmp(name, pass.keepName) == 0) continue;
        if (Cancelled(progress)) return 1;
        struct stat st;
        bool known = folder.EntryStatus(&st);
        if (known && S_ISDIR(st.st_mode)) {
            double share = 1.0 / count;
            LProgressRangeObserver part(progress, done * share, share);
            if (SubfolderPass(pass, progress ? &part : nullptr, folder, name, depth) == 1) return 1;
        } else if (!known || st.st_mtime <= pass.cutoff) {
            unlinkat(folder.FolderDescriptor(), name, 0);
        }
        ++done;
        if (progress) progress->SetProgress(done >= count ? 1.0 : static_cast<double>(done) / count);
    }
    return 0;
}

int TopPass(LWaitable* progress, const char* folder, std::int64_t minimumAgeSeconds, const char* keepName) {
    struct stat st;
    if (!folder || !*folder || stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return 2;
    Pass pass{progress, static_cast<std::time_t>(std::time(nullptr) - minimumAgeSeconds), keepName};
    FolderRef ref{folder, nullptr, nullptr};
    return ContentsPass(pass, progress, ref, 0);
}

}  // namespace

int LDeleteTreeContentsWithProgress(LWaitable* progress, const char* folder, std::int64_t minimumAgeSeconds) {
    return TopPass(progress, folder, minimumAgeSeconds, nullptr);
}

int LDeleteTreeWithProgress(LWaitable* progress, const char* folder, std::int64_t minimumAgeSeconds) {
    int result = TopPass(progress, folder, minimumAgeSeconds, nullptr);
    if (result != 0) return result;
    return rmdir(folder) == 0 ? 0 : 2;
}

int LCleanCachesFolder(LWaitable* progress) {
    LShortString caches;
    GetCachesFolder(caches);
    if (caches.IsEmpty()) return 2;
    // The runtime folder's fallback lives in the caches folder; its sockets
    // and run locks belong to running instances, whatever their age.
    return TopPass(progress, caches.text, kCacheCleanAgeSeconds, "run");
}
