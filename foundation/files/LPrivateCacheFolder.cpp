/*
 * Create makes a folder with mkdtemp and records its path, which Remove uses to delete the tree.
 */
#include "foundation/files/LPrivateCacheFolder.h"

#include <cstdlib>
#include <sys/stat.h>

#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"

bool LPrivateCacheFolder::Create() {
    // A repeated Create removes the earlier folder before its path is overwritten.
    Remove();
    LShortString caches;
    LShortString pattern;
    if (!GetCachesFolder(caches) || caches.IsEmpty() || !PathJoin(pattern, caches.c_str(), "0XXXXXX")) return false;
    if (mkdtemp(pattern.text) == nullptr) return false;
    chmod(pattern.c_str(), 0700);
    // Set only after mkdtemp succeeded, so Remove has nothing to delete after a failure.
    path_ = pattern.c_str();
    return true;
}

void LPrivateCacheFolder::Remove() {
    if (path_.empty()) return;
    LDeleteFolderTreeForce(path_.c_str());
    path_.clear();
}
