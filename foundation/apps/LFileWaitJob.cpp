/*
 * Collects the files that arrive in a watched folder and then moves them to a target folder.
 * WaitForFilesAndMove repeats LookAgain about once a second until a pass finds nothing new or
 * grown and enough files are known. The list job->files carries the state: LookAgain adds paths
 * and sizes, and MoveFile replaces each path with the new one. A cancel or an exceeded idle limit
 * clears the list and deletes the watched folder with its contents.
 */
#include "foundation/apps/LFileWaitJob.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LRenameNoReplace.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/threads/LWaitable.h"

namespace {

// Both the pause between passes and the unit in which idle time is counted.
constexpr int kPassMs = 1000;

// The entry's size when it can be opened with a shared lock: a writer that
// holds an exclusive lock is still at work.
bool SizeWhenUnlocked(const char* path, std::uint64_t* size) {
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, and O_NOFOLLOW
    // refuses an entry that is itself a symbolic link.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // The lock is advisory, so this notices only writers that use flock themselves; others are
    // noticed by their growing size. Closing the descriptor gives the lock up again.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    struct stat status {};
    *size = fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    close(fd);
    return true;
}

// One pass over the folder; answers whether anything was new or grew.
bool LookAgain(LWaitable& sink, LFileWaitJob* job) {
    bool changed = false;
    LDirectoryIteratorAll folder;
    // A folder that cannot be opened counts as unchanged, like one without new files.
    if (!folder.OpenFolderNoFollow(job->watchedFolder.c_str())) return false;
    do {
        if (folder.IsDotEntry()) continue;
        LShortString path;
        std::uint64_t size = 0;
        // A locked or unreadable entry is passed over, so a new one does not count towards the
        // expected number until a later pass can open it.
        if (!folder.EntryPath(path) || !SizeWhenUnlocked(path.c_str(), &size)) continue;
        bool known = false;
        for (LFileWaitJob::SeenFile& file : job->files) {
            if (file.path != path.c_str()) continue;
            known = true;
            // Only growth is a change: 100 to 150 bytes is recorded, while a drop from 150 to 120
            // leaves 150 in the list.
            if (size > file.size) {
                file.size = size;
                changed = true;
            }
            break;
        }
        if (!known) {
            // New files go to the front, so the latest found is first in the list and is moved
            // first.
            job->files.insert(job->files.begin(), LFileWaitJob::SeenFile{path.c_str(), size});
            changed = true;
            sink.SetStatusText(folder.Name(), 1);
        }
    } while (folder.Next());
    return changed;
}

bool MoveFile(LWaitable& sink, LFileWaitJob::SeenFile* file, const char* targetFolder) {
    LShortString name, destination;
    PathGetFileName(name, file->path.c_str());
    sink.SetStatusText(name.c_str(), 1);
    bool fits = PathJoin(destination, targetFolder, name.c_str());
    if (fits && LFileExists(destination.c_str())) {
        LShortString title, extension, freeName;
        PathGetFileNameNoExt(title, name.c_str());
        PathGetExtension(extension, name.c_str());
        fits = PathMakeUnique(destination, targetFolder, title.c_str(), extension.c_str()) &&
               PathGetFileName(freeName, destination.c_str());
        if (fits) {
            LShortString text;
            text.Format("\"%s\" already exists in the target folder. It will be renamed to \"%s\"", name.c_str(),
                        freeName.c_str());
            sink.ReportError(text.c_str());
        }
    }
    // A name too long for the path buffers takes this error without a rename being tried.
    int error = fits ? LRenameNoReplace(file->path.c_str(), destination.c_str()) : ENAMETOOLONG;
    // EXDEV means that the target is on another file system, where a rename cannot work. The copy
    // may replace a file, so the destination is checked again first. The error is cleared only
    // once the source is removed too.
    if (error == EXDEV && !LFileExists(destination.c_str()) &&
        LCopyFileReplacing(file->path.c_str(), destination.c_str()) && unlink(file->path.c_str()) == 0) {
        error = 0;
    }
    if (error != 0) {
        LShortString text;
        text.Format("Failed to move \"%s\" to \"%s\"", file->path.c_str(), destination.c_str());
        sink.ReportError(text.c_str());
        return false;
    }
    file->path = destination.c_str();
    return true;
}

}  // namespace

LTaskResult WaitForFilesAndMove(LWaitable* progress, LFileWaitJob* job) {
    LWaitHandler nobody;
    LWaitable& sink = progress ? *progress : nobody;
    job->files.clear();
    sink.SetStatusText("Waiting for files to be copied...", 0);
    // Everything in the watched folder goes, including files that had arrived completely.
    auto giveUp = [job] {
        job->files.clear();
        LDeleteFolderTree(job->watchedFolder.c_str());
    };
    if (!sink.IsSignalled()) {
        int idleWaits = 0;  // waits since something last changed
        for (;;) {
            const bool changed = LookAgain(sink, job);
            const int count = static_cast<int>(job->files.size());
            // One quiet pass is needed after the last change. With 3 expected and passes that find
            // 2, 3 and 3 files of steady size, the third pass ends the wait.
            if (!changed && count >= job->expected) break;
            if (changed) idleWaits = 0;
            // With a limit of 30, the wait ends at the pass after 30 idle waits (30 * 1000 >= 30 *
            // 1000). A limit of 0 or less never ends it. The products are 64-bit so that a long
            // wait cannot overflow.
            if (job->idleLimitSeconds > 0 && static_cast<std::int64_t>(idleWaits) * kPassMs >=
                                                 static_cast<std::int64_t>(job->idleLimitSeconds) * 1000) {
                LShortString text;
                text.Format("Gave up waiting: no new file arrived for %d seconds.", job->idleLimitSeconds);
                sink.ReportError(text.c_str());
                giveUp();
                return LTaskResult::Failed;
            }
            // The latest file is taken as still arriving, so 3 files of 4 expected show (3 - 1) /
            // 4 = 0.5.
            if (count >= 2 && job->expected > 0) {
                sink.SetProgress(static_cast<double>(count - 1) / job->expected);
            }
            if (sink.WaitForStop(kPassMs) == 1) {
                giveUp();
                return LTaskResult::Cancelled;
            }
            ++idleWaits;
        }
    }
    // Without a target the files stay where they are, and the list is the result.
    if (job->targetFolder.IsEmpty()) return LTaskResult::Done;
    sink.SetStatusText("Moving files...", 0);
    // A failed move is reported and keeps its old path in the list; the remaining files are still
    // moved.
    for (LFileWaitJob::SeenFile& file : job->files) MoveFile(sink, &file, job->targetFolder.c_str());
    // rmdir removes only an empty folder, so files that could not be moved or came late are kept.
    rmdir(job->watchedFolder.c_str());
    return LTaskResult::Done;
}
