#include "foundation/files/LStagedTreeMove.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/LDeepFolderCursor.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LRenameNoReplace.h"

namespace {

// Folders are merged at most this deep (two descriptors are open per level);
// deeper conflicts fail for their entries. Trees whose place is free move
// whole, at any depth.
constexpr int kMaxMergeDepth = 128;
// The decider is asked about a stop once per this many entries.
constexpr unsigned kStopPollInterval = 64;

// The names in a folder, sorted so that questions come in a stable order,
// with what the folder says each is (DT_UNKNOWN where it cannot tell) when
// types is given.
bool ReadNames(int folder, std::vector<std::string>& names, std::vector<unsigned char>* types = nullptr) {
    const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return false;
    }
    std::vector<std::pair<std::string, unsigned char>> found;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        found.emplace_back(entry->d_name, entry->d_type);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    names.reserve(names.size() + found.size());
    if (types != nullptr) types->reserve(types->size() + found.size());
    for (auto& [name, type] : found) {
        names.push_back(std::move(name));
        if (types != nullptr) types->push_back(type);
    }
    return true;
}

bool IsMovableKind(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode) || S_ISLNK(mode); }

class TreeMove {
public:
    TreeMove(LExtractDestination& destination, const char* stagingFolder, LStagedTreeDecider& decider)
        : destination_(destination), stagingFolder_(stagingFolder), decider_(decider) {}

    // Moves what lies below the staged base folder instead of the whole tree.
    int RunBelow(const std::string& base) {
        int folder = open(stagingFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) return errno;
        if (const int error = NoteStagingFolder(folder)) {
            close(folder);
            return error;
        }
        std::size_t start = 0;
        while (start < base.size()) {
            std::size_t end = base.find('/', start);
            if (end == std::string::npos) end = base.size();
            const std::string part = base.substr(start, end - start);
            const int child = openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int error = errno;
            close(folder);
            if (child < 0) {
                if (error == ENOENT) return 0;  // nothing was staged below the base
                Fail(base.substr(0, end), error);
                return 0;
            }
            folder = child;
            start = end + 1;
        }
        stagingFolder_ += '/';
        stagingFolder_ += base;
        return Run(folder);
    }

