/*
 * Keeps one temporary list file: Create opens it, Add writes quoted names, Close ends writing but
 * leaves the file on disk, and Remove deletes it.
 */
#include "formats/sevenzip/L7ZipListFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"

L7ZipListFile::~L7ZipListFile() { Remove(); }

bool L7ZipListFile::Create(const std::string& folder) {
    Remove();
    failed_ = false;
    LShortString base;
    if (folder.empty()) {
        if (!GetCachesFolder(base)) return false;
    } else if (!base.Set(std::string_view(folder))) {
        return false;
    }
    LShortString pattern;
    if (!PathJoin(pattern, base.c_str(), "tessary7zfilelist-XXXXXX.txt")) return false;
    std::string name = pattern.c_str();
    // The 4 is the length of ".txt": mkostemps replaces the six X's before it, in name itself.
    int fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = name;
    return true;
}

bool L7ZipListFile::Add(std::string_view name) {
    // The length 3 keeps the zero byte in the set; a plain literal would end there.
    if (fd_ < 0 || name.empty() || name.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) {
        return false;
    }
    std::string line;
    line.reserve(name.size() + 3);
    line += '"';
    line.append(name);
    line += "\"\n";
    // A failure sticks: later Adds and Close answer false until Create resets it.
    if (!LWriteAll(fd_, line.data(), line.size())) failed_ = true;
    return !failed_;
}

bool L7ZipListFile::Close() {
    if (fd_ >= 0) {
        if (close(fd_) != 0) failed_ = true;
        fd_ = -1;
    }
    return !path_.empty() && !failed_;
}

void L7ZipListFile::Remove() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!path_.empty()) unlink(path_.c_str());
    // The cleared path keeps a second Remove from unlinking again.
    path_.clear();
}
