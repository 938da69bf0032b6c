/*
 * Stages a file for a tool in a private folder and later moves the result over the target. Begin
 * records the target's state and Commit compares against it, so a change made by someone else in
 * between is noticed. A non-empty toolPath_ marks a rewrite that can still be committed.
 */
#include "foundation/files/LSiblingRewrite.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "foundation/files/LFileCopy.h"
#include "foundation/files/LPath.h"

bool LSiblingRewrite::Begin(const char* target, bool fresh) {
    folder_.Remove();
    target_.clear();
    toolPath_.clear();
    existed_ = false;
    LShortString name;
    if (target == nullptr || *target == 0 || !PathGetFileName(name, target) || name.IsEmpty()) return false;
    struct stat st;
    existed_ = stat(target, &st) == 0;
    if (existed_ && !S_ISREG(st.st_mode)) return false;
    if (!folder_.Create(target)) return false;
    target_ = target;
    // An absolute path: the tool may run in another folder.
    char folder[PATH_MAX];
    // realpath needs the folder to exist, so this comes after Create.
    if (realpath(folder_.Path(), folder) == nullptr) {
        folder_.Remove();
        return false;
    }
    toolPath_ = std::string(folder) + "/" + name.c_str();
    // Taken before the link is made; a new link leaves size and modification time alone, so it
    // does not look like a change at Commit.
    before_ = st;
    if (!existed_ || fresh) return true;
    // A second name costs nothing; where the file system refuses one, a copy
    // serves the same purpose.
    if (link(target, toolPath_.c_str()) == 0 || LCopyFileReplacing(target, toolPath_.c_str())) return true;
    folder_.Remove();
    return false;
}

LStagedCommit LSiblingRewrite::Commit() {
    if (toolPath_.empty()) return LStagedCommit::Failed;
    struct stat now;
    // lstat also counts a dangling link as something that has appeared.
    if (!existed_ && lstat(target_.c_str(), &now) == 0) return LStagedCommit::TargetChanged;
    const LStagedCommit result = LCommitStagedFile(toolPath_.c_str(), target_.c_str(), existed_ ? &before_ : nullptr);
    // Cleared only on success: a second Commit then answers Failed, while after a failure the path
    // stays for another try.
    if (result == LStagedCommit::Done) toolPath_.clear();
    return result;
}
