#include "archive/LFolderTree.h"

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "archive/zip/LFolderUtilities.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LPath.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "foundation/threads/LWaitable.h"

namespace {

LTaskResult Collect(LWaitable* progress, LStringList& list, const std::string& folder, const char* baseFolder,
                    int depth) {
    if (depth > kLMaxTreeDepth) return LTaskResult::Failed;
    std::vector<std::pair<std::string, bool>> entries;  // name, is a folder (links are not)
    LDirectoryIteratorAll it;
    if (!(depth == 0 ? it.Open(folder.c_str(), "*") : it.OpenFolderNoFollow(folder.c_str()))) {
        struct stat st;
        return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? LTaskResult::Done : LTaskResult::Failed;
    }
    do {
        if (it.IsDotEntry()) continue;
        struct stat st;
        entries.emplace_back(it.Name(), it.EntryStatus(&st) && S_ISDIR(st.st_mode));
    } while (it.Next());
    std::sort(entries.begin(), entries.end());
    const double share = entries.empty() ? 1.0 : 1.0 / static_cast<double>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (progress != nullptr && progress->IsSignalled()) return LTaskResult::Cancelled;
        LProgressRangeObserver part(progress, static_cast<double>(i) * share, share);
        const std::string path = folder + "/" + entries[i].first;
        if (path.size() >= kLShortStringSize) return LTaskResult::Failed;
        if (entries[i].second) {
            LTaskResult result = Collect(progress ? &part : nullptr, list, path, baseFolder, depth + 1);
            if (result != LTaskResult::Done) return result;
        }
        if (baseFolder != nullptr && *baseFolder != 0) {
            LShortString relative;
            LMakeRelativePath(relative, baseFolder, path.c_str());
            if (std::string_view(relative.c_str()).size() >= kLShortStringSize - 1) return LTaskResult::Failed;
            list.Add(relative.c_str());
        } else {
            list.Add(path.c_str());
        }
        if (progress != nullptr) part.SetProgress(1.0);
    }
    return LTaskResult::Done;
}

}  // namespace

LTaskResult LCollectFolderTree(LWaitable* progress, LStringList& list, const char* folder, const char* baseFolder) {
    if (folder == nullptr || *folder == 0) return LTaskResult::Failed;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return LTaskResult::Failed;
    return Collect(progress, list, root, baseFolder, 0);
}
