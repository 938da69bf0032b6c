#include "archive/LArchiveBase.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileCopy.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LRenameNoReplace.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"

namespace {

// True when the path, with every link resolved, lies strictly inside the
// program's caches folder. Used before anything is deleted, so that a path
// handed in (or a link met on the way) can never lead the deletion elsewhere.
bool IsInsideCachesFolder(const char* path) {
    LShortString root;
    if (!GetCachesFolder(root) || root.IsEmpty()) return false;
    char resolvedRoot[PATH_MAX];
    char resolvedPath[PATH_MAX];
    if (realpath(root.c_str(), resolvedRoot) == nullptr) return false;
    if (realpath(path, resolvedPath) == nullptr) return false;
    const std::size_t rootLength = std::strlen(resolvedRoot);
    return std::strncmp(resolvedPath, resolvedRoot, rootLength) == 0 && resolvedPath[rootLength] == '/' &&
           resolvedPath[rootLength + 1] != 0;
}

// Moves a file across file systems without ever replacing what is at the new
// path: the copy goes to a unique name beside the new path and takes the new
// name only when that is still free; the old file is deleted last. On any
// failure the old file stays and nothing is left at the new path.
bool CopyThenDelete(const char* oldPath, const char* newPath) {
    const std::string staging = LSiblingTemporaryName(newPath);
    if (staging.empty() || !LCopyFileReplacing(oldPath, staging.c_str())) {
        if (!staging.empty()) unlink(staging.c_str());
        return false;
    }
    if (LRenameNoReplace(staging.c_str(), newPath) != 0) {
        unlink(staging.c_str());
        return false;
    }
    if (unlink(oldPath) != 0) {
        unlink(newPath);
        return false;
    }
    return true;
}

// Moves the file or folder at oldPath to newPath, which must be free.
bool MoveEntry(const char* oldPath, const char* newPath) {
    const int error = LRenameNoReplace(oldPath, newPath);
    if (error == 0) return true;
    if (error != EXDEV) return false;
    struct stat info {};
    if (lstat(oldPath, &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) {
        if (!LCopyFolderTree(oldPath, newPath)) {
            LDeleteFolderTreeForce(newPath);
            return false;
        }
        return LDeleteFolderTreeForce(oldPath);
    }
    return CopyThenDelete(oldPath, newPath);
}

}  // namespace

LArchiveBase::LArchiveBase() {
    LShortString caches;
    LShortString pattern;
    if (GetCachesFolder(caches) && !caches.IsEmpty() && PathJoin(pattern, caches.c_str(), "0XXXXXX")) {
        if (mkdtemp(pattern.text) != nullptr) {
            chmod(pattern.c_str(), 0700);
            temporaryFolder = pattern;
            createdTemporaryFolder_ = pattern;
        }
    }
}

LArchiveBase::~LArchiveBase() {
    owner = nullptr;
    LArchiveItemList::Clear(items);
    // Most archives never put anything in their folder: an empty folder goes
    // with one call that can remove nothing else, the rest only after the
    // check that it lies inside the caches folder.
    if (!createdTemporaryFolder_.IsEmpty() && rmdir(createdTemporaryFolder_.c_str()) != 0 &&
        IsInsideCachesFolder(createdTemporaryFolder_.c_str())) {
        LDeleteFolderTreeForce(createdTemporaryFolder_.c_str());
    }
}

bool LArchiveBase::AddFiles(LWaitable*, const LStringList*, int, const char*, const char*) { return false; }

bool LArchiveBase::AddFilesWithRename(LWaitable*, const LStringList*, int, const char*, const char*) { return false; }

bool LArchiveBase::AddFolderTree(LWaitable* progress, const char* folderPath, const char* targetFolder,
                                 LArchiveItem* item) {
    return AddFile(progress, folderPath, targetFolder, item, 0);
}

bool LArchiveBase::MoveArchiveFile(const char* oldPath, const char* newPath, bool adopt) {
    if (oldPath == nullptr || newPath == nullptr) return false;
    LShortString target;
    if (!target.Set(newPath) || target.IsEmpty()) return false;

    bool moved = true;
    struct stat oldInfo {};
    if (lstat(oldPath, &oldInfo) == 0) {
        struct stat newInfo {};
        if (lstat(newPath, &newInfo) == 0) {
            // Something is at the new path already: it is never replaced. The
            // same file under another spelling counts as moved.
            moved = oldInfo.st_dev == newInfo.st_dev && oldInfo.st_ino == newInfo.st_ino;
        } else {
            moved = MoveEntry(oldPath, newPath);
        }
    }
    if (!moved) return false;
    if (!adopt) return true;

    LShortString fileName;
    LShortString newWorkingFolder;
    LShortString newTitle;
    if (!PathGetFileName(fileName, newPath) || PathGetFileNameNoExt(newTitle, newPath) < 0) return true;
    if (!temporaryFolder.IsEmpty() && PathJoin(newWorkingFolder, temporaryFolder.c_str(), fileName.c_str(), "")) {
        if (strcasecmp(newWorkingFolder.c_str(), workingFolder.c_str()) != 0 && !workingFolder.IsEmpty() &&
            LFolderExists(workingFolder.c_str()) && !LFileExists(newWorkingFolder.c_str())) {
            MoveEntry(workingFolder.c_str(), newWorkingFolder.c_str());
        }
        workingFolder = newWorkingFolder;
    }
    title = newTitle;
    path = target;
    RefreshModificationTime();
    return true;
}

bool LArchiveBase::HasZipCapabilityC() { return true; }
bool LArchiveBase::CheckPassword(const char*) { return true; }
bool LArchiveBase::CheckStoredPassword() { return CheckPassword(password.c_str()); }
char LArchiveBase::GetCompressionLevel() { return '6'; }
bool LArchiveBase::IsPasswordProtected(const char*) { return false; }

bool LArchiveBase::NeedsPasswordToList(const char* archivePath) { return IsPasswordProtected(archivePath); }
void LArchiveBase::SetCompressionLevel(char) {}
bool LArchiveBase::GetItemPropertiesText(const char*, LString&) { return false; }
bool LArchiveBase::ContainsEntry(const char*) { return false; }
bool LArchiveBase::FindEntryInDirectory(LZipDirectory*, const char*) { return false; }
LArchiveResult LArchiveBase::AddPassword(LWaitable*, const char*) { return LArchiveResult::Failed; }
LArchiveResult LArchiveBase::RemovePassword(LWaitable*, const char*) { return LArchiveResult::Failed; }
LArchiveResult LArchiveBase::AddPasswordSilently(const char*) { return LArchiveResult::Failed; }
LArchiveResult LArchiveBase::RemovePasswordSilently(const char*) { return LArchiveResult::Failed; }

bool LArchiveBase::SetArchivePath(const char* newPath) {
    LShortString newPathText;
    LShortString newTitle;
    LShortString newExtension;
    LShortString newWorkingFolder;
    // A relative path would name another file once a tool runs in a folder
    // of its own: it is taken from the working folder now.
    if (newPath == nullptr || !PathMakeAbsolute(newPathText, newPath)) return false;
    newPath = newPathText.c_str();
    if (PathGetFileNameNoExt(newTitle, newPath) < 0 || !PathGetExtension(newExtension, newPath)) return false;
    // Without a temporary folder there is no working folder: an empty text
    // makes the operations that need one fail instead of using the current
    // folder.
    if (!temporaryFolder.IsEmpty() &&
        !PathJoin(newWorkingFolder, temporaryFolder.c_str(), newTitle.c_str(), newExtension.c_str())) {
        return false;
    }
    path = newPathText;
    title = newTitle;
    extension = newExtension;
    workingFolder = newWorkingFolder;
    return true;
}

bool LArchiveBase::IsEditable() { return editable; }

bool LArchiveBase::CanAddEmptyFolder() { return IsEditable() && !multiVolume; }
bool LArchiveBase::HasPassword() { return hasPassword; }
bool LArchiveBase::SupportsPassword() { return false; }
bool LArchiveBase::IsZipFormat() { return false; }
const char* LArchiveBase::FormatExtension() const {
    return formatExtension.empty() ? extension.c_str() : formatExtension.c_str();
}
void LArchiveBase::SetHasPassword(bool) {}
bool LArchiveBase::IsItemPathLengthValid(const char*, const char*) { return true; }
bool LArchiveBase::IsFolderPathLengthValid(const char*, const char*) { return true; }
void LArchiveBase::CollectVolumeNames() {}

bool LArchiveBase::IsArchivePath(const char* otherPath) {
    return otherPath != nullptr && strcasecmp(path.c_str(), otherPath) == 0;
}

bool LArchiveBase::GetExtension(LShortString& dest) {
    dest = extension;
    return true;
}

bool LArchiveBase::GetPathExtension(const char* otherPath, LShortString& dest) {
    return PathGetExtension(dest, otherPath);
}

bool LArchiveBase::GetPathTitle(const char* otherPath, LShortString& dest) {
    return PathGetFileNameNoExt(dest, otherPath) >= 0;
}

const char* LArchiveBase::GetClassName() { return nullptr; }
bool LArchiveBase::IsNewArchive() { return isEmpty; }

void LArchiveBase::DeleteFolders(const LStringList& paths) {
    for (std::uint64_t i = 0; i < paths.count; ++i) {
        const char* folder = paths[i];
        if (folder != nullptr && IsInsideCachesFolder(folder)) LDeleteFolderTreeForce(folder);
    }
}

bool LArchiveBase::PrepareWorkingFolder() {
    LShortString folder;
    if (temporaryFolder.IsEmpty() || !PathJoin(folder, temporaryFolder.c_str(), title.c_str(), extension.c_str())) {
        return false;
    }
    workingFolder = folder;
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) unlink(folder.c_str());
    if (!LFolderExists(folder.c_str())) LCreateFolderRecursive(folder.c_str());
    if (!LFolderExists(folder.c_str())) return false;
    workingFolderReady = true;
    return true;
}

