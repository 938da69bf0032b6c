/*
 * Chooses a folder from the environment or the caches folder, makes it private and hands out its
 * path only after each check has passed.
 */
#include "foundation/files/LRuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LStandardFolders.h"

namespace {

const char* AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

// Makes the folder (0700) when missing; answers whether it is a real folder
// of this user, made private when it was not.
bool EnsurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // lstat looks at the entry itself, so a link put at this name is refused even when it leads to
    // a folder of this user. This also covers the EEXIST case, where mkdir has not told what kind
    // of entry is there.
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != geteuid()) return false;
    return (info.st_mode & 0777) == 0700 || chmod(path.c_str(), 0700) == 0;
}

}  // namespace

bool LGetRuntimeFolder(LShortString& path) {
    // Emptied first, so each failure below leaves the caller an empty path.
    path.Set("");
    std::string folder;
    if (const char* runtime = AbsoluteVariable("XDG_RUNTIME_DIR")) {
        folder = std::string(runtime) + "/tessary";
        // A runtime folder that is set but unusable is a failure; the caches folder is not tried
        // instead.
        if (!EnsurePrivateFolder(folder)) return false;
    } else {
        LShortString caches;
        if (!GetCachesFolder(caches)) return false;
        const std::string root = caches.text;
        folder = root + "/run";
        // The parent comes first, since mkdir makes one level only.
        if (!EnsurePrivateFolder(root) || !EnsurePrivateFolder(folder)) return false;
    }
    if (folder.size() >= kLShortStringSize) return false;
    path.Set(folder.c_str());
    return true;
}
