/*
 * Builds a tree below a fresh root in which sources lie as hard links, copies or new symbolic
 * links. Create must succeed first, since staging fails while the root is empty. StageTree walks a
 * source folder and hands its entries to StageFolder and StageFile, which make missing parents on
 * the way. StageFolder also notes each staged folder with its source, and SetFolderTimes works
 * through that list last, because placing entries changes folder times.
 */
#include "formats/sevenzip/L7ZipStagedSources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LFolders.h"
#include "foundation/threads/LWaitable.h"

namespace {

// Without AT_SYMLINK_NOFOLLOW the times would land on what a staged link points to, which may be
// the user's own file.
bool SetTimesFrom(const std::string& path, const struct stat& source) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// A link is placed as a new link with the same target and time.
bool CopyLink(const char* source, const std::string& staged, const struct stat& st) {
    // readlink adds no terminator and cuts long targets silently, so the buffer has one byte to
    // spare and a full buffer counts as failure. A size of 10 gives 11 bytes: 10 read leaves room
    // for the zero, 11 means the link has changed since it was measured.
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t length = readlink(source, target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    target[static_cast<std::size_t>(length)] = 0;
    if (symlink(target.data(), staged.c_str()) != 0) return false;
    SetTimesFrom(staged, st);
    return true;
}

}  // namespace

L7ZipStagedSources::~L7ZipStagedSources() {
    if (!root_.empty()) LDeleteFolderTreeForce(root_.c_str());
}

bool L7ZipStagedSources::Create(const char* parentFolder) {
    // A second Create is refused because the destructor deletes only the folder that root_ names.
    if (!root_.empty() || parentFolder == nullptr || *parentFolder == 0) return false;
    std::string pattern = parentFolder;
    pattern += "/stage-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    root_ = pattern;
    return true;
}

std::string L7ZipStagedSources::PathOf(const std::string& name) const {
    return root_.empty() ? std::string() : root_ + "/" + name;
}

bool L7ZipStagedSources::Holds(const std::string& name) const {
    struct stat st;
    return !root_.empty() && lstat(PathOf(name).c_str(), &st) == 0;
}

bool L7ZipStagedSources::MakeParents(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash < root_.size()) return true;
    const std::string folder = path.substr(0, slash);
    struct stat st;
    // lstat makes a link in a folder's place fail here, so nothing is staged through it to
    // somewhere outside the root.
    if (lstat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // For a/b/f below the root with neither folder there, the calls go up until the root is found,
    // then make a and after it b.
    return MakeParents(folder) && mkdir(folder.c_str(), 0700) == 0;
}

LTaskResult L7ZipStagedSources::StageFile(const char* source, const std::string& name, LWaitable* progress) {
    struct stat st;
    if (root_.empty() || source == nullptr || lstat(source, &st) != 0) return LTaskResult::Failed;
    const std::string staged = PathOf(name);
    if (!MakeParents(staged)) return LTaskResult::Failed;
    if (S_ISLNK(st.st_mode)) return CopyLink(source, staged, st) ? LTaskResult::Done : LTaskResult::Failed;
    if (!S_ISREG(st.st_mode)) return LTaskResult::Failed;
    // A hard link shares mode and times with the source, so nothing may be set on it: that would
    // change the user's file. When linking fails, as it does across file systems, the file is
    // copied.
    if (link(source, staged.c_str()) == 0) return LTaskResult::Done;
    const LTaskResult copied = LCopyFileWithProgress(progress, source, staged.c_str());
    if (copied == LTaskResult::Done && chmod(staged.c_str(), st.st_mode & 07777) != 0) return LTaskResult::Failed;
    return copied;
}

bool L7ZipStagedSources::StageFolder(const char* source, const std::string& name) {
    struct stat st;
    if (root_.empty() || source == nullptr || stat(source, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const std::string staged = PathOf(name);
    if (!MakeParents(staged)) return false;
    // The folder stays writable while it is filled; it takes its source's
    // mode with its time at the end.
    if (mkdir(staged.c_str(), 0700) != 0 && errno != EEXIST) return false;
    folders_.emplace_back(staged, source);
    return true;
}

LTaskResult L7ZipStagedSources::StageTree(const char* source, const std::string& name, LWaitable* progress,
                                          const struct stat* exclude) {
    if (!StageFolder(source, name)) return LTaskResult::Failed;
    LFolderWalkPolicy policy;
    policy.exclude = exclude;
    policy.progress = progress;
    LFolderWalker walker(policy);
    LTaskResult failure = LTaskResult::Done;
    walker.onEntry = [&](const LFolderWalkEntry& entry) {
        const std::string staged = name + "/" + entry.relative;
        if (entry.isFolder) {
            if (StageFolder(entry.path.c_str(), staged)) return LFolderWalkStep::Continue;
        } else if (!entry.isLink && !S_ISREG(entry.status.st_mode)) {
            return LFolderWalkStep::Continue;  // neither file, folder nor link
        } else {
            failure = StageFile(entry.path.c_str(), staged, progress);
            if (failure == LTaskResult::Done) return LFolderWalkStep::Continue;
        }
        // A failed StageFolder leaves no reason behind, so it becomes Failed here; a Cancelled
        // from StageFile is kept.
        if (failure == LTaskResult::Done) failure = LTaskResult::Failed;
        return LFolderWalkStep::Stop;
    };
    const LTaskResult walked = walker.Walk(source);
    if (walked == LTaskResult::Done) return LTaskResult::Done;
    return failure != LTaskResult::Done ? failure : walked;
}

void L7ZipStagedSources::SetFolderTimes() {
    // Deepest first: setting a folder's time does not touch its parent's.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
        struct stat st;
        // A source folder that is gone by now leaves its staged folder as it is, and the others
        // still get theirs.
        if (stat(it->second.c_str(), &st) != 0) continue;
        chmod(it->first.c_str(), st.st_mode & 07777);
        SetTimesFrom(it->first, st);
    }
}
