/*
 * Stages a change to an archive in a private folder and puts the result in place at the end. Begin
 * must come first: it makes the folder, records the state of the archive and copies it if asked.
 * The caller then has the tool work on Copy, and Commit uses the recorded state to refuse a target
 * that changed meanwhile. The destructor removes the folder whether or not Commit was reached.
 */
#include "formats/arj/LArjWorkArea.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LReplacementFile.h"

namespace {

bool MakePrivateFolder(const char* parent, std::string& path) {
    if (parent == nullptr || *parent == 0) return false;
    std::string pattern = parent;
    if (pattern.back() != '/') pattern += '/';
    pattern += "0XXXXXX";
    // mkdtemp replaces the six X in place, so pattern then holds the real path. The parent must
    // already exist.
    if (mkdtemp(pattern.data()) == nullptr) return false;
    path = pattern;
    return true;
}

}  // namespace

LArjWorkArea::~LArjWorkArea() {
    if (!folder_.empty()) LDeleteFolderTreeForce(folder_.c_str());
}

bool LArjWorkArea::Begin(const char* archivePath, const char* parentFolder, bool copyArchive, std::string& errorText) {
    archive_ = archivePath != nullptr ? archivePath : "";
    if (archive_.empty() || !MakePrivateFolder(parentFolder, folder_)) {
        errorText = "The archive cannot be changed: no private folder could be made for the work.";
        return false;
    }
    copy_ = folder_ + "/archive.arj";
    // The state is taken before the copy, so a change made while copying also differs from it at
    // Commit. lstat does not follow links, so an archive path that is a symbolic link is refused
    // below.
    existed_ = lstat(archive_.c_str(), &before_) == 0;
    if (existed_ && !S_ISREG(before_.st_mode)) {
        errorText = "The archive cannot be changed: it is not a regular file.";
        return false;
    }
    if (copyArchive && existed_ && !LCopyFileReplacing(archive_.c_str(), copy_.c_str())) {
        errorText = "The archive cannot be changed: it could not be copied for the work.";
        return false;
    }
    return true;
}

std::string LArjWorkArea::MakeFolder(const char* name) {
    std::string path = folder_ + "/" + (name != nullptr ? name : "");
    // mkdir fails on an existing name, so a returned folder is always newly made.
    return !folder_.empty() && mkdir(path.c_str(), 0700) == 0 ? path : std::string();
}

bool LArjWorkArea::Commit(std::string& errorText) {
    struct stat now {};
    // A new archive must still be new.
    if (!existed_ && lstat(archive_.c_str(), &now) == 0) {
        errorText = "The archive was made by another program meanwhile: this change was not saved.";
        return false;
    }
    // Without an earlier archive there is no state to compare, hence the null pointer.
    switch (LCommitStagedFile(copy_.c_str(), archive_.c_str(), existed_ ? &before_ : nullptr)) {
        case LStagedCommit::Done: return true;
        case LStagedCommit::TargetChanged:
            errorText = "The archive was changed by another program meanwhile: this change was not saved.";
            return false;
        case LStagedCommit::Failed: break;
    }
    errorText = "The changed archive could not be saved: the archive was left as it was.";
    return false;
}

LArjScratchFolder::~LArjScratchFolder() {
    // The path is empty unless Make succeeded, so a failed Make deletes nothing.
    if (!path_.empty()) LDeleteFolderTreeForce(path_.c_str());
}

bool LArjScratchFolder::Make(const char* parentFolder) { return MakePrivateFolder(parentFolder, path_); }
