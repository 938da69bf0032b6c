/*
 * Downloads a component, checks it and moves it into the user's components folder.
 * DownloadAndInstallComponent drives the path: under a cross-process lock it looks for the
 * component again, has LFetchVerifiedComponent fetch the zip and compare its digest, and has
 * InstallDownloadedComponent unpack it through UnzipToFolder into a staging folder, set the modes
 * and commit the item. RecordComponentVersion runs last, after a successful install. The steps
 * share the source pointer in gSource; while it is null nothing can be fetched.
 */
#include "foundation/components/LComponentInstall.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/codecs/LSha256.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LInterProcessLock.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/files/LZipToolCommand.h"
#include "foundation/process/LRunShellCommand.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/settings/SharedSettings.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

// Not owned here: nothing in this code deletes a source, and LSetComponentSource hands the
// replaced one back to its caller. Users load the pointer once into a local, so the null test and
// the calls see the same source.
std::atomic<LComponentSource*> gSource {nullptr};

// True when the entry is a plain file, or a folder holding only such
// entries; nothing is followed.
bool IsPlainTree(int parent, const char* entry) {
    struct stat info {};
    if (fstatat(parent, entry, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(info.st_mode)) return true;
    if (!S_ISDIR(info.st_mode)) return false;
    // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry was swapped for a link or a file
    // after the fstatat above.
    int fd = openat(parent, entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // From here the stream owns fd and closedir releases it; only when fdopendir fails must fd be
    // closed by hand.
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (ok) {
        dirent* child = readdir(dir);
        if (child == nullptr) break;
        if (std::strcmp(child->d_name, ".") == 0 || std::strcmp(child->d_name, "..") == 0) continue;
        // The child is looked up relative to the open folder, so no path is built and renaming a
        // parent cannot redirect the walk. The first entry that is not plain ends the loop.
        ok = IsPlainTree(dirfd(dir), child->d_name);
    }
    closedir(dir);
    return ok;
}

// Component names become file names: letters, digits, '.', '_' and '-' only.
bool IsSafeName(const char* name) {
    // "." and ".." pass the character test below, so they are refused here; joined to a folder
    // they would name the folder itself or its parent.
    if (name == nullptr || *name == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c; ++c) {
        bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' ||
                     *c == '_' || *c == '-';
        if (!plain) return false;
    }
    return std::strlen(name) < 100;
}

// Gives the tree its installed modes, walking through descriptors without
// following anything; false when it holds anything but plain files and
// folders (links, devices, sockets).
}  // namespace

bool LSetInstalledModes(int parent, const char* entry) {
    struct stat info {};
    if (fstatat(parent, entry, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(info.st_mode)) {
        // One execute bit for anyone is enough to count as a program: a stored 0700 becomes 0755,
        // while 0600 becomes 0644.
        mode_t mode = (info.st_mode & 0111) ? 0755 : 0644;
        return fchmodat(parent, entry, mode, 0) == 0;
    }
    if (!S_ISDIR(info.st_mode)) return false;
    int fd = openat(parent, entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // A failed fchmod does not return at once: the loop is then skipped and closedir still
    // releases the descriptor.
    bool ok = fchmod(fd, 0755) == 0;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return false;
    }
    while (ok) {
        // readdir answers null both at the end and on an error, and only errno tells them apart.
        // Without the reset, a value left by an earlier call would turn a normal end into a
        // failure.
        errno = 0;
        dirent* child = readdir(dir);
        if (child == nullptr) {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(child->d_name, ".") == 0 || std::strcmp(child->d_name, "..") == 0) continue;
        ok = LSetInstalledModes(dirfd(dir), child->d_name);
    }
    closedir(dir);
    return ok;
}

namespace {

void DeletePath(const char* path) {
    struct stat info {};
    // lstat looks at the path itself, so a link is unlinked and its target stays. A path that does
    // not exist needs no work.
    if (lstat(path, &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        LDeleteFolderTreeForce(path);
    } else {
        unlink(path);
    }
}

}  // namespace

LComponentSource* LSetComponentSource(LComponentSource* source) { return gSource.exchange(source); }
LComponentSource* LGetComponentSource() { return gSource; }

LTaskResult InstallDownloadedComponent(const char* name, const char* zipPath, bool deleteZip) {
    // Its destructor deletes the zip on each return below, the early failures included, provided
    // the caller asked for that.
    struct ZipRemover {
        const char* path;
        bool active;
        ~ZipRemover() {
            if (active) unlink(path);
        }
    } remover {zipPath, deleteZip};
    LShortString folder;
    // The name is checked before it is joined to a path: with '/' refused, target is a direct
    // child of the components folder.
    if (!IsSafeName(name) || !GetComponentsFolder(folder)) return LTaskResult::Failed;
    LShortString target;
    if (!PathJoin(target, folder.c_str(), name)) return LTaskResult::Failed;
    // Unpacked into a private folder beside the component's place, removed
    // on every way out.
    LSiblingTemporaryFolder stagingFolder;
    if (!stagingFolder.Create(target.c_str())) return LTaskResult::Failed;
    const std::string staging = stagingFolder.Path();

    if (!UnzipToFolder(zipPath, staging.c_str())) return LTaskResult::Failed;

    int stagingFd = open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (stagingFd < 0) return LTaskResult::Failed;
    // Doubles as the test that the zip held an item named after the component: without one the
    // fstatat inside fails. The modes are set while the item is still in staging, so it arrives at
    // its place with them.
    bool ok = LSetInstalledModes(stagingFd, name);
    close(stagingFd);
    if (!ok) return LTaskResult::Failed;

    // Whatever is left at the component's place is an earlier install that
    // did not resolve; the new one takes its place.
    DeletePath(target.c_str());
    // Just this item is moved; other entries of the zip stay in the staging folder and are removed
    // with it.
    const std::string item = staging + "/" + name;
    return LCommitStagedFile(item.c_str(), target.c_str()) == LStagedCommit::Done ? LTaskResult::Done
                                                                                  : LTaskResult::Failed;
}

void RecordComponentVersion(const char* name) {
    LComponentSource* source = gSource;
    double version = 0;
    // A failure here is silent and does not undo the install. If no version was stored before,
    // GetComponentVersionText then answers "1.0".
    if (source == nullptr || !IsSafeName(name) || !source->FetchVersion(name, version)) return;
    LString text;
    text.Format("%.2f", version);
    SharedSettingsSetValue(kComponentVersionsSection, name, text.c_str());
}

LTaskResult DownloadAndInstallComponent(LWaitable& progress, const char* name, LShortString& path) {
    LInterProcessLock lock;
    lock.Create(kComponentDownloadLockName);
    // Another process may be downloading: wait for it in slices, so the
    // window stays alive and a cancel ends the wait.
    while (!lock.TryAcquire()) {
        // A wait answers 1 when the user stopped it, like a cancelled task.
        if (static_cast<LTaskResult>(progress.WaitForStop(200)) == LTaskResult::Cancelled || progress.IsSignalled()) {
            return LTaskResult::Cancelled;
        }
    }
    // Looked up again once the lock is held, because the process waited for may have installed
    // this very component; a second download would be wasted.
    if (ResolveComponentPath(name, path)) return LTaskResult::Done;

    progress.SetStatusText("Download install-on-demand", 0);
    progress.SetStatusText(name, 1);
    LComponentSource* source = gSource;
    LShortString folder;
    LTaskResult result = LTaskResult::Failed;
    if (source != nullptr && source->IsConfigured() && IsSafeName(name) && GetComponentsFolder(folder)) {
        // For "par2" the zip is "par2i.zip" in the components folder, a name that differs from the
        // component's own place there.
        std::string zip = std::string(folder.c_str()) + "/" + name + "i.zip";
        // LFetchVerifiedComponent deletes the zip itself when it does not answer Done; after Done
        // the installer takes over the deletion through its last argument.
        result = LFetchVerifiedComponent(progress, name, zip.c_str());
        if (result == LTaskResult::Done) result = InstallDownloadedComponent(name, zip.c_str(), true);
        if (result == LTaskResult::Failed) {
            LString text;
            text.Format("Error downloading component %s", name);
            progress.ReportError(text.c_str());
        } else if (result == LTaskResult::Done) {
            RecordComponentVersion(name);
        }
    }
    // A cancel is answered before the final lookup. In the other cases the lookup decides, not
    // result: it fills path and confirms that what was installed has the expected form, for
    // example that a tool is executable.
    if (result == LTaskResult::Cancelled) return LTaskResult::Cancelled;
    return ResolveComponentPath(name, path) ? LTaskResult::Done : LTaskResult::Failed;
}

LTaskResult LFetchVerifiedComponent(LWaitable& progress, const char* name, const char* zipPath) {
    LComponentSource* source = gSource;
    if (source == nullptr || !source->IsConfigured() || !IsSafeName(name)) return LTaskResult::Failed;
    std::string expected, actual;
    LTaskResult result = source->FetchComponent(progress, name, zipPath, expected);
    // A cancelled fetch and a failed one both remove whatever is at zipPath, and the caller gets
    // the result unchanged.
    if (result != LTaskResult::Done) {
        unlink(zipPath);
        return result;
    }
    // The manifest's digest decides before anything is unpacked or run.
    if (!LSha256OfFile(zipPath, actual) || expected.size() != 64 || strcasecmp(expected.c_str(), actual.c_str()) != 0) {
        unlink(zipPath);
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

bool UnzipToFolder(const char* zipPath, const char* folder) {
    LShortString unzipTool;
    // ResolveComponentPath only looks the tool up. LEnsureComponent could start another download
    // here, while DownloadAndInstallComponent still holds the download lock.
    if (zipPath == nullptr || folder == nullptr || !ResolveComponentPath("infozip", unzipTool)) return false;
    LWaitHandler wait;
    // The stored names first: one that leaves the folder refuses the zip.
    LToolCommand list({unzipTool.c_str(), "-Z1", zipPath});
    // Ten minutes.
    list.timeoutMs = 600000;
    LToolResult names = LRunTool(list, wait);
    if (!names.ExitedWith(0)) return false;
    std::size_t start = 0;
    const std::string& text = names.output;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline. For "a\nb" the first pass takes "a" and sets start
        // to 2; the second finds no newline, takes "b" up to the size 3 and sets start to 4, which
        // ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(start, end - start);
        start = end + 1;
        std::string normalized;
        // Only the verdict counts; the normalized name is not used, and one refused name rejects
        // the whole zip.
        if (LNormalizeEntryName(name.c_str(), normalized, kEntryNameBackslashSeparates) != LEntryNameVerdict::Ok) {
            return false;
        }
    }
    // The one unzip run of the program: unpacked in a staging folder and
    // moved in under the extraction rules.
    LZipToolCommand command;
    command.Init(zipPath);
    if (!command.RunUnzip(folder)) return false;
    // Nothing but files and folders: a stored link would point anywhere.
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* child = readdir(dir)) {
        if (std::strcmp(child->d_name, ".") == 0 || std::strcmp(child->d_name, "..") == 0) continue;
        // Covers each entry at the top of the folder, not just the one named after the component,
        // which is all that LSetInstalledModes later walks.
        if (!IsPlainTree(dirfd(dir), child->d_name)) ok = false;
    }
    closedir(dir);
    return ok;
}
