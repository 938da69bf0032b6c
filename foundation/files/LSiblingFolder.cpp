/*
 * Creates and removes a staging folder beside a target, holding at most one at a time: Create
 * removes the previous one first, and an empty path_ means there is nothing to delete.
 */
#include "foundation/files/LSiblingFolder.h"

#include <cerrno>
#include <sys/stat.h>

#include "foundation/files/LFolders.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LReplacementFile.h"

bool LSiblingTemporaryFolder::Create(const char* target) {
    Remove();
    if (target == nullptr || *target == 0) return false;
    LRemoveStaleSiblings(target);
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string candidate = LSiblingTemporaryName(target);
        if (mkdir(candidate.c_str(), 0700) == 0) {
            path_ = candidate;
            return true;
        }
        // Only a name that is already taken is worth another try with a new one; other errors,
        // such as a full disk, are noted and end the attempts.
        if (errno != EEXIST) {
            LNoteWriteError(errno);
            return false;
        }
    }
    return false;
}

void LSiblingTemporaryFolder::Remove() {
    if (path_.empty()) return;
    LDeleteFolderTreeForce(path_.c_str());
    path_.clear();
}
