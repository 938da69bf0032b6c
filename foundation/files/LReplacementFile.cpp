#include "foundation/files/LReplacementFile.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LStagingRecord.h"

namespace {

// The target's folder as a prefix ending in '/' ("" for a bare name).
std::string FolderPrefix(const char* target) {
    const char* slash = std::strrchr(target, '/');
    return slash ? std::string(target, static_cast<std::size_t>(slash - target) + 1) : std::string();
}

// Makes the folder entry durable after a rename into it.
void SyncFolderOf(const std::string& path) {
    std::string folder = FolderPrefix(path.c_str());
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

namespace {

constexpr char kSiblingPrefix[] = ".tessary-";

// The start time of the process in clock ticks after boot (field 22 of
// /proc/<pid>/stat); 0 when it cannot be read. With the pid it names one
// process for good: a pid that is used again has a later start.
unsigned long long ProcessStartTime(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[1024];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    text[n] = 0;
    // The command name (field 2) may hold blanks and parentheses: count from
    // the last ')'.
    const char* field = std::strrchr(text, ')');
    for (int index = 2; field != nullptr && index < 22; ++index) {
        field = std::strchr(field + 1, ' ');
    }
    return field ? std::strtoull(field + 1, nullptr, 10) : 0;
}

// Forks of this process so far, counted in the child.
std::atomic<unsigned> gForks{0};

// "<pid>-<start>" of this process, made once.
// Worked out once per process: a process made by fork names its own
// entries, not those of the process it was copied from. Each thread keeps
// a copy until the next fork, so that writing many files asks the system
// for nothing here.
std::string OwnerStamp() {
    static const bool counting = [] { return pthread_atfork(nullptr, nullptr, [] { gForks.fetch_add(1); }) == 0; }();
    thread_local unsigned seenForks = 0;
    thread_local std::string kept;
    const unsigned forks = gForks.load();
    if (counting && !kept.empty() && seenForks == forks) return kept;
    static std::mutex mutex;
    static pid_t owner = 0;
    static std::string stamp;
    const pid_t pid = getpid();
    std::lock_guard<std::mutex> lock(mutex);
    if (pid != owner) {
        stamp = std::to_string(pid) + "-" + std::to_string(ProcessStartTime(pid));
        owner = pid;
    }
    kept = stamp;
    seenForks = forks;
    return stamp;
}

// Eight bytes that differ from call to call: a sequence of this thread's
// own (splitmix64), seeded once from the random source, or without it from
// the clock, the process and a counter (O_EXCL catches any collision).
void TemporaryNoise(unsigned char (&noise)[8]) {
    thread_local std::uint64_t state = 0;
    thread_local bool seeded = false;
    if (!seeded) {
        if (getrandom(&state, sizeof state, 0) != static_cast<ssize_t>(sizeof state)) {
            static std::atomic<unsigned long> counter{0};
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            state = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(getpid()) << 32) ^
                    (++counter * 0x9E3779B97F4A7C15ull);
        }
        seeded = true;
    }
    std::uint64_t mix = (state += 0x9E3779B97F4A7C15ull);
    mix = (mix ^ (mix >> 30)) * 0xBF58476D1CE4E5B9ull;
    mix = (mix ^ (mix >> 27)) * 0x94D049BB133111EBull;
    mix ^= mix >> 31;
    std::memcpy(noise, &mix, sizeof noise);
}

// Reads "<random>-<pid>-<start>" after the prefix; false for any other name.
bool ParseOwner(const char* name, pid_t& pid, unsigned long long& start) {
    if (std::strncmp(name, kSiblingPrefix, sizeof kSiblingPrefix - 1) != 0) return false;
    const char* first = std::strchr(name + sizeof kSiblingPrefix - 1, '-');
    if (first == nullptr || !std::isdigit(static_cast<unsigned char>(first[1]))) return false;
    char* end = nullptr;
    const long value = std::strtol(first + 1, &end, 10);
    if (*end != '-' || value <= 0 || !std::isdigit(static_cast<unsigned char>(end[1]))) return false;
    char* last = nullptr;
    start = std::strtoull(end + 1, &last, 10);
    if (*last != 0) return false;
    pid = static_cast<pid_t>(value);
    return true;
}

// True when the process that made the entry has ended; a process that may
// still run (also one that cannot be examined) counts as alive.
bool OwnerIsGone(pid_t pid, unsigned long long start) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    const unsigned long long now = ProcessStartTime(pid);
    return start != 0 && now != 0 && now != start;
}

}  // namespace

std::string LProcessStamp() { return OwnerStamp(); }

bool LProcessStampIsGone(const char* stamp) {
    char* end = nullptr;
    const long pid = std::strtol(stamp, &end, 10);
    if (pid <= 0 || *end != '-' || !std::isdigit(static_cast<unsigned char>(end[1]))) return false;
    char* last = nullptr;
    const unsigned long long start = std::strtoull(end + 1, &last, 10);
    return *last == 0 && OwnerIsGone(static_cast<pid_t>(pid), start);
}

void LRemoveStaleSiblings(const char* target) {
    const std::string folder = FolderPrefix(target ? target : "");
    LRemoveStaleEntriesIn(folder.empty() ? "." : folder.c_str());
}

