/*
 * Turns a command's argv[0] into the path LToolProcess::Start keeps for execve, which does no PATH
 * search itself; the lookup runs before the fork, where allocating memory is still allowed.
 */
#include "foundation/process/LToolPath.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The regular-file test is needed because access with X_OK also succeeds on a folder that may be
// searched.
bool IsExecutableFile(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

}  // namespace

bool ResolveToolPath(LShortString& path, const char* name) {
    path.Set("");
    if (!name || !*name) return false;
    // Existence is not checked here: a missing file shows up later as execve's errno.
    if (name[0] == '/') {
        if (path.Set(name)) return true;
        path.Set("");
        return false;
    }
    if (std::strchr(name, '/')) {
        if (!IsExecutableFile(name) || !path.Set(name)) {
            path.Set("");
            return false;
        }
        return true;
    }
    const char* variable = std::getenv("PATH");
    std::string folders = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // Advanced before the skip below, or an empty entry would loop forever.
        start = end + 1;
        if (folder.empty()) continue;  // an empty entry would mean the current folder
        std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
        // An overlong candidate is passed over; later folders are still tried.
        if (candidate.size() < kLShortStringSize && IsExecutableFile(candidate.c_str())) {
            path.Set(candidate.c_str());
            return true;
        }
    }
    return false;
}
