/*
 * Tests, creates, deletes and changes folders and whole trees. Deep deletion keeps its own state
 * instead of recursing: DeleteContents moves a folder cursor down and up, and
 * DeleteFilesFindFolder clears the files at each stop and names the next sub-folder. The two tree
 * deletions and LDeleteEntryBelow share that loop, while permission changes recurse to a fixed
 * depth. In the deletions, the final removal of the folder itself decides the answer, since the
 * system refuses to remove a folder that still holds something.
 */
#include "foundation/files/LFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "foundation/files/LDeepFolderCursor.h"
#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LPath.h"

namespace {

// Gives a folder owner read, write and search rights when the user owns it
// and lacks them; `at` and `name` address it like fstatat.
void MakeFolderDeletable(int at, const char* name, const struct stat& st) {
    // Adds the missing owner bits and keeps the others, so 0555 becomes 0755. A failure is not
    // reported here.
    if (st.st_uid == geteuid() && (st.st_mode & 0700) != 0700) fchmodat(at, name, (st.st_mode & 07777) | 0700, 0);
}

// Deletes the entries of the cursor's folder that are not folders and
// answers the first sub-folder not in `skip` ("" when none is left).
std::string DeleteFilesFindFolder(int fd, const std::unordered_set<std::string>& skip, bool force, bool& ok) {
    // The folder is opened again because closedir closes the descriptor it was given, while the
    // cursor must keep its own. Opening "." also starts the listing from the beginning, where a
    // duplicated descriptor would share the read position.
    const int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        if (listFd >= 0) close(listFd);
        // The empty name tells the caller that no folder is left here, so the failure has to
        // travel through ok.
        ok = false;
        return std::string();
    }
    std::string folder;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool isFolder = entry->d_type == DT_DIR;
        struct stat st;
        // Some file systems do not give the type in the listing, and force needs the owner and
        // mode of each folder.
        if (entry->d_type == DT_UNKNOWN || (isFolder && force)) {
            if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            isFolder = S_ISDIR(st.st_mode);
            if (isFolder && force) MakeFolderDeletable(fd, name, st);
        }
        if (isFolder) {
            // The first folder is remembered but the scan goes on, so the files after it are
            // deleted in the same pass.
            if (folder.empty() && skip.count(name) == 0) folder = name;
        } else if (unlinkat(fd, name, 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    return folder;
}

// Deletes everything inside the folder open at fd (the cursor takes it over),
// however deep; answers whether all went.
bool DeleteContents(int fd, bool force) {
    LDeepFolderCursor cursor(fd);
    if (!cursor.IsOpen()) return false;
    bool ok = true;
    // Per open level, the sub-folders that could not be entered or removed.
    std::vector<std::unordered_set<std::string>> skip(1);
    // skip holds one set for each level, Depth() + 1 in all. For a folder holding a/b, the passes
    // enter a, enter b, find b empty and remove it, scan a again and remove it, then end at depth
    // 0. Each pass enters, removes or skips a folder.
    for (;;) {
        const std::string folder = DeleteFilesFindFolder(cursor.Descriptor(), skip.back(), force, ok);
        if (!folder.empty()) {
            if (cursor.Enter(folder)) {
                skip.emplace_back();
            } else {
                skip.back().insert(folder);
                ok = false;
            }
            continue;
        }
        if (cursor.Depth() == 0) break;
        // Taken before Leave, after which the cursor stands in the parent and no longer names this
        // folder.
        const std::string name = cursor.Name();
        if (!cursor.Leave()) return false;
        skip.pop_back();
        if (unlinkat(cursor.Descriptor(), name.c_str(), AT_REMOVEDIR) != 0) {
            // Without this the next scan of the parent would find the same folder again and the
            // loop would not end.
            skip.back().insert(name);
            ok = false;
        }
    }
    return ok;
}

bool DeleteTree(const char* path, bool force) {
    if (!path || !*path) return false;
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Comes before the open, which fails on a folder its owner may not read.
    if (force) MakeFolderDeletable(AT_FDCWD, path, st);
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) DeleteContents(fd, force);
    return rmdir(path) == 0;
}

bool ChmodContents(LDirectoryIterator& folder, mode_t mode, int depth) {
    bool ok = true;
    while (folder.IsOpen()) {
        const char* name = folder.Name();
        struct stat st;
        // Links are passed over because fchmodat with no flags would change what the link leads
        // to.
        if (!folder.IsDotEntry() && folder.EntryStatus(&st) && !S_ISLNK(st.st_mode)) {
            if (fchmodat(folder.FolderDescriptor(), name, mode, 0) != 0) ok = false;
            if (S_ISDIR(st.st_mode)) {
                LDirectoryIteratorAll inner;
                // The folder already has its new mode here, so one that was unreadable before can
                // now be opened. Reaching the depth limit counts as a failure.
                if (depth < kLMaxTreeDepth && inner.OpenSubfolder(folder, name))
                    ok = ChmodContents(inner, mode, depth + 1) && ok;
                else
                    ok = false;
            }
        }
        folder.Next();
    }
    return ok;
}

}  // namespace

