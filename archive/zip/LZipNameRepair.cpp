#include "archive/zip/LZipNameRepair.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "archive/zip/LZipEndRecord.h"
#include "foundation/files/LFileBasics.h"
#include "foundation/threads/LWaitable.h"

namespace {

bool ReadExactly(int fd, std::uint64_t offset, void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = pread(fd, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteExactly(int fd, std::uint64_t offset, const std::string& bytes) {
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    return LWriteAll(fd, bytes.data(), bytes.size());
}

// Writes the repaired name over the stored one when the header at the offset
// has the signature and holds exactly the stored name.
void RepairHeaderName(int fd, std::uint64_t headerAt, std::uint32_t signature, const std::string& stored,
                      const std::string& repaired) {
    std::size_t fixedSize = LZipFixedSizeOf(signature);
    std::uint8_t fixed[kZipCentralHeaderSize];
    if (!ReadExactly(fd, headerAt, fixed, fixedSize) || LZipGet32(fixed) != signature) return;
    std::size_t nameLength = LZipGet16(fixed + (signature == kZipCentralHeaderSignature ? 28 : 26));
    if (nameLength != stored.size()) return;
    std::string onDisk(nameLength, '\0');
    if (!ReadExactly(fd, headerAt + fixedSize, onDisk.data(), nameLength) || onDisk != stored) return;
    WriteExactly(fd, headerAt + fixedSize, repaired);
}

}  // namespace

LTaskResult LZipRepairEntryNamesIn(LWaitable* progress, const char* archivePath, const LZipDirectory& directory) {
    bool needed = false;
    for (std::size_t i = 0; i < directory.Count() && !needed; ++i)
        needed = directory.At(i).name.find('\\') != std::string::npos;
    if (!needed || LZipIsSplitArchive(archivePath)) return LTaskResult::Done;
    int fd = LZipOpenArchiveFile(archivePath, true);
    if (fd < 0) return LTaskResult::Done;
    LTaskResult answer = LTaskResult::Done;
    for (std::size_t i = directory.Count(); i-- > 0;) {
        const LZipDirectoryEntry& entry = directory.At(i);
        if (entry.name.find('\\') == std::string::npos) continue;
        if (progress && progress->IsSignalled()) {
            answer = LTaskResult::Cancelled;
            break;
        }
        std::string repaired = entry.name;
        std::replace(repaired.begin(), repaired.end(), '\\', '/');
        RepairHeaderName(fd, entry.headerPosition, kZipCentralHeaderSignature, entry.name, repaired);
        RepairHeaderName(fd, entry.localHeaderOffset, kZipLocalHeaderSignature, entry.name, repaired);
    }
    fsync(fd);
    close(fd);
    return answer;
}

LTaskResult LZipRepairEntryNames(LWaitable* progress, const char* archivePath, bool* zip64) {
    LZipDirectory directory;
    if (!LZipReadCentralDirectory(directory, archivePath)) return LTaskResult::Done;
    if (zip64) *zip64 = directory.lastLocalHeaderZip64;
    return LZipRepairEntryNamesIn(progress, archivePath, directory);
}