namespace {

// The stale entries of the open folder; a folder among them goes by
// removeFolder (its name in the folder).
template <typename RemoveFolder>
void RemoveStaleEntries(int dirFd, RemoveFolder removeFolder) {
    const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* listing = fdopendir(listFd);
    if (listing == nullptr) {
        close(listFd);
        return;
    }
    const uid_t me = geteuid();
    while (dirent* entry = readdir(listing)) {
        pid_t pid = 0;
        unsigned long long start = 0;
        if (!ParseOwner(entry->d_name, pid, start) || !OwnerIsGone(pid, start)) continue;
        struct stat st;
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me) continue;
        if (S_ISDIR(st.st_mode))
            removeFolder(entry->d_name);
        else if (S_ISREG(st.st_mode))
            unlinkat(dirFd, entry->d_name, 0);
    }
    closedir(listing);
}

}  // namespace

void LRemoveStaleEntriesIn(const char* folderPath) {
    const std::string folder = std::string(folderPath) + "/";
    const int dirFd = open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    RemoveStaleEntries(dirFd, [&](const char* name) { LDeleteFolderTreeForce((folder + name).c_str()); });
    close(dirFd);
}

void LRemoveStaleEntriesAt(int folderFd) {
    RemoveStaleEntries(folderFd, [&](const char* name) { LDeleteEntryBelow(folderFd, name, false); });
}

std::string LSiblingTemporaryName(const char* target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char noise[8] = {};
    TemporaryNoise(noise);
    const std::string folder = FolderPrefix(target ? target : "");
    // A run killed before it takes the name away leaves it to the next start.
    if (!folder.empty()) LNoteStagingFolder(folder.c_str(), LStagingPlace::Beside);
    std::string name = folder + kSiblingPrefix;
    for (unsigned char c : noise) name += kLetters[c % (sizeof kLetters - 1)];
    return name + "-" + OwnerStamp();
}

bool LReplacementFile::Create(const char* target, mode_t newFileMode) {
    Discard();
    if (!target || !*target) return false;
    LRemoveStaleSiblings(target);
    target_ = target;
    struct stat st;
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode))
        mode_ = st.st_mode & 0777;
    else
        mode_ = newFileMode & ~LProcessUmask() & 0777;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::string candidate = LSiblingTemporaryName(target);
        int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            temporary_ = candidate;
            return true;
        }
        if (errno != EEXIST) {
            LNoteWriteError(errno);
            return false;
        }
    }
    return false;
}

void LReplacementFile::SetMode(mode_t mode) {
    mode_ = mode & 07777;
}

bool LReplacementFile::Commit() { return Finish(nullptr); }

int LReplacementFile::CommitKeepingDescriptor() {
    int fd = -1;
    return Finish(&fd) ? fd : -1;
}

bool LReplacementFile::Finish(int* keptDescriptor) {
    if (fd_ < 0) return false;
    // A file sync also waits for everything else the file system has to
    // record (after a big extraction, all of it); writing out the file's
    // own data is enough to keep a crash from leaving it partly written.
    constexpr unsigned kWriteOut = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    const bool written = waitForDisk_ ? fsync(fd_) == 0 : sync_file_range(fd_, 0, 0, kWriteOut) == 0;
    if (!written) LNoteWriteError(errno);
    bool ok = fchmod(fd_, mode_) == 0 && written;
    if (!keptDescriptor) {
        ok = close(fd_) == 0 && ok;
        fd_ = -1;
    }
    if (ok && rename(temporary_.c_str(), target_.c_str()) == 0) {
        if (waitForDisk_) SyncFolderOf(target_);
        temporary_.clear();
        if (keptDescriptor) *keptDescriptor = std::exchange(fd_, -1);
        return true;
    }
    Discard();
    return false;
}

void LReplacementFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

LStagedCommit LCommitStagedFile(const char* staged, const char* target, const struct stat* expected) {
    struct stat st;
    if (staged == nullptr || target == nullptr || *target == 0 || lstat(staged, &st) != 0) return LStagedCommit::Failed;
    if (expected != nullptr) {
        struct stat now;
        if (stat(target, &now) != 0 || !LSameFile(now, *expected) || now.st_size != expected->st_size ||
            now.st_mtim.tv_sec != expected->st_mtim.tv_sec || now.st_mtim.tv_nsec != expected->st_mtim.tv_nsec)
            return LStagedCommit::TargetChanged;
    }
    const bool link = S_ISLNK(st.st_mode);
    if (!link) {
        struct stat current;
        const mode_t mode =
            stat(target, &current) == 0 && S_ISREG(current.st_mode) ? current.st_mode & 07777 : st.st_mode & 07777;
        int fd = open(staged, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return LStagedCommit::Failed;
        const bool ready = fchmod(fd, mode) == 0 && fsync(fd) == 0;
        close(fd);
        if (!ready) return LStagedCommit::Failed;
    }
    if (rename(staged, target) == 0) {
        SyncFolderOf(target);
        return LStagedCommit::Done;
    }
    if ((errno == ENOTEMPTY || errno == EEXIST) && S_ISDIR(st.st_mode)) {
        // A folder over a folder that holds something: the two change places
        // in one step, so the old one works until the new one is there; the
        // old one, now at the staged path, goes afterwards.
        if (renameat2(AT_FDCWD, staged, AT_FDCWD, target, RENAME_EXCHANGE) != 0) return LStagedCommit::Failed;
        SyncFolderOf(target);
        LDeleteFolderTreeForce(staged);
        return LStagedCommit::Done;
    }
    if (errno != EXDEV || link || !LCopyFileReplacing(staged, target)) return LStagedCommit::Failed;
    unlink(staged);
    return LStagedCommit::Done;
}
