/*
 * Picks a folder private to the user and creates it as needed, under XDG_RUNTIME_DIR or else two
 * levels below the cache folder. LGetRuntimeFolder chooses the base, and EnsureFolder makes and
 * checks one level at a time. The path is stored after the checks have passed, so a false answer
 * leaves it empty.
 */
#include "foundation/threads/LRuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

// Makes the folder (0700) when missing; answers whether it is a real folder.
bool EnsureFolder(const std::string& path, bool mustBeOwnAndPrivate) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    // lstat does not follow a link, so a link under this name is refused even when it leads to a
    // folder.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (!mustBeOwnAndPrivate) return true;
    if (info.st_uid != geteuid()) return false;
    // A folder found with 0755, say, is narrowed to 0700 instead of refused.
    return (info.st_mode & 0777) == 0700 || chmod(path.c_str(), 0700) == 0;
}

}  // namespace

bool LGetRuntimeFolder(LShortString& path) {
    path.Set("");
    std::string folder;
    if (const char* runtime = AbsoluteVariable("XDG_RUNTIME_DIR")) {
        folder = std::string(runtime) + "/tessary";
        // A failure here ends the call: the cache folder is tried when the variable is unset or
        // relative, not when its folder is unusable.
        if (!EnsureFolder(folder, true)) return false;
    } else {
        std::string cache;
        if (const char* value = AbsoluteVariable("XDG_CACHE_HOME")) {
            cache = value;
        } else if (const char* home = AbsoluteVariable("HOME")) {
            cache = std::string(home) + "/.cache";
            if (!EnsureFolder(cache, false)) return false;
        } else {
            return false;
        }
        std::string root = cache + "/tessary";
        folder = root + "/run";
        if (!EnsureFolder(root, true) || !EnsureFolder(folder, true)) return false;
    }
    if (folder.size() >= kLShortStringSize) return false;
    path.Set(folder.c_str());
    return true;
}
