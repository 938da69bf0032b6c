#include "foundation/files/LExtractDestination.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/files/LEntryName.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LRenameNoReplace.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStagingRecord.h"

namespace {

std::atomic<bool> gOpenat2Allowed{true};
// Cleared once the kernel (or a seccomp filter) has refused openat2.
std::atomic<bool> gOpenat2Works{true};

// Opens one path component below the folder without following a link:
// openat2 confined beneath the folder, else openat with O_NOFOLLOW. Answers
// the descriptor or -errno.
int OpenBeneath(int folder, const char* component, int flags, mode_t mode) {
    if (gOpenat2Allowed.load() && gOpenat2Works.load()) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const long fd = syscall(SYS_openat2, folder, component, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != ENOSYS && errno != EPERM) return -errno;
        gOpenat2Works.store(false);
    }
    const int fd = openat(folder, component, flags | O_CLOEXEC | O_NOFOLLOW, mode);
    return fd >= 0 ? fd : -errno;
}

// Opens the component as a folder to walk on; a link gives ELOOP, anything
// else that is not a folder ENOTDIR.
int OpenFolderComponent(int folder, const char* component) {
    const int fd = OpenBeneath(folder, component, O_PATH, 0);
    if (fd < 0) return fd;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        return -error;
    }
    if (!S_ISDIR(info.st_mode)) {
        close(fd);
        return S_ISLNK(info.st_mode) ? -ELOOP : -ENOTDIR;
    }
    return fd;
}

// Walks the '/'-separated folders of `relative` (the first `length` bytes)
// below the root, making missing ones when asked (and noting their paths in
// `made` when given). Answers the descriptor of the last folder or -errno.
int WalkFolders(int root, const char* relative, std::size_t length, bool create,
                std::unordered_set<std::string>* made = nullptr) {
    int current = fcntl(root, F_DUPFD_CLOEXEC, 0);
    if (current < 0) return -errno;
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start;
        while (end < length && relative[end] != '/') ++end;
        const std::string component(relative + start, end - start);
        int next = OpenFolderComponent(current, component.c_str());
        if (next == -ENOENT && create) {
            const bool madeHere = mkdirat(current, component.c_str(), 0777) == 0;
            if (!madeHere && errno != EEXIST) next = -errno;
            else next = OpenFolderComponent(current, component.c_str());
            if (madeHere && made != nullptr) made->emplace(relative, end);
        }
        close(current);
        if (next < 0) return next;
        current = next;
        start = end + 1;
    }
    return current;
}

// The byte index of the last '/' of the name, or -1.
long LastSlash(const char* relative) {
    const char* slash = std::strrchr(relative, '/');
    return slash ? static_cast<long>(slash - relative) : -1;
}

// Opens the folder holding the normalised name below the root (made with
// its parents when create is set) and gives the name's last component.
int OpenParentBeneath(int root, const char* relative, bool create, int* parentFd, LShortString& leaf) {
    *parentFd = -1;
    if (root < 0) return EBADF;
    if (!LIsNormalizedEntryName(relative)) return EINVAL;
    const long slash = LastSlash(relative);
    const int folder = WalkFolders(root, relative, slash < 0 ? 0 : static_cast<std::size_t>(slash), create);
    if (folder < 0) return -folder;
    if (!leaf.Set(relative + slash + 1)) {
        close(folder);
        return ENAMETOOLONG;
    }
    *parentFd = folder;
    return 0;
}

int MakeTemporaryFile(int folder, std::string& name, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = LSiblingTemporaryName("x");
        // Created with its final mode (less the file-creation mask, which the
        // kernel applies), so committing needs no change of mode.
        const int fd = OpenBeneath(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            name = candidate;
            return fd;
        }
        if (fd != -EEXIST) return fd;
    }
    return -EEXIST;
}

