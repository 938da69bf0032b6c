/*
 * Loads and saves the process-wide usage table as one binary file guarded by flock: a shared lock
 * for reading, an exclusive one for writing. Both directions give up quietly when the folder, the
 * file or the lock is not available. Closing the descriptor releases the lock, so each exit after
 * a successful open has to close it.
 */
#include "services/LUsageCounts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"

namespace {

bool CountsPath(LShortString& path) {
    LShortString folder;
    if (!GetCachesFolder(folder)) return false;
    return path.Format("%s/%s", folder.c_str(), kLUsageCountsFileName);
}

// Reads up to size bytes; answers how many arrived.
std::size_t ReadUpTo(int fd, void* data, std::size_t size) {
    // read may deliver less than asked, so it is repeated until the buffer is full, the file ends
    // or an error occurs; an interrupting signal only repeats the call.
    std::size_t done = 0;
    auto* bytes = static_cast<char*>(data);
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

std::vector<LUsageCountEntry>& LUsageCountTable() {
    static std::vector<LUsageCountEntry> table;
    return table;
}

void LoadUsageCounts() {
    LShortString path;
    if (!CountsPath(path)) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (FlockWithRetry(fd, LOCK_SH, 1000) != 0) {
        ::close(fd);
        return;
    }
    std::uint32_t count = 0;
    // A file too short for the count is treated as holding no entries.
    if (ReadUpTo(fd, &count, sizeof count) != sizeof count) count = 0;
    // A stored count of 300 is cut to 256, which bounds the memory a damaged file can claim.
    const std::uint32_t n = std::min(count, kLUsageCountsMaxEntries);
    if (n > 0) {
        std::vector<LUsageCountEntry>& table = LUsageCountTable();
        // The table only grows here: entries past n stay as they are.
        if (table.size() < n) table.resize(n);
        ReadUpTo(fd, table.data(), n * sizeof(LUsageCountEntry));
    }
    ::close(fd);
}

void SaveUsageCounts() {
    LShortString path;
    if (!CountsPath(path)) return;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Emptied only once the lock is held, so a reader never sees a file cut
    // short by a writer that then could not write.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }
    const std::vector<LUsageCountEntry>& table = LUsageCountTable();
    const auto count = static_cast<std::uint32_t>(table.size());
    // The entries follow only when the count was written.
    if (LWriteAll(fd, &count, sizeof count) && count > 0) LWriteAll(fd, table.data(), count * sizeof(LUsageCountEntry));
    ::close(fd);
}
