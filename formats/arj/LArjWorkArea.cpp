#include "formats/arj/LArjWorkArea.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LReplacementFile.h"

namespace {

bool MakePrivateFolder(const char* parent, std::string& path) {
    if (parent == nullptr || *parent == 0) return false;
    std::string pattern = parent;
    if (pattern.back() != '/') pattern += '/';
    pattern += "0XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    path = pattern;
    return true;
}

// Copies the file's bytes into the descriptor.
bool CopyInto(const std::string& source, int destination) {
    const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char buffer[1 << 16];
    bool ok = true;
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = LWriteAll(destination, buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return ok;
}

}  // namespace

LArjWorkArea::~LArjWorkArea() {
    if (!folder_.empty()) LDeleteFolderTreeForce(folder_.c_str());
}

bool LArjWorkArea::Begin(const char* archivePath, const char* parentFolder, bool copyArchive,
                         std::string& errorText) {
    archive_ = archivePath != nullptr ? archivePath : "";
    if (archive_.empty() || !MakePrivateFolder(parentFolder, folder_)) {
        errorText = "The archive cannot be changed: no private folder could be made for the work.";
        return false;
    }
    copy_ = folder_ + "/archive.arj";
    existed_ = lstat(archive_.c_str(), &before_) == 0;
    if (existed_ && !S_ISREG(before_.st_mode)) {
        errorText = "The archive cannot be changed: it is not a regular file.";
        return false;
    }
    if (copyArchive && existed_ && !LCopyFileReplacing(archive_.c_str(), copy_.c_str())) {
        errorText = "The archive cannot be changed: it could not be copied for the work.";
        return false;
    }
    return true;
}

std::string LArjWorkArea::MakeFolder(const char* name) {
    std::string path = folder_ + "/" + (name != nullptr ? name : "");
    return !folder_.empty() && mkdir(path.c_str(), 0700) == 0 ? path : std::string();
}

bool LArjWorkArea::ArchiveUnchanged() const {
    struct stat now {};
    if (lstat(archive_.c_str(), &now) != 0) return !existed_;
    return existed_ && now.st_dev == before_.st_dev && now.st_ino == before_.st_ino &&
           now.st_size == before_.st_size && now.st_mtim.tv_sec == before_.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == before_.st_mtim.tv_nsec;
}

bool LArjWorkArea::Commit(std::string& errorText) {
    if (!ArchiveUnchanged()) {
        errorText = "The archive was changed by another program meanwhile: this change was not saved.";
        return false;
    }
    LReplacementFile replacement;
    if (!replacement.Create(archive_.c_str()) || !CopyInto(copy_, replacement.Descriptor()) ||
        !ArchiveUnchanged() || !replacement.Commit()) {
        errorText = "The changed archive could not be saved: the archive was left as it was.";
        return false;
    }
    return true;
}

LArjScratchFolder::~LArjScratchFolder() {
    if (!path_.empty()) LDeleteFolderTreeForce(path_.c_str());
}

bool LArjScratchFolder::Make(const char* parentFolder) { return MakePrivateFolder(parentFolder, path_); }