int LArchiveBase::OpenItemFromWorkingFolder(const LArchiveItem* item) {
    if (item == nullptr) return -2;
    LShortString fullName;
    if (!PathJoin(fullName, item->folder.c_str(), item->name.c_str())) return -2;
    LShortString normalized;
    const LEntryNameVerdict verdict = LNormalizeEntryName(fullName.c_str(), normalized);
    if (verdict != LEntryNameVerdict::Ok) {
        LString text;
        LDescribeEntryRefusal(text, fullName.c_str(), verdict);
        errorText.Set(text.c_str());
        return -2;
    }
    LShortString target;
    if (!PrepareWorkingFolder() || !PathJoin(target, workingFolder.c_str(), normalized.c_str())) return -2;

    LStringList names(2);
    names.Add(fullName.c_str());
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteNever;
    const LArchiveResult result = ExtractFiles(path.c_str(), workingFolder.c_str(), &names, options);

    // The copy is looked at below the working folder only: a link that an
    // extracted item put on the way is never followed.
    LExtractDestination folder;
    struct stat info {};
    const bool present = folder.Open(workingFolder.c_str()) == 0 && folder.StatEntry(normalized.c_str(), &info) == 0;
    if (result != LArchiveResult::Done) {
        int parent = -1;
        LShortString leaf;
        if (present && !S_ISDIR(info.st_mode) && folder.OpenParent(normalized.c_str(), false, &parent, leaf) == 0) {
            unlinkat(parent, leaf.c_str(), 0);
            close(parent);
        }
        return result == LArchiveResult::Cancelled ? -1 : -2;
    }
    if (!present) return 1;
    return OpenURL(target.c_str()) ? 0 : 1;
}

void LArchiveBase::RefreshModificationTime() {
    struct stat info {};
    if (!path.IsEmpty() && stat(path.c_str(), &info) == 0) modificationTime = info.st_mtime;
}
