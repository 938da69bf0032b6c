/*
 * Measures folders, tests them for entries and makes paths relative. The iterator's users rely on
 * a successful open standing on the first entry already, which is why the size loop tests at its
 * end.
 */
#include "archive/LFolderUtilities.h"

#include <string>
#include <sys/stat.h>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LPath.h"

namespace {

std::uint64_t FolderSize(LDirectoryIteratorAll& it, bool recursive, int depth) {
    std::uint64_t total = 0;
    do {
        if (it.IsDotEntry()) continue;
        struct stat st;
        // An entry whose status cannot be read is passed over, so the total covers what could be
        // measured.
        if (!it.EntryStatus(&st)) continue;
        if (S_ISREG(st.st_mode)) {
            total += static_cast<std::uint64_t>(st.st_size);
        } else if (S_ISDIR(st.st_mode) && recursive && depth < kLMaxTreeDepth) {
            // Folders at the depth limit add nothing, which bounds the recursion and the number of
            // iterators alive at once.
            LDirectoryIteratorAll sub;
            if (sub.OpenSubfolder(it, it.Name())) total += FolderSize(sub, recursive, depth + 1);
        }
    } while (it.Next());
    return total;
}

}  // namespace

std::uint64_t LGetFolderSize(const char* folder, bool recursive) {
    LDirectoryIteratorAll it;
    if (folder == nullptr || !it.OpenFolderNoFollow(folder)) return 0;
    return FolderSize(it, recursive, 0);
}

bool LMakeRelativePath(LShortString& destination, const char* baseFolder, const char* path) {
    std::string base = baseFolder ? baseFolder : "";
    // The closing slash marks the base's last part as a folder: "/a/b" becomes "/a/b/". A null or
    // empty base becomes "/".
    if (base.empty() || base.back() != '/') base += '/';
    PathMakeRelative(destination, base.c_str(), path ? path : "");
    return true;
}

bool LIsFolderEmpty(const char* path) {
    LDirectoryIterator it;
    return path == nullptr || !it.OpenPath(path);
}
