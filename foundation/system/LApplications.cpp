/*
 * Finds installed applications and their processes, signals when one starts, and shows files in
 * the file manager. A name is looked up in the desktop entries of each applications folder and
 * then on PATH; a process is matched by comparing its /proc "exe" link with the application's
 * path. The launch watcher does the same matching on its own thread, polling until a new process
 * turns up or the destructor writes to its pipe. Revealing first picks an item, then gives it to
 * the installed revealer or, without one, to xdg-open.
 */
#include "foundation/system/LApplications.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/files/LProcFiles.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/process/LShellCommandJob.h"
#include "foundation/process/LToolPath.h"
#include "foundation/system/LDesktopEntry.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LSignalObject.h"

namespace {

// How often the launch watcher looks at the process list.
constexpr int kLaunchPollMs = 100;

// A path that does not fit is refused, not cut, since a cut path could name another file. With
// size 16 the longest path accepted has 15 bytes. A size of 0 leaves out untouched.
bool Answer(char* out, std::size_t size, const std::string& path) {
    if (size == 0) return false;
    if (path.empty() || path.size() >= size) {
        out[0] = 0;
        return false;
    }
    path.copy(out, path.size());
    out[path.size()] = 0;
    return true;
}

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// The applications folders: the user's first, then the system's.
std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    LShortString user;
    GetDataFolder(user);
    if (!user.IsEmpty()) folders.push_back(std::string(user.text) + "/applications");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::string::size_type start = 0;
    // The "<=" lets an empty last piece through; after the last piece start is list.size() + 1,
    // which ends the loop. "/a/::/b" adds "/a/applications" and "/b/applications", the empty piece
    // failing the test for an absolute path.
    while (start <= list.size()) {
        std::string::size_type end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (IsAbsolute(folder.c_str())) folders.push_back(folder + "/applications");
        start = end + 1;
    }
    return folders;
}

