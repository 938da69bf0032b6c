/*
 * Copies files, links and folder trees by preparing the new file or link apart and then committing
 * it over the destination. LCopyFileReplacing looks at the source without following links and
 * picks the link or the regular-file path; LCopyFolderTree walks the folders and calls it for
 * entries that are not folders. LCopyFileWithProgress has its own path, which locks both files and
 * copies in blocks so that it can report and be cancelled. In both regular-file paths the
 * LReplacementFile is created, filled and given its times before Commit.
 */
#include "foundation/files/LFileCopy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

// Cancel is checked once per block, so this also bounds how much is still copied after a cancel.
constexpr std::size_t kProgressBlock = 32768;

// True when the destination exists and is the source itself (links followed).
bool IsSameFileAs(const struct stat& source, const char* destination) {
    struct stat st;
    return stat(destination, &st) == 0 && LSameFile(source, st);
}

// Copies everything from `in` to `out`: in-kernel where the file systems
// allow it, else through a buffer.
bool CopyData(int in, int out) {
    for (;;) {
        // Null offsets make the call use and advance the descriptors' own offsets. If it gives up
        // after some data, the buffer loop below goes on from there instead of starting again.
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        // These errors mean that the in-kernel copy is not possible here, so the buffer takes
        // over; others, such as a full disk, end the copy.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
        break;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!LWriteAll(out, buffer.data(), static_cast<std::size_t>(n))) return false;
    }
}

// Extended attributes, as far as the destination takes them.
void CopyAttributes(int in, int out) {
    ssize_t size = flistxattr(in, nullptr, 0);
    if (size <= 0) return;
    std::vector<char> names(static_cast<std::size_t>(size));
    size = flistxattr(in, names.data(), names.size());
    if (size <= 0) return;
    std::vector<char> value;
    // The names lie one after another, each with its terminator, hence the step of strlen + 1. An
    // attribute that cannot be read or set is passed over and does not fail the copy.
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        ssize_t length = fgetxattr(in, name, nullptr, 0);
        if (length < 0) continue;
        // The extra byte keeps the size above 0 for an empty value, because a size of 0 would only
        // ask for the length again.
        value.resize(static_cast<std::size_t>(length) + 1);
        length = fgetxattr(in, name, value.data(), value.size());
        if (length >= 0) fsetxattr(out, name, value.data(), static_cast<std::size_t>(length), 0);
    }
}

bool CopyLink(const char* source, const char* destination) {
    std::vector<char> target(4096);
    ssize_t n = readlink(source, target.data(), target.size() - 1);
    // readlink cuts a long target without an error, so a result that fills all 4095 bytes may be
    // incomplete and is refused.
    if (n < 0 || static_cast<std::size_t>(n) >= target.size() - 1) return false;
    target[static_cast<std::size_t>(n)] = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string temporary = LSiblingTemporaryName(destination);
        if (symlink(target.data(), temporary.c_str()) == 0) {
            if (LCommitStagedFile(temporary.c_str(), destination) == LStagedCommit::Done) return true;
            unlink(temporary.c_str());
            return false;
        }
        // Only a name already taken is worth another try, with a new temporary name.
        if (errno != EEXIST) return false;
    }
    return false;
}

bool CopyRegularFile(const char* source, const char* destination) {
    // The file may have changed since the caller's lstat: O_NOFOLLOW refuses a link, and
    // O_NONBLOCK keeps a FIFO from blocking until S_ISREG below rejects it.
    int in = open(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    LReplacementFile out;
    bool ok = fstat(in, &st) == 0 && S_ISREG(st.st_mode) && !IsSameFileAs(st, destination) &&
              out.Create(destination) && CopyData(in, out.Descriptor());
    if (ok) {
        CopyAttributes(in, out.Descriptor());
        // Keeps the permission bits only: 04755 becomes 0755, without set-user-ID.
        out.SetMode(st.st_mode & 0777);
        // Set after the data, since writing would change the modification time again.
        timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out.Descriptor(), times);
        ok = out.Commit();
    }
    close(in);
    return ok;
}

class ProgressReporter {
public:
    explicit ProgressReporter(LWaitable* progress) : progress_(progress) {}
    bool Cancelled() { return progress_ && progress_->IsSignalled(); }
    void Status(const char* text, int line) {
        if (progress_) progress_->SetStatusText(text, line);
    }
    // Reports when the fraction grew by at least 0.01 since the last report.
    void Fraction(double fraction, bool force = false) {
        if (!progress_) return;
        // A source that grows during the copy can bring more bytes than were measured.
        if (fraction > 1) fraction = 1;
        if (force || fraction >= last_ + 0.01) {
            progress_->SetProgress(fraction);
            last_ = fraction;
        }
    }

private:
    LWaitable* progress_;
    double last_ = 0;
};

