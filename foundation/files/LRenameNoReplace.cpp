#include "foundation/files/LRenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int LRenameAtNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    if (from == nullptr || to == nullptr) return EINVAL;
    if (renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;

    // The file system cannot rename without replacing. A file is linked under
    // the new name (which fails when it is taken) and unlinked under the old
    // one; a folder is renamed after checking that the name is free.
    struct stat info {};
    if (fstatat(fromFolder, from, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) {
        if (linkat(fromFolder, from, toFolder, to, 0) == 0) {
            if (unlinkat(fromFolder, from, 0) == 0) return 0;
            const int unlinkError = errno;
            unlinkat(toFolder, to, 0);
            return unlinkError;
        }
        if (errno == EEXIST || errno == EXDEV) return errno;
    }
    struct stat existing {};
    if (fstatat(toFolder, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (renameat(fromFolder, from, toFolder, to) == 0) return 0;
    return errno;
}

int LRenameNoReplace(const char* from, const char* to) {
    return LRenameAtNoReplace(AT_FDCWD, from, AT_FDCWD, to);
}