bool IsRunnableFile(const std::string& path) {
    struct stat info;
    // The check for a regular file is needed because access also grants X_OK on folders that may
    // be entered. stat follows links, so a link to a program counts.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program name as the desktop starts it: a path with "/" must be absolute,
// a plain name is searched on PATH.
std::string ResolveProgram(const std::string& program) {
    if (program.empty()) return std::string();
    if (program.find('/') != std::string::npos) {
        return program[0] == '/' && IsRunnableFile(program) ? program : std::string();
    }
    LShortString found;
    return ResolveToolPath(found, program.c_str()) ? std::string(found.text) : std::string();
}

// readdir gives no fixed order; sorting makes "the first match" the same on every run. The order
// is by byte, so "B" comes before "a". A folder that cannot be opened gives an empty list.
std::vector<std::string> SortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool EndsWith(const std::string& text, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The program of a desktop entry in the folder named `name`, or "".
std::string FindInDesktopEntries(const std::string& folder, const std::string& name) {
    for (const std::string& file : SortedEntries(folder)) {
        if (!EndsWith(file, ".desktop")) continue;
        LDesktopEntry entry;
        if (!entry.Load((folder + "/" + file).c_str())) continue;
        const char* type = entry.Get("Type");
        const char* entryName = entry.Get("Name");
        const char* hidden = entry.Get("Hidden");
        const char* exec = entry.Get("Exec");
        if (!type || std::strcmp(type, "Application") != 0 || !entryName || name != entryName || !exec) continue;
        if (hidden && std::strcmp(hidden, "true") == 0) continue;
        std::vector<std::string> arguments;
        if (!LDesktopEntry::SplitExec(exec, &arguments) || arguments.empty()) continue;
        std::string program = ResolveProgram(arguments[0]);
        // An entry whose program is missing or may not be run is passed over, so a later entry of
        // the same name can still answer. Only the first word of Exec is used.
        if (!program.empty()) return program;
    }
    return std::string();
}

// A common prefix is not enough: "/opt/app" takes "/opt/app/bin/x" but not "/opt/app2", where the
// next character is '2'. When applicationPath ends in '/', the prefix has already matched the
// separator.
bool BelongsTo(const std::string& executable, const char* applicationPath) {
    std::size_t n = std::strlen(applicationPath);
    if (n == 0 || executable.compare(0, n, applicationPath) != 0) return false;
    return executable.size() == n || executable[n] == '/' || applicationPath[n - 1] == '/';
}

bool ProcessBelongsTo(const char* root, pid_t pid, const char* applicationPath) {
    std::string executable;
    std::string link = std::to_string(pid) + "/exe";
    // A link that cannot be read, as when the process has just ended, counts as not belonging.
    return LReadProcLink(root, link.c_str(), &executable) && BelongsTo(executable, applicationPath);
}

// The reveal without a desktop layer: the folder (a folder item itself, else
// the item's folder) opened by the desktop's opener, left to run on its own.
bool OpenFolderOfItem(const std::string& item) {
    std::string folder = item;
    struct stat info;
    // An item that does not exist also takes this branch and opens the folder it would lie in. For
    // "/a" the slash is at 0, and the folder is "/" instead of an empty string.
    if (stat(item.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::string::size_type slash = item.find_last_of('/');
        if (slash == std::string::npos) return false;
        folder = slash == 0 ? "/" : item.substr(0, slash);
    }
    return RunShellCommandDetached(nullptr, LToolCommand{"xdg-open", folder}, 0, nullptr) == LTaskResult::Done;
}

// Guards g_revealer, which one thread may replace while another is about to use it.
std::mutex g_revealerLock;
std::function<bool(const char*)> g_revealer;

}  // namespace

bool LFindInstalledApplication(char* out, std::size_t size, const char* name) {
    if (size > 0) out[0] = 0;
    if (!name || !*name) return false;
    std::string base = name;
    if (EndsWith(base, ".app")) base.resize(base.size() - 4);
    if (base.empty()) return false;
    for (const std::string& folder : ApplicationFolders()) {
        std::string program = FindInDesktopEntries(folder, base);
        // The first folder with a match settles the answer, even when the path does not fit in
        // out.
        if (!program.empty()) return Answer(out, size, program);
    }
    // ResolveProgram would take a name with '/' as a path to check, not as a name to look for on
    // PATH.
    if (base.find('/') != std::string::npos) return false;
    return Answer(out, size, ResolveProgram(base));
}

bool LFindRunningProcessByBundlePath(LProcessFinder* finder, pid_t* pid, const char* applicationPath,
                                     const char* root) {
    *pid = 0;
    if (!applicationPath || !*applicationPath) return false;
    // A finder that answers false may still have written to *pid, so it is cleared again before
    // the scan.
    if (finder && finder->FindProcess(pid, applicationPath)) return true;
    *pid = 0;
    for (pid_t candidate : LListProcessIds(root)) {
        if (ProcessBelongsTo(root, candidate, applicationPath)) {
            *pid = candidate;
            return true;
        }
    }
    return false;
}

LWaitApplicationToLaunch::LWaitApplicationToLaunch(const char* applicationPath, const LSignalObject& signal,
                                                   const char* root) {
    // Without a path or a pipe no thread is started: the object never signals, and the -1 entries
    // tell the destructor there is nothing to stop or close.
    if (!applicationPath || !*applicationPath || pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        stopPipe_[0] = stopPipe_[1] = -1;
        return;
    }
    std::string path = applicationPath;
    std::string rootFolder = root ? root : "";
    std::set<pid_t> before;
    // Taken before the constructor returns, so a process the caller starts right afterwards is not
    // mistaken for an old one.
    for (pid_t pid : LListProcessIds(rootFolder.c_str())) {
        if (ProcessBelongsTo(rootFolder.c_str(), pid, path.c_str())) before.insert(pid);
    }
    int stopFd = stopPipe_[0];
    // The strings and the set are copied because the thread outlives the constructor's arguments.
    // Only the signal is held by reference, to the caller's own object.
    watcher_ = std::thread([path, rootFolder, before, stopFd, &signal] {
        // The wait is both the pause between two scans and the check for the stop byte.
        while (!LWaitForStopFd(stopFd, kLaunchPollMs)) {
            for (pid_t pid : LListProcessIds(rootFolder.c_str())) {
                if (!before.count(pid) && ProcessBelongsTo(rootFolder.c_str(), pid, path.c_str())) {
                    signal.Signal();
                    return;
                }
            }
        }
    });
}

LWaitApplicationToLaunch::~LWaitApplicationToLaunch() {
    if (stopPipe_[1] >= 0) {
        const char one = 1;
        // Tried again when a signal interrupts it; without the stop byte the join below would last
        // until the application happened to start.
        while (write(stopPipe_[1], &one, 1) < 0 && errno == EINTR) {
        }
    }
    // Comes before the closing because the watcher may still be waiting on the read end. It is
    // needed after a signalled launch too: a finished thread stays joinable, and destroying a
    // joinable std::thread ends the program.
    if (watcher_.joinable()) watcher_.join();
    for (int fd : stopPipe_) {
        if (fd >= 0) close(fd);
    }
}

bool LIsAccessibilityAllowed() { return true; }

std::string LRevealItemForPath(const char* path) {
    if (!path || !*path) return std::string();
    std::string item = path;
    struct stat info;
    // lstat does not follow links, so a link to a folder is itself the item and is not looked
    // into.
    if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return item;
    std::string folder = item;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    for (const std::string& name : SortedEntries(folder)) {
        std::string child = folder + "/" + name;
        struct stat childInfo;
        // Hidden files qualify as well, since SortedEntries drops only "." and "..". A folder with
        // nothing but folders and links falls through and is shown itself.
        if (lstat(child.c_str(), &childInfo) == 0 && !S_ISDIR(childInfo.st_mode) && !S_ISLNK(childInfo.st_mode)) {
            return child;
        }
    }
    return item;
}

bool LRevealInFinder(const char* path) {
    std::string item = LRevealItemForPath(path);
    if (item.empty()) return false;
    std::function<bool(const char*)> revealer;
    {
        // The revealer is copied under the lock and called after it is released, so it may itself
        // call LSetFileRevealer without a deadlock, and replacing it meanwhile does not destroy
        // the copy in use.
        std::lock_guard<std::mutex> guard(g_revealerLock);
        revealer = g_revealer;
    }
    return revealer ? revealer(item.c_str()) : OpenFolderOfItem(item);
}

void LSetFileRevealer(std::function<bool(const char* item)> revealer) {
    std::lock_guard<std::mutex> guard(g_revealerLock);
    g_revealer = std::move(revealer);
}