int RenameInto(int fromFolder, const char* from, int toFolder, const char* to, bool replace) {
    if (!replace) return LRenameAtNoReplace(fromFolder, from, toFolder, to);
    return renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

// Copies a staged regular file that cannot be renamed into place (another
// file system) through an extracted file, then deletes the staged one.
int CopyIn(LExtractDestination& destination, int stagedFolder, const char* stagedLeaf, const char* relative,
           bool replace) {
    const int source = openat(stagedFolder, stagedLeaf, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return errno;
    struct stat info {};
    fstat(source, &info);
    LExtractedFile file;
    int error = file.Begin(destination, relative);
    char buffer[65536];
    while (error == 0) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        error = file.Write(buffer, static_cast<std::size_t>(got));
    }
    close(source);
    if (error == 0) error = file.Commit(info.st_mtime, replace);
    if (error == 0) unlinkat(stagedFolder, stagedLeaf, 0);
    return error;
}

// Puts a new link in the folder under a temporary name (made by `make`,
// which answers 0 or errno), then renames it to the leaf. A folder at the
// leaf is never replaced.
template <typename Make>
int PlaceNewEntry(int parent, const char* leaf, bool replace, Make make) {
    struct stat existing {};
    if (fstatat(parent, leaf, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) return EISDIR;
        if (!replace) return EEXIST;
    }
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const std::string temporary = LSiblingTemporaryName("x");
        if ((error = make(temporary.c_str())) != 0) continue;
        error = RenameInto(parent, temporary.c_str(), parent, leaf, replace);
        if (error != 0) unlinkat(parent, temporary.c_str(), 0);
        if (error == EEXIST) break;  // the entry's name is taken, not the temporary one
    }
    return error;
}

int PlaceSymbolicLink(int parent, const char* leaf, const char* target, bool replace) {
    return PlaceNewEntry(parent, leaf, replace, [&](const char* temporary) {
        return symlinkat(target, parent, temporary) == 0 ? 0 : errno;
    });
}

// Recreates a staged symbolic link in place (another file system), then
// deletes the staged one.
int LinkIn(int stagedFolder, const char* stagedLeaf, int parent, const char* leaf, bool replace) {
    char target[4096];
    const ssize_t length = readlinkat(stagedFolder, stagedLeaf, target, sizeof target - 1);
    if (length < 0) return errno;
    target[length] = 0;
    const int error = PlaceSymbolicLink(parent, leaf, target, replace);
    if (error == 0) unlinkat(stagedFolder, stagedLeaf, 0);
    return error;
}

}  // namespace

