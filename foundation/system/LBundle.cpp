/*
 * Derives the installation's folders from the target of the self/exe link, which is read again on
 * each call. Prefix cuts the last two components, Below appends a fixed part and Answer copies the
 * result to the caller; an empty string passes through these steps as the mark of failure.
 */
#include "foundation/system/LBundle.h"

#include <climits>
#include <string>
#include <unistd.h>

#include "foundation/system/LProcFiles.h"

namespace {

bool Answer(char* out, std::size_t size, const std::string& path) {
    if (size == 0) return false;
    // The closing zero needs a byte too: a path of 10 characters needs a size of 11.
    if (path.empty() || path.size() >= size) {
        out[0] = 0;
        return false;
    }
    path.copy(out, path.size());
    out[path.size()] = 0;
    return true;
}

std::string Executable(const char* root) {
    std::string link;
    if (!LReadProcLink(root, "self/exe", &link) || link.empty() || link[0] != '/') return std::string();
    return link;
}

// The folder holding `path` ("/" for a path directly below the root).
std::string Parent(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string Prefix(const char* root) {
    std::string exe = Executable(root);
    // /opt/app/bin/prog gives /opt/app/bin, then /opt/app; /bin/prog gives /bin, then "/".
    return exe.empty() ? exe : Parent(Parent(exe));
}

std::string Below(const std::string& prefix, const char* relative) {
    if (prefix.empty()) return prefix;
    // A root prefix is dropped, so the result begins with one slash and not two.
    return (prefix == "/" ? std::string() : prefix) + "/" + relative;
}

}  // namespace

bool LGetExecutablePath(char* out, std::size_t size, const char* root) {
    return Answer(out, size, Executable(root));
}

bool LGetBundlePath(char* out, std::size_t size, const char* root) { return Answer(out, size, Prefix(root)); }

bool LGetResourcesPath(char* out, std::size_t size, const char* root) {
    return Answer(out, size, Below(Prefix(root), "share/tessary/resources"));
}

bool LGetPrivateLibrariesPath(char* out, std::size_t size, const char* root) {
    return Answer(out, size, Below(Prefix(root), "lib/tessary"));
}