mode_t LProcessUmask() {
    // The kernel reports the mask in /proc/self/status; reading it leaves the
    // mask alone (umask() would change it for every thread for a moment).
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                std::fclose(f);
                // The value is octal text: "0022" gives 022, and strtoul skips the blank space
                // before it.
                return static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8) & 0777);
            }
        }
        std::fclose(f);
    }
    return 022;
}

bool LFileExists(const char* path) {
    if (!path || !*path) return false;
    // access follows links and so fails on a dangling one, which the lstat below still finds.
    if (access(path, F_OK) == 0) return true;
    struct stat st;
    return lstat(path, &st) == 0;
}

bool LFolderExists(const char* path) {
    if (!path || !*path) return false;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool LCreateFolderRecursive(const char* path, mode_t mode) {
    LShortString folder;
    if (!path || !*path || !folder.Set(path)) return false;
    // "a/b/" names the folder "a/b".
    std::size_t n = folder.size();
    while (n > 1 && PathIsSeparator(folder.text[n - 1])) folder.text[--n] = 0;
    // The folder and each missing folder above it, made from the top down
    // without recursion: a path of 4,095 bytes may nest two thousand folders.
    std::vector<std::string> chain{folder.text};
    LShortString parent;
    for (;;) {
        PathGetFolder(parent, chain.back().c_str());
        // The climb ends at a path without a parent, at one that is its own parent, or at the
        // first that exists. For "a/b/c" with only "a" present, the chain is "a/b/c", "a/b", and
        // is made in reverse.
        if (parent.IsEmpty() || chain.back() == parent.text || LFileExists(parent.text)) break;
        chain.emplace_back(parent.text);
    }
    for (auto made = chain.rbegin(); made != chain.rend(); ++made)
        if (mkdir(made->c_str(), mode) != 0) return false;
    return true;
}

bool LDeleteFolderTree(const char* path) { return DeleteTree(path, false); }

bool LDeleteFolderTreeForce(const char* path) { return DeleteTree(path, true); }

bool LDeleteEntryBelow(int folderFd, std::string_view relative, bool pruneEmptyParents) {
    std::vector<std::string> parts;
    // Empty and "." parts are dropped, so "a//b/./c" gives a, b, c. The ".." check runs over the
    // whole path before anything is opened or deleted.
    for (std::size_t start = 0; start <= relative.size();) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos) slash = relative.size();
        const std::string_view part = relative.substr(start, slash - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = slash + 1;
    }
    if (parts.empty()) return false;
    const int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    LDeepFolderCursor cursor(fd);
    if (!cursor.IsOpen()) return false;
    // Down to the entry's folder, as far as it exists.
    bool gone = true;
    // The depth is also the index of the next part: for a/b/c the loop stops at depth 2, inside b,
    // with c left as the entry to delete.
    while (cursor.Depth() + 1 < parts.size() && cursor.Enter(parts[cursor.Depth()])) {
    }
    if (cursor.Depth() + 1 == parts.size()) {
        const char* leaf = parts.back().c_str();
        struct stat st;
        if (fstatat(cursor.Descriptor(), leaf, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) {
                const int inner = openat(cursor.Descriptor(), leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                // The result is not needed, because removing the folder on the next line fails if
                // anything is left in it.
                if (inner >= 0) DeleteContents(inner, true);
                gone = unlinkat(cursor.Descriptor(), leaf, AT_REMOVEDIR) == 0;
            } else {
                gone = unlinkat(cursor.Descriptor(), leaf, 0) == 0;
            }
        }
    }
    // Back up, removing the folders left empty.
    while (pruneEmptyParents && cursor.Depth() > 0) {
        const std::string name = cursor.Name();
        // A folder that still holds something cannot be removed, and that ends the pruning, as the
        // folders above it are then not empty either.
        if (!cursor.Leave() || unlinkat(cursor.Descriptor(), name.c_str(), AT_REMOVEDIR) != 0) break;
    }
    return gone;
}

bool LDeleteFolderFiles(const char* path) {
    if (!path || !*path) return false;
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    LDirectoryIteratorAll folder;
    if (folder.OpenFolderNoFollow(path)) {
        while (folder.IsOpen()) {
            struct stat entry;
            const char* name = folder.Name();
            if (!folder.IsDotEntry() && folder.EntryStatus(&entry) && !S_ISDIR(entry.st_mode))
                unlinkat(folder.FolderDescriptor(), name, 0);
            folder.Next();
        }
    }
    // Fails when a sub-folder or an undeleted file remains, so the single deletions above need no
    // check.
    return rmdir(path) == 0;
}

bool LChmodRecursive(const char* path) {
    if (!path || !*path) return false;
    struct stat st;
    if (lstat(path, &st) != 0 || S_ISLNK(st.st_mode)) return false;
    // With a mask of 022 this is 0755, given to files and folders alike.
    mode_t mode = 0777 & ~LProcessUmask();
    bool ok = chmod(path, mode) == 0;
    if (!S_ISDIR(st.st_mode)) return ok;
    LDirectoryIteratorAll folder;
    if (!folder.OpenFolderNoFollow(path)) return false;
    // The contents come first in the expression so that they are changed even when the folder's
    // own chmod failed.
    return ChmodContents(folder, mode, 1) && ok;
}

std::uint64_t LGetFreeDiskSpace(const char* path) {
    LShortString probe;
    if (!path || !*path || !probe.Set(path)) probe = "/";
    struct statvfs vfs;
    // Walk up to the nearest folder that exists.
    for (int guard = 0; guard < 260; ++guard) {
        // f_bavail counts the blocks open to ordinary users in units of f_frsize: 1,000 blocks of
        // 4,096 bytes give 4,096,000. Widening before the multiplication keeps large volumes from
        // overflowing a narrower type.
        if (statvfs(probe.text, &vfs) == 0) return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        if (errno != ENOENT && errno != ENOTDIR) return 0;
        LShortString parent;
        PathGetFolder(parent, probe.text);
        // A relative path with no folder part left is measured at the current folder.
        if (parent.IsEmpty()) parent = ".";
        if (std::strcmp(parent.text, probe.text) == 0) break;
        probe = parent.text;
    }
    return statvfs("/", &vfs) == 0 ? static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize : 0;
}

bool LDirectoryIsWritable(const char* folder) {
    if (!folder || !*folder) return false;
    char probe[PATH_MAX];
    int n = std::snprintf(probe, sizeof probe, "%s%s.tessary-wt-XXXXXX", folder,
                          PathIsSeparator(folder[std::strlen(folder) - 1]) ? "" : "/");
    // A cut-off name would lose its XXXXXX ending or point elsewhere, so a path that is too long
    // counts as not writable.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof probe) return false;
    int fd = mkostemp(probe, O_CLOEXEC);
    if (fd < 0) return false;
    // Locking is tried as well because a file system may allow creating files and still refuse
    // flock().
    bool ok = FlockWithRetry(fd, LOCK_EX, 5000) == 0 && ftruncate(fd, 0) == 0;
    close(fd);
    if (unlink(probe) != 0) ok = false;
    return ok;
}
