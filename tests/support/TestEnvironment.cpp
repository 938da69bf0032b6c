/*
 * Gives a test process one throwaway home folder, points the environment into it and offers
 * helpers for files, variables and child processes. The home is made the first time its path is
 * asked for and removed when the process exits normally. SetUpTestHome has to run before a
 * ScopedTempDir without a parent is made, because it creates the tmp folder which that one is
 * placed in. Most file helpers report a failure through their result, or ignore it, while a
 * temporary folder that cannot be made throws.
 */
#include "tests/support/TestEnvironment.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "foundation/threads/LPollWait.h"
#include "foundation/time/LDateTime.h"

namespace tessary::test {

namespace {

std::string MakeHome() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessary-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the test home folder");
    chmod(pattern.c_str(), 0700);
    return pattern;
}

// The result of remove is ignored and 0 returned because any other value would stop the walk and
// leave the rest of the tree behind.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    return 0;
}

void RemoveTree(const std::string& path) {
    // FTW_PHYS: never follow a link out of the folder; FTW_DEPTH: children first.
    nftw(path.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
}

struct Home {
    std::string path = MakeHome();
    ~Home() {
        // Setting the variable to any value, even an empty one, keeps the folder for inspection.
        if (!std::getenv("TESSARY_KEEP_TEST_HOME")) RemoveTree(path);
    }
};

// The static is destroyed by a normal exit but not by _exit, so a forked child that ends with
// _exit leaves its parent's home in place.
Home& TheHome() {
    static Home home;
    return home;
}

}  // namespace

const std::string& TestHome() { return TheHome().path; }

void SetUpTestHome() {
    // Must come before the loop: the home is placed by the TMPDIR of the caller, which the loop
    // then points into the home itself.
    const std::string& home = TestHome();
    const char* folders[][2] = {{"XDG_CONFIG_HOME", "/config"},
                                {"XDG_CACHE_HOME", "/cache"},
                                {"XDG_DATA_HOME", "/data"},
                                {"XDG_STATE_HOME", "/state"},
                                {"XDG_RUNTIME_DIR", "/runtime"},
                                {"TMPDIR", "/tmp"}};
    setenv("HOME", home.c_str(), 1);
    for (auto& f : folders) {
        std::string p = home + f[1];
        mkdir(p.c_str(), 0700);
        setenv(f[0], p.c_str(), 1);
    }
}

ScopedTempDir::ScopedTempDir() {
    std::string pattern = TestHome() + "/tmp/dir-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

// The parent must already exist, since mkdtemp creates only the last part of the path.
ScopedTempDir::ScopedTempDir(const std::string& parentFolder) {
    std::string pattern = parentFolder + "/tessary-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() { RemoveTree(path_); }

// Compares device numbers to find a folder that a rename from the home cannot reach. The result is
// empty when there is none, for example when the home itself lies in /dev/shm, so callers must
// check it before use.
std::string OtherFileSystemFolder() {
    struct stat home, shm;
    if (stat(TestHome().c_str(), &home) != 0 || stat("/dev/shm", &shm) != 0 || home.st_dev == shm.st_dev ||
        access("/dev/shm", W_OK) != 0)
        return std::string();
    return "/dev/shm";
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    return LDateTime().Set(year, month, day, hour, minute, second);
}

// Sets the access time as well, and changes a symbolic link itself, not its target.
void SetModificationTime(const std::string& path, std::time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

ScopedEnv& ScopedEnv::Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // flag tells a variable that was unset from one that was empty.
    saved_.push_back({name, old ? old : "", old != nullptr});
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
    return *this;
}

void ScopedEnv::Restore() {
    // Newest first: if PATH went from A to B to C, the list holds A, then B, and only undoing B
    // before A ends at A.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->had)
            setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            unsetenv(it->name.c_str());
    }
    saved_.clear();
}

// lstat makes a link whose target is gone count as existing.
bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

mode_t ModeOf(const std::string& path) {
    struct stat st;
    // 0 stands for a missing path as well as for a mode with no bits set.
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Maps each path to "d" for a folder, "l:" plus the target for a link, or "f:" plus the bytes for
// a file. A folder sub holding c.txt gives "sub" and "sub/c.txt".
std::map<std::string, std::string> TreeContents(const std::string& folder, const std::string& prefix) {
    std::map<std::string, std::string> tree;
    for (const std::string& name : FolderEntries(folder)) {
        const std::string path = folder + "/" + name;
        const std::string shown = prefix + name;
        char target[4096];
        // Tried first because readlink fails on anything but a link, so links are never followed.
        // It adds no closing null, hence the use of length below.
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        // Built by appending: GCC 12's restrict warning misreads "x" + string.
        if (length >= 0) {
            std::string value("l:");
            value.append(target, static_cast<std::size_t>(length));
            tree[shown] = std::move(value);
        } else if (IsFolder(path)) {
            tree[shown] = std::string("d");
            for (const auto& [inner, kind] : TreeContents(path, shown + "/")) tree[inner] = kind;
        } else {
            std::string value("f:");
            value.append(ReadFile(path));
            tree[shown] = std::move(value);
        }
    }
    return tree;
}

std::set<std::string> TreeBelow(const std::string& folder) {
    std::set<std::string> paths;
    for (const auto& entry : TreeContents(folder)) paths.insert(entry.first);
    return paths;
}

void MakeFolders(const std::string& path) {
    for (std::string::size_type i = 1; i <= path.size(); ++i) {
        // For "/a/b" this makes "/a", then "/a/b". Errors are ignored, as the upper folders
        // usually exist already.
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
    }
}

bool ProcessEndsWithin(int pid, int timeoutMs) {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    // ESRCH means the process is already gone, which counts as ended; any other error gives false.
    if (fd < 0) return errno == ESRCH;
    // A process's descriptor becomes readable once it has exited.
    bool ended = LWaitForStopFd(fd, timeoutMs);
    close(fd);
    return ended;
}

// A child that has ended but was not waited for is collected by this call and still gives false,
// so a second call can give true.
bool NoChildLeft() {
    errno = 0;
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tessary::test