    int Run() {
        const int staging = open(stagingFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (staging < 0) return errno;
        if (const int error = NoteStagingFolder(staging)) {
            close(staging);
            return error;
        }
        return Run(staging);
    }

private:
    // The staging folder sits in the destination: its own entry there is never
    // a place for a staged entry.
    int NoteStagingFolder(int staging) {
        struct stat info {};
        if (fstat(staging, &info) != 0) return errno;
        stagingDevice_ = info.st_dev;
        stagingInode_ = info.st_ino;
        return 0;
    }

    // Moves the staged folder's entries (the descriptor is closed here).
    int Run(int staging) {
        DropLinksLeadingOut(staging);
        std::string relative;
        const int error = Merge(staging, destination_.Descriptor(), relative, 0);
        close(staging);
        if (stopped_) return ECANCELED;
        return error;
    }

    // Takes out, before anything moves, every staged link that would lead out
    // of the destination at its place there (LLinkTargetStaysBelow): each is
    // reported, and the trees that move whole then hold none.
    void DropLinksLeadingOut(int staging) {
        // A descriptor of its own: a duplicate would share the reading
        // position of the folder that the move reads afterwards.
        const int own = openat(staging, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (own < 0) return;
        LDeepFolderCursor cursor(own);
        struct Level {
            std::vector<std::string> folders;
            std::size_t next = 0;
        };
        std::vector<Level> levels(1);
        auto scan = [&](Level& level) {
            std::vector<std::string> names;
            std::vector<unsigned char> types;
            if (!ReadNames(cursor.Descriptor(), names, &types)) return;
            const std::string prefix = cursor.Depth() == 0 ? std::string() : cursor.RelativePath() + "/";
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::string& name = names[i];
                // The folder's own word on each entry's kind spares a call
                // per file; a file system that does not say is asked.
                unsigned char type = types[i];
                if (type == DT_UNKNOWN) {
                    struct stat info {};
                    if (fstatat(cursor.Descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
                    type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
                }
                if (type == DT_DIR) {
                    level.folders.push_back(name);
                } else if (type == DT_LNK &&
                           !LStagedLinkStaysBelow(cursor.Descriptor(), name.c_str(), (prefix + name).c_str())) {
                    unlinkat(cursor.Descriptor(), name.c_str(), 0);
                    Fail(prefix + name, kLExtractLinkLeadsOut);
                }
            }
        };
        scan(levels.back());
        while (cursor.IsOpen()) {
            Level& level = levels.back();
            if (level.next < level.folders.size()) {
                if (cursor.Enter(level.folders[level.next++])) {
                    levels.emplace_back();
                    scan(levels.back());
                }
                continue;
            }
            if (cursor.Depth() == 0 || !cursor.Leave()) break;
            levels.pop_back();
        }
    }

    // Moves the entries of the staged folder into the destination folder;
    // relative is the folder's name below both ("" or ending in '/').
    int Merge(int staged, int target, std::string& relative, int depth) {
        std::vector<std::string> names;
        if (!ReadNames(staged, names)) return errno != 0 ? errno : EIO;
        const std::size_t base = relative.size();
        for (const std::string& name : names) {
            if (ShouldStop()) return 0;
            relative.resize(base);
            relative += name;
            MoveEntry(staged, target, name.c_str(), relative, depth);
            if (stopped_) return 0;
        }
        relative.resize(base);
        return 0;
    }

    void MoveEntry(int staged, int target, const char* name, std::string& relative, int depth) {
        struct stat stagedInfo {};
        if (fstatat(staged, name, &stagedInfo, AT_SYMLINK_NOFOLLOW) != 0) return Fail(relative, errno);
        if (!IsMovableKind(stagedInfo.st_mode)) return Fail(relative, EPERM);
        if (S_ISLNK(stagedInfo.st_mode) && !LStagedLinkStaysBelow(staged, name, relative.c_str()))
            return Fail(relative, kLExtractLinkLeadsOut);

        struct stat existing {};
        if (fstatat(target, name, &existing, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return Fail(relative, errno);
            const int error = LRenameAtNoReplace(staged, name, target, name);
            if (error == EXDEV) return CopyAcross(staged, target, name, relative, stagedInfo, depth);
            if (error != 0) Fail(relative, error);
            return;
        }
        if (depth == 0 && existing.st_dev == stagingDevice_ && existing.st_ino == stagingInode_) {
            return Fail(relative, EEXIST);  // an entry named like the staging folder itself
        }
        const bool stagedFolder = S_ISDIR(stagedInfo.st_mode);
        const bool existingFolder = S_ISDIR(existing.st_mode);
        if (stagedFolder && existingFolder) return Descend(staged, target, name, relative, depth);
        if (stagedFolder) return Fail(relative, ENOTDIR);
        if (existingFolder) return Fail(relative, EISDIR);

        switch (decider_.OnConflict(relative.c_str(), stagedInfo, existing)) {
            case LStagedTreeDecider::Choice::Stop: stopped_ = true; return;
            case LStagedTreeDecider::Choice::Keep: return;
            case LStagedTreeDecider::Choice::Replace: break;
        }
        if (renameat(staged, name, target, name) == 0) return;
        int error = errno;
        if (error == EXDEV) error = destination_.MoveIn(stagingFolder_.c_str(), relative.c_str(), relative.c_str(), true);
        if (error != 0) Fail(relative, error);
    }

    // The place lies on another file system: a folder is made there and
    // filled, a file or link copied.
    void CopyAcross(int staged, int target, const char* name, std::string& relative, const struct stat& info,
                    int depth) {
        if (!S_ISDIR(info.st_mode)) {
            const int error = destination_.MoveIn(stagingFolder_.c_str(), relative.c_str(), relative.c_str(), false);
            if (error != 0) Fail(relative, error);
            return;
        }
        if (mkdirat(target, name, 0777) != 0 && errno != EEXIST) return Fail(relative, errno);
        Descend(staged, target, name, relative, depth);
    }

    void Descend(int staged, int target, const char* name, std::string& relative, int depth) {
        if (depth + 1 >= kMaxMergeDepth) return Fail(relative, ENAMETOOLONG);
        const int stagedChild = openat(staged, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (stagedChild < 0) return Fail(relative, errno);
        // O_NOFOLLOW with O_DIRECTORY: a link put in the folder's place since
        // it was examined is refused, not followed.
        const int targetChild = openat(target, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (targetChild < 0) {
            const int error = errno == ENOTDIR ? ELOOP : errno;
            close(stagedChild);
            return Fail(relative, error);
        }
        relative += '/';
        const int error = Merge(stagedChild, targetChild, relative, depth + 1);
        relative.pop_back();
        close(targetChild);
        close(stagedChild);
        if (error != 0) Fail(relative, error);
    }

    bool ShouldStop() {
        if (stopped_) return true;
        if (visited_++ % kStopPollInterval == 0 && decider_.ShouldStop()) stopped_ = true;
        return stopped_;
    }

    void Fail(const std::string& relative, int error) { decider_.OnFailure(relative.c_str(), error); }

    LExtractDestination& destination_;
    std::string stagingFolder_;
    LStagedTreeDecider& decider_;
    dev_t stagingDevice_ = 0;
    ino_t stagingInode_ = 0;
    unsigned visited_ = 0;
    bool stopped_ = false;
};

}  // namespace

int LMoveStagedTree(LExtractDestination& destination, const char* stagingFolder, LStagedTreeDecider& decider,
                    const char* stagedBase) {
    if (destination.Descriptor() < 0) return EBADF;
    if (stagingFolder == nullptr || *stagingFolder == 0) return ENOENT;
    TreeMove move(destination, stagingFolder, decider);
    if (stagedBase != nullptr && *stagedBase != 0) {
        if (!LIsNormalizedEntryName(stagedBase)) return EINVAL;
        return move.RunBelow(stagedBase);
    }
    return move.Run();
}