bool LStagedLinkStaysBelow(int folder, const char* leaf, const char* relative) {
    char target[4096];
    const ssize_t length = readlinkat(folder, leaf, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = 0;
    return LLinkTargetStaysBelow(relative, target);
}

void LSetOpenat2AllowedForTesting(bool allowed) {
    gOpenat2Allowed.store(allowed);
}

int LExtractDestination::Open(const char* folder) {
    Close();
    if (folder == nullptr || *folder == 0) return ENOENT;
    fd_ = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return errno;
    // Unfinished files lie in the folders below under hidden names until
    // they are complete: a kill leaves them to the next start.
    LNoteStagingFolder(folder, LStagingPlace::Below);
    return 0;
}

int LExtractDestination::CheckFree(const char* relative, bool folder) const {
    const std::string name(relative ? relative : "");
    if (placedFiles_.count(name) != 0) return kLExtractNameCollides;
    if (!folder && placedFolders_.count(name) != 0) return kLExtractNameCollides;
    return 0;
}

void LExtractDestination::ClearLeftoversOnce(const char* relative, int folderFd) {
    const char* name = relative ? relative : "";
    const char* slash = std::strrchr(name, '/');
    std::string folder = slash ? std::string(name, static_cast<std::size_t>(slash - name)) : std::string();
    if (!clearedFolders_.insert(std::move(folder)).second) return;
    LRemoveStaleEntriesAt(folderFd);
}

void LExtractDestination::NotePlaced(const char* relative, bool folder) {
    (folder ? placedFolders_ : placedFiles_).emplace(relative ? relative : "");
}

LExtractDestination::SharedFolder::~SharedFolder() {
    if (fd >= 0) close(fd);
}

std::shared_ptr<const LExtractDestination::SharedFolder> LExtractDestination::ShareFolder(int folderFd) {
    if (shared_ == nullptr || sharedOf_ != folderFd) {
        const int copy = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return nullptr;
        auto folder = std::make_shared<SharedFolder>();
        folder->fd = copy;
        shared_ = std::move(folder);
        sharedOf_ = folderFd;
    }
    return shared_;
}

void LExtractDestination::Close() {
    shared_.reset();
    sharedOf_ = -1;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (cachedFd_ >= 0) close(cachedFd_);
    cachedFd_ = -1;
    cachedMade_ = false;
    cachedFolder_.Set("");
    madeFolders_.clear();
    placedFiles_.clear();
    placedFolders_.clear();
    clearedFolders_.clear();
}

int LExtractDestination::ParentFolder(const char* relative, bool create, int* folderFd, LShortString& leaf,
                                      bool* made) {
    *folderFd = -1;
    if (made != nullptr) *made = false;
    if (fd_ < 0) return EBADF;
    if (!LIsNormalizedEntryName(relative)) return EINVAL;
    const long slash = LastSlash(relative);
    const std::size_t folderLength = slash < 0 ? 0 : static_cast<std::size_t>(slash);
    if (folderLength == 0) {
        *folderFd = fd_;
    } else if (cachedFd_ >= 0 && cachedFolder_.size() == folderLength &&
               std::memcmp(cachedFolder_.c_str(), relative, folderLength) == 0) {
        // A descriptor keeps naming the folder it was opened on, so the kept
        // one cannot lead elsewhere; a folder deleted meanwhile refuses new
        // files instead of losing them.
        *folderFd = cachedFd_;
        if (made != nullptr) *made = cachedMade_;
    } else {
        const int folder = WalkFolders(fd_, relative, folderLength, create, &madeFolders_);
        if (folder < 0) return -folder;
        if (cachedFd_ == sharedOf_) shared_.reset();  // the number is reused below
        if (cachedFd_ >= 0) close(cachedFd_);
        cachedFd_ = folder;
        cachedFolder_.Set(std::string_view(relative, folderLength));
        cachedMade_ = madeFolders_.count(std::string(relative, folderLength)) != 0;
        *folderFd = folder;
        if (made != nullptr) *made = cachedMade_;
    }
    if (!leaf.Set(relative + slash + 1)) return ENAMETOOLONG;
    return 0;
}

int LExtractDestination::CreateFolder(const char* relative) {
    if (fd_ < 0) return EBADF;
    if (!LIsNormalizedEntryName(relative)) return EINVAL;
    if (int error = CheckFree(relative, true)) return error;
    const int folder = WalkFolders(fd_, relative, std::strlen(relative), true, &madeFolders_);
    if (folder < 0) return -folder;
    close(folder);
    NotePlaced(relative, true);
    return 0;
}

int LExtractDestination::OpenParent(const char* relative, bool create, int* parentFd, LShortString& leaf) {
    *parentFd = -1;
    int folder = -1;
    const int error = ParentFolder(relative, create, &folder, leaf);
    if (error != 0) return error;
    *parentFd = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    return *parentFd >= 0 ? 0 : errno;
}

int LExtractDestination::StatEntry(const char* relative, struct stat* info) {
    if (LIsNormalizedEntryName(relative))
        if (int error = CheckFree(relative, false)) return error;
    int folder = -1;
    LShortString leaf;
    const int error = ParentFolder(relative, false, &folder, leaf);
    if (error != 0) return error;
    return fstatat(folder, leaf.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int LExtractDestination::MoveIn(const char* stagingFolder, const char* stagedName, const char* relative,
                                bool replace) {
    if (fd_ < 0) return EBADF;
    if (!LIsNormalizedEntryName(relative)) return EINVAL;
    if (stagingFolder == nullptr) return ENOENT;
    // The staged entry is looked up below the staging folder under the same
    // rules: a link the tool restored there is moved as a link, never
    // followed to a file elsewhere.
    const int staging = open(stagingFolder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (staging < 0) return errno;
    int stagedParent = -1;
    LShortString stagedLeaf;
    int error = OpenParentBeneath(staging, stagedName, false, &stagedParent, stagedLeaf);
    close(staging);
    if (error != 0) return error;

    struct stat staged {};
    int parent = -1;
    LShortString leaf;
    if (fstatat(stagedParent, stagedLeaf.c_str(), &staged, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    } else if (S_ISDIR(staged.st_mode)) {
        error = CreateFolder(relative);
    } else if (!S_ISREG(staged.st_mode) && !S_ISLNK(staged.st_mode)) {
        error = EPERM;
    } else if (S_ISLNK(staged.st_mode) && !LStagedLinkStaysBelow(stagedParent, stagedLeaf.c_str(), relative)) {
        error = kLExtractLinkLeadsOut;
    } else if ((error = CheckFree(relative, false)) != 0) {
        // an earlier entry took the name: nothing is moved
    } else if ((error = OpenParent(relative, true, &parent, leaf)) == 0) {
        error = RenameInto(stagedParent, stagedLeaf.c_str(), parent, leaf.c_str(), replace);
        if (error == EXDEV) {
            error = S_ISREG(staged.st_mode)
                        ? CopyIn(*this, stagedParent, stagedLeaf.c_str(), relative, replace)
                        : LinkIn(stagedParent, stagedLeaf.c_str(), parent, leaf.c_str(), replace);
        }
        close(parent);
    }
    close(stagedParent);
    if (error == 0) NotePlaced(relative, S_ISDIR(staged.st_mode));
    return error;
}

int LExtractDestination::CreateSymbolicLink(const char* relative, const char* target, bool replace) {
    if (target == nullptr || *target == 0) return EINVAL;
    if (!LLinkTargetStaysBelow(relative, target)) return kLExtractLinkLeadsOut;
    if (LIsNormalizedEntryName(relative))
        if (int error = CheckFree(relative, false)) return error;
    int parent = -1;
    LShortString leaf;
    const int error = OpenParent(relative, true, &parent, leaf);
    if (error != 0) return error;
    const int placed = PlaceSymbolicLink(parent, leaf.c_str(), target, replace);
    close(parent);
    if (placed == 0) NotePlaced(relative, false);
    return placed;
}

int LExtractDestination::CreateHardLink(const char* existingRelative, const char* relative, bool replace) {
    if (LIsNormalizedEntryName(relative))
        if (int error = CheckFree(relative, false)) return error;
    int existingParent = -1;
    LShortString existingLeaf;
    int error = OpenParent(existingRelative, false, &existingParent, existingLeaf);
    if (error != 0) return error;
    struct stat existing {};
    if (fstatat(existingParent, existingLeaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    } else if (!S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
        error = EPERM;
    } else {
        int parent = -1;
        LShortString leaf;
        if ((error = OpenParent(relative, true, &parent, leaf)) == 0) {
            // linkat without AT_SYMLINK_FOLLOW names a link itself, never its target.
            error = PlaceNewEntry(parent, leaf.c_str(), replace, [&](const char* temporary) {
                return linkat(existingParent, existingLeaf.c_str(), parent, temporary, 0) == 0 ? 0 : errno;
            });
            close(parent);
        }
    }
    close(existingParent);
    if (error == 0) NotePlaced(relative, false);
    return error;
}

int LExtractedFile::Begin(LExtractDestination& destination, const char* relative, mode_t mode) {
    Abort();
    if (LIsNormalizedEntryName(relative))
        if (int error = destination.CheckFree(relative, false)) return error;
    int folder = -1;
    LShortString leaf;
    const int error = destination.OpenParent(relative, true, &folder, leaf);
    if (error != 0) return error;
    leaf_ = leaf.c_str();
    destination.ClearLeftoversOnce(relative, folder);
    const int fd = MakeTemporaryFile(folder, temporaryName_, mode & 07777);
    if (fd < 0) {
        close(folder);
        return -fd;
    }
    fd_ = fd;
    folderFd_ = folder;
    destination_ = &destination;
    relative_ = relative;
    return 0;
}

int LExtractedFile::BeginNew(LExtractDestination& destination, const char* relative, mode_t mode) {
    Abort();
    if (LIsNormalizedEntryName(relative))
        if (int error = destination.CheckFree(relative, false)) return error;
    // The destination's kept descriptor of the folder serves for the look
    // and the create; the file keeps a copy of its own for the rename.
    int folder = -1;
    LShortString leaf;
    int error = destination.ParentFolder(relative, true, &folder, leaf);
    if (error != 0) return error;
    struct stat existing {};
    if (fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    // Written under a hidden name of this process like any other, so that a
    // kill leaves nothing under the entry's own name for the next start to
    // mistake for the user's; Commit puts it in place without replacing.
    const int own = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return errno;
    destination.ClearLeftoversOnce(relative, own);
    const int fd = MakeTemporaryFile(own, temporaryName_, mode & 07777);
    if (fd < 0) {
        close(own);
        return -fd;
    }
    fd_ = fd;
    folderFd_ = own;
    leaf_ = leaf.c_str();
    onlyNew_ = true;
    destination_ = &destination;
    relative_ = relative;
    return 0;
}

int LExtractedFile::PrepareNew(LExtractDestination& destination, const char* relative, mode_t mode) {
    Abort();
    if (LIsNormalizedEntryName(relative))
        if (int error = destination.CheckFree(relative, false)) return error;
    int folder = -1;
    LShortString leaf;
    bool madeFolder = false;
    int error = destination.ParentFolder(relative, true, &folder, leaf, &madeFolder);
    if (error != 0) return error;
    // A folder this destination made holds only what it placed there, all
    // known by name, and the folders it made on the way to others.
    if (!madeFolder || destination.madeFolders_.count(relative) != 0) {
        struct stat existing {};
        if (fstatat(folder, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
        if (errno != ENOENT) return errno;
    }
    // A descriptor apart from the destination's kept one, which changes with
    // the next folder while this file is still being written.
    sharedFolder_ = destination.ShareFolder(folder);
    if (sharedFolder_ == nullptr) return errno;
    folderFd_ = sharedFolder_->fd;
    if (!madeFolder) destination.ClearLeftoversOnce(relative, folderFd_);
    leaf_ = leaf.c_str();
    onlyNew_ = true;
    mode_ = mode & 07777;
    return 0;
}

int LExtractedFile::Create() {
    if (folderFd_ < 0 || fd_ >= 0) return EBADF;
    const int fd = MakeTemporaryFile(folderFd_, temporaryName_, mode_);
    if (fd < 0) return -fd;
    fd_ = fd;
    return 0;
}

int LExtractedFile::Write(const void* data, std::size_t length) {
    if (fd_ < 0) return EBADF;
    return LWriteAll(fd_, data, length) ? 0 : (errno != 0 ? errno : EIO);
}

int LExtractedFile::Commit(std::int64_t modificationTime, bool replace) {
    if (fd_ < 0) return EBADF;
    int error = 0;
    if (onlyNew_) replace = false;
    if (modificationTime != kLExtractKeepTime) {
        timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(modificationTime), 0}};
        if (futimens(fd_, times) != 0) error = errno;
    }
    // A file that replaces one already there is made durable first, so that a
    // crash cannot leave neither. Without replace nothing is replaced.
    struct stat existing {};
    const bool replacing = replace && fstatat(folderFd_, leaf_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (error == 0 && replacing && fsync(fd_) != 0) error = errno;
    if (close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error == 0) error = RenameInto(folderFd_, temporaryName_.c_str(), folderFd_, leaf_.c_str(), replace);
    if (error == 0) {
        temporaryName_.clear();
        if (destination_ != nullptr) destination_->NotePlaced(relative_.c_str(), false);
    }
    Abort();
    return error;
}

void LExtractedFile::Abort() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (folderFd_ >= 0) {
        if (!temporaryName_.empty()) unlinkat(folderFd_, temporaryName_.c_str(), 0);
        if (sharedFolder_ == nullptr) close(folderFd_);
    }
    sharedFolder_.reset();
    folderFd_ = -1;
    temporaryName_.clear();
    onlyNew_ = false;
    destination_ = nullptr;
    relative_.clear();
}

void LDescribeExtractFailure(LString& text, const char* name, int error) {
    const char* reason = nullptr;
    switch (error) {
        case ELOOP:
        case EXDEV: reason = "a symbolic link in its path could lead out of the destination folder"; break;
        case ENOTDIR: reason = "a file stands where its folder should be"; break;
        case EEXIST: reason = "an item of that name exists already"; break;
        case EISDIR: reason = "a folder of that name exists already"; break;
        case EINVAL: reason = "its name is not a safe path"; break;
        case EPERM: reason = "it is neither a file, a folder nor a link"; break;
        case kLExtractLinkLeadsOut: reason = "it is a link that leads out of the destination folder"; break;
        case kLExtractNameCollides: reason = "its name collides with an entry extracted before it"; break;
        case ENAMETOOLONG: reason = "its name is too long"; break;
        default: reason = std::strerror(error); break;
    }
    text.Format("\"%s\" was not extracted: %s.", name ? name : "", reason);
}

void LDescribeVolumeFailure(LString& text, const char* name) {
    text.Format("The disk is full or you do not have write permission to the folder.  \"%s\" could not be written.",
                name ? name : "");
}
