/*
 * Walks a folder tree depth first and reports what it finds through callbacks. Walk checks the
 * starting folder and hands over to WalkFolder, which reads a folder's whole listing before it
 * handles the first entry, then calls itself for each folder it may enter. A result other than
 * Done passes up unchanged through every level and ends the walk. The levels share one stack of
 * folder statuses, the path from the root down, which stops followed links from looping.
 */
#include "foundation/files/LFolderWalker.h"

#include <algorithm>
#include <dirent.h>
#include <utility>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/threads/LWaitable.h"

namespace {

struct Listed {
    std::string name;
    struct stat status;
};

bool Skipped(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

LTaskResult LFolderWalker::Walk(const char* folder) {
    if (folder == nullptr || *folder == 0) return LTaskResult::Failed;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return LTaskResult::Failed;
    // The walked folder itself must be readable (a sub-folder that is not
    // counts as empty).
    DIR* readable = opendir(root.c_str());
    if (readable == nullptr) return LTaskResult::Failed;
    closedir(readable);
    // The root's own status starts the stack, so a followed link back to the root is recognised
    // too.
    std::vector<struct stat> ancestors{st};
    LTaskResult result = WalkFolder(root, "", 0, 0.0, 1.0, ancestors);
    // Set once more at the end because an empty folder, or a last entry that was passed over,
    // advances nothing.
    if (result == LTaskResult::Done && policy_.reportProgress && policy_.progress) policy_.progress->SetProgress(1.0);
    return result;
}

LTaskResult LFolderWalker::WalkFolder(const std::string& folder, const std::string& relative, int depth, double start,
                                      double span, std::vector<struct stat>& ancestors) {
    if (depth > kLMaxTreeDepth) return LTaskResult::Failed;
    std::vector<Listed> entries;
    {
        LDirectoryIteratorAll it;
        const bool open = depth == 0 ? it.Open(folder.c_str(), "*") : it.OpenFolderNoFollow(folder.c_str());
        // Below the walked folder, a link is only ever opened by its path when
        // links are followed (the link was checked to lead to a folder).
        if (open || (depth > 0 && policy_.followLinksToFolders && it.Open(folder.c_str(), "*"))) {
            do {
                if (it.IsDotEntry()) continue;
                Listed entry{it.Name(), {}};
                // An entry whose status cannot be read is dropped without failing the walk.
                if (it.EntryStatus(&entry.status)) entries.push_back(std::move(entry));
            } while (it.Next());
        }
    }
    if (policy_.order == LFolderWalkOrder::ByName)
        std::sort(entries.begin(), entries.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });

    LWaitable* progress = policy_.progress;
    // With four entries and a span of 1.0 each share is 0.25, so the third starts at 0.5; if it is
    // a folder of five entries, each of those advances the bar by 0.05.
    const double share = entries.empty() ? span : span / static_cast<double>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (progress != nullptr && progress->IsSignalled()) return LTaskResult::Cancelled;
        LFolderWalkEntry entry;
        entry.name = std::move(entries[i].name);
        entry.status = entries[i].status;
        entry.path = folder + "/" + entry.name;
        entry.relative = relative.empty() ? entry.name : relative + "/" + entry.name;
        entry.depth = depth;
        entry.isLink = S_ISLNK(entry.status.st_mode);
        if (policy_.maxPathBytes != 0 && entry.path.size() > policy_.maxPathBytes) return LTaskResult::Failed;

        struct stat target = entry.status;
        // For a link that leads nowhere there is no target to compare, so the exclude test below
        // is left out and the link is still reported.
        const bool leadsSomewhere = !entry.isLink || stat(entry.path.c_str(), &target) == 0;
        entry.isFolder = S_ISDIR(entry.status.st_mode) ||
                         (entry.isLink && policy_.followLinksToFolders && leadsSomewhere && S_ISDIR(target.st_mode));
        if (!entry.isFolder) {
            if (Skipped(policy_.skipNames, entry.name)) continue;
            if (policy_.exclude != nullptr && leadsSomewhere && LSameFile(target, *policy_.exclude)) continue;
        }

        const double entryStart = start + share * static_cast<double>(i);
        const LFolderWalkStep step = onEntry ? onEntry(entry) : LFolderWalkStep::Continue;
        if (step == LFolderWalkStep::Stop) return LTaskResult::Failed;
        if (entry.isFolder) {
            // A followed link that leads back to a folder being walked is not
            // entered again.
            const bool loops = std::any_of(ancestors.begin(), ancestors.end(),
                                           [&](const struct stat& a) { return LSameFile(a, target); });
            // The stack holds just the folders now being walked, not those already finished, so
            // two links to the same outside folder are both walked; what is refused is a cycle. A
            // refused folder still gets its onFolderDone call.
            if (step == LFolderWalkStep::Continue && !loops) {
                ancestors.push_back(target);
                LTaskResult inner = WalkFolder(entry.path, entry.relative, depth + 1, entryStart, share, ancestors);
                ancestors.pop_back();
                if (inner != LTaskResult::Done) return inner;
            }
            if (onFolderDone && onFolderDone(entry) == LFolderWalkStep::Stop) return LTaskResult::Failed;
        }
        if (policy_.reportProgress && progress != nullptr) progress->SetProgress(entryStart + share);
    }
    return LTaskResult::Done;
}
