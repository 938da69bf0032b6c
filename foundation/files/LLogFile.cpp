/*
 * Write formats an entry outside the lock, then under mutex_ opens the log if needed, rotates it
 * when the entry would not fit, and appends. Open keeps two descriptors: the folder's, through
 * which the file is opened and renamed, and the file's. size_ follows the current file, while
 * entries_ and bytes_ count what this object wrote.
 */
#include "foundation/files/LLogFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LThreadTags.h"

namespace {

constexpr const char* kLogName = "Tessary.log";
constexpr const char* kPreviousLogName = "Tessary.log.1";

}  // namespace

LLogFile::LLogFile(std::string folder, std::uint64_t limitBytes) : folder_(std::move(folder)), limit_(limitBytes) {}

LLogFile::~LLogFile() { Close(); }

LLogFile& LLogFile::Shared() {
    static LLogFile log([] {
        LShortString folder;
        GetLogFolder(folder);
        return std::string(folder.c_str());
    }());
    return log;
}

void LLogFile::Close() {
    if (fd_ >= 0) close(fd_);
    if (folderFd_ >= 0) close(folderFd_);
    fd_ = folderFd_ = -1;
}

bool LLogFile::Open() {
    if (fd_ >= 0) return true;
    if (folder_.empty()) return false;
    if (folderFd_ < 0) {
        if (!LFolderExists(folder_.c_str())) LCreateFolderRecursive(folder_.c_str(), 0700);
        folderFd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd_ < 0) return false;
    }
    // O_NONBLOCK keeps the open from hanging on a FIFO at this name; the S_ISREG test below
    // refuses whatever else is not a regular file.
    fd_ = openat(folderFd_, kLogName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Dropping the folder descriptor too makes the next Write start afresh from the folder
        // path.
        Close();
        return false;
    }
    // Text left by earlier runs counts towards the limit.
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool LLogFile::Write(const char* text) {
    std::string line(20, '\0');
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    line.resize(std::strftime(line.data(), line.size() + 1, "%Y-%m-%d %H:%M:%S", &local));
    line += ' ';
    // Entries of a tagged thread (the main thread, a worker task) say whose they are.
    if (char tag[5]; LGetThreadTag(tag)) {
        line += tag;
        line += ' ';
    }
    for (const char* c = text ? text : ""; *c; ++c) line += (*c == '\n' || *c == '\r') ? ' ' : *c;
    line += '\n';

    std::lock_guard<std::recursive_mutex> hold(mutex_);
    if (!Open()) return false;
    // With limit 100 and size 90, a 20-byte line rotates. An empty file never does, so an entry
    // longer than the limit is still written.
    if (size_ > 0 && size_ + line.size() > limit_) {
        // The full file steps aside as the previous log; a new one starts.
        close(fd_);
        // Without this reset Open would return early and no new file would be made.
        fd_ = -1;
        renameat(folderFd_, kLogName, folderFd_, kPreviousLogName);
        if (!Open()) return false;
    }
    if (!LWriteAll(fd_, line.data(), line.size())) return false;
    size_ += line.size();
    bytes_ += line.size();
    ++entries_;
    return true;
}