// Holds an existing destination with an exclusive lock while it is replaced,
// so that a file another holder is using is left alone. A destination that is
// a link is replaced as a link and needs no lock.
bool LockExistingDestination(const char* destination, int* fd) {
    *fd = open(destination, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With no file there, or a link, there is nothing to lock: the answer is true and *fd stays
    // -1. If the lock below is refused, *fd stays open and the caller must close it.
    if (*fd < 0) return errno == ENOENT || errno == ELOOP;
    return FlockWithRetry(*fd, LOCK_EX, 1000) == 0;
}

LTaskResult CopyWithProgress(ProgressReporter& report, int in, const struct stat& source, LReplacementFile& out) {
    std::vector<char> block(kProgressBlock);
    std::uint64_t size = static_cast<std::uint64_t>(source.st_size);
    std::uint64_t copied = 0;
    for (;;) {
        if (report.Cancelled()) return LTaskResult::Cancelled;
        ssize_t n = read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LTaskResult::Failed;
        // The end of the file decides, not the measured size. Done means only that the data is
        // written; the caller still has to commit.
        if (n == 0) return LTaskResult::Done;
        if (!LWriteAll(out.Descriptor(), block.data(), static_cast<std::size_t>(n))) return LTaskResult::Failed;
        copied += static_cast<std::uint64_t>(n);
        if (size > 0) report.Fraction(static_cast<double>(copied) / static_cast<double>(size));
    }
}

bool CopyTree(LDirectoryIterator& source, const char* destination, const struct stat& destinationRoot, int depth) {
    bool ok = true;
    for (; source.IsOpen(); source.Next()) {
        const char* name = source.Name();
        if (source.IsDotEntry()) continue;
        struct stat st;
        LShortString from, to;
        if (!source.EntryStatus(&st) || !source.EntryPath(from) || !PathJoin(to, destination, name)) {
            ok = false;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            // The copy stands before ok, so an earlier failure does not keep the remaining files
            // from being copied.
            ok = LCopyFileReplacing(from.text, to.text) && ok;
            continue;
        }
        // Compared by device and inode: when /a is copied into /a/b, the walk meets b and leaves
        // it out instead of descending into its own output.
        if (LSameFile(st, destinationRoot)) continue;  // the copy being made inside its source
        struct stat made;
        if (mkdir(to.text, 0777) != 0 && errno != EEXIST) {
            ok = false;
            continue;
        }
        LDirectoryIteratorAll inner;
        // mkdir also passes when the name exists, so lstat makes sure it is a real folder; a link
        // to a folder is refused, or files would be written through it.
        if (lstat(to.text, &made) != 0 || !S_ISDIR(made.st_mode) || depth >= kLMaxTreeDepth ||
            !inner.OpenSubfolder(source, name)) {
            ok = false;
            continue;
        }
        ok = CopyTree(inner, to.text, destinationRoot, depth + 1) && ok;
    }
    return ok;
}

}  // namespace

bool LCopyFileReplacing(const char* source, const char* destination) {
    if (!source || !*source || !destination || !*destination) return false;
    struct stat st;
    if (lstat(source, &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        struct stat existing;
        // Both sides are examined as links, so this refuses only replacing the link by itself.
        if (lstat(destination, &existing) == 0 && LSameFile(st, existing)) return false;
        return CopyLink(source, destination);
    }
    if (!S_ISREG(st.st_mode)) return false;
    return CopyRegularFile(source, destination);
}

LTaskResult LCopyFileWithProgress(LWaitable* progress, const char* source, const char* destination) {
    ProgressReporter report(progress);
    LShortString name, shortName, folder;
    PathGetFileName(name, destination);
    LShortenWithEllipsis(shortName.text, sizeof shortName.text, name.text, 50);
    report.Status("Copy File", 0);
    report.Status(shortName.text, 1);
    report.Fraction(0, true);

    if (!source || !*source || !destination || !*destination) return LTaskResult::Failed;
    if (!PathGetFolder(folder, destination) || !LFolderExists(folder.text)) return LTaskResult::Failed;

    int in = open(source, O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block the open
    if (in < 0) return LTaskResult::Failed;
    int held = -1;
    struct stat st;
    LReplacementFile out;
    LTaskResult result = LTaskResult::Failed;
    // The order matters: the source is locked before it is measured, and an existing destination
    // is locked before the replacement is created. The first step that fails leaves the result at
    // Failed.
    if (FlockWithRetry(in, LOCK_SH, 1000) == 0 && fstat(in, &st) == 0 && S_ISREG(st.st_mode) &&
        !IsSameFileAs(st, destination) && LockExistingDestination(destination, &held) && out.Create(destination)) {
        result = CopyWithProgress(report, in, st, out);
        if (result == LTaskResult::Done) {
            // Leaves the access time alone and cuts the modification time to whole seconds: 12.75
            // s becomes 12 s.
            timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec, 0}};
            if (futimens(out.Descriptor(), times) != 0 || !out.Commit()) result = LTaskResult::Failed;
        }
    }
    if (result != LTaskResult::Done) out.Discard();
    // Closed after the commit or discard, so the lock covers the whole replacement.
    if (held >= 0) close(held);
    close(in);
    // Forced, because the last step may be under 0.01 and an empty file reports nothing while
    // copying.
    if (result == LTaskResult::Done) report.Fraction(1, true);
    return result;
}

bool LCopyFolderTree(const char* sourceFolder, const char* destinationFolder) {
    if (!sourceFolder || !*sourceFolder || !destinationFolder || !*destinationFolder) return false;
    struct stat source, destination;
    if (stat(sourceFolder, &source) != 0 || !S_ISDIR(source.st_mode)) return false;
    if (!LFolderExists(destinationFolder) && !LCreateFolderRecursive(destinationFolder)) return false;
    // Compared only once the destination exists, so the same folder is recognised under another
    // spelling or through a link.
    if (stat(destinationFolder, &destination) != 0 || LSameFile(source, destination)) return false;
    LDirectoryIteratorAll folder;
    if (!folder.Open(sourceFolder, "*")) return false;
    return CopyTree(folder, destinationFolder, destination, 1);
}
