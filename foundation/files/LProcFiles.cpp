/*
 * Builds paths into the process tree, reads links there and lists process ids. The link reader and
 * the lister both get their path from LProcPath, so a fake root redirects them alike.
 */
#include "foundation/files/LProcFiles.h"

#include <algorithm>
#include <dirent.h>
#include <unistd.h>

std::string LProcFilePath(const char* procRoot, const char* relative) {
    return std::string(procRoot ? procRoot : kLProcRoot) + "/" + relative;
}

std::string LProcPath(const char* root, const char* relative) {
    // Trailing slashes go first, so null, "" and "/" all give "/proc/..." and "/tmp/fake/" gives
    // "/tmp/fake/proc/...".
    std::string path = root && *root ? root : "";
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path + "/proc/" + relative;
}

bool LReadLinkTarget(const std::string& path, std::string* target) {
    // readlink does not say how long the target is: grow until it fits.
    for (std::size_t size = 256; size <= (1u << 20); size *= 2) {
        std::string buffer(size, '\0');
        ssize_t n = readlink(path.c_str(), buffer.data(), size);
        if (n < 0) return false;
        // readlink cuts a long target without an error, so a full buffer may be a cut one: a
        // target of exactly 256 bytes is read again with 512.
        if (static_cast<std::size_t>(n) < size) {
            buffer.resize(static_cast<std::size_t>(n));
            *target = std::move(buffer);
            return true;
        }
    }
    return false;
}

bool LReadProcLink(const char* root, const char* relative, std::string* target) {
    return LReadLinkTarget(LProcPath(root, relative), target);
}

std::vector<pid_t> LListProcessIds(const char* root) {
    std::vector<pid_t> ids;
    std::string folder = LProcPath(root, "");
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty list as one without numeric entries.
    if (!dir) return ids;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (!*name) continue;
        long long value = 0;
        const char* p = name;
        // The bound on value ends the loop before long long can overflow. A name such as "12a"
        // stops at the letter and fails the end check below.
        for (; *p >= '0' && *p <= '9' && value <= 0x7FFFFFFF; ++p) value = value * 10 + (*p - '0');
        if (*p == 0 && value > 0 && value <= 0x7FFFFFFF) ids.push_back(static_cast<pid_t>(value));
    }
    closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}
