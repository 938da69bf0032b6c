/*
 * Locates the end record of an archive and turns it, with its zip64 counterpart, into one
 * LZipEndInfo. LZipReadEndInfo does the parsing on any source; the functions that take a path open
 * the file through LZipOpenArchiveFile, parse it and close it again. Results reach the caller when
 * the whole read has succeeded.
 */
#include "archive/zip/LZipEndRecord.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileLock.h"

namespace {

// Reads the zip64 end record that the locator before the end record points
// at, when both are there and the record lies before the locator.
void ReadZip64End(LZipSource& source, LZipEndInfo& info) {
    // Too close to the start for a locator; the subtraction below would wrap. This and the later
    // early returns leave the 16- and 32-bit values standing.
    if (info.recordOffset < kZip64EndLocatorSize) return;
    std::uint64_t locatorAt = info.recordOffset - kZip64EndLocatorSize;
    std::uint8_t locator[kZip64EndLocatorSize];
    if (source.ReadAt(locatorAt, locator, sizeof locator) != sizeof locator) return;
    if (LZipGet32(locator) != kZip64EndLocatorSignature) return;
    std::uint64_t recordAt = LZipGet64(locator + 8);
    // The first test keeps the subtraction in the second from wrapping.
    if (recordAt > locatorAt || locatorAt - recordAt < kZip64EndRecordSize) return;
    std::uint8_t record[kZip64EndRecordSize];
    if (source.ReadAt(recordAt, record, sizeof record) != sizeof record) return;
    if (LZipGet32(record) != kZip64EndRecordSignature) return;
    info.zip64 = true;
    info.directoryLimit = recordAt;
    const std::uint8_t* end = info.record;
    // A field that is not saturated keeps its value even when the zip64 record states another.
    if (LZipGet16(end + 4) == 0xFFFF) info.thisDisk = LZipGet32(record + 16);
    if (LZipGet16(end + 6) == 0xFFFF) info.directoryDisk = LZipGet32(record + 20);
    if (LZipGet16(end + 8) == 0xFFFF) info.entriesOnDisk = LZipGet64(record + 24);
    if (LZipGet16(end + 10) == 0xFFFF) info.totalEntries = LZipGet64(record + 32);
    if (LZipGet32(end + 12) == 0xFFFFFFFFu) info.directorySize = LZipGet64(record + 40);
    if (LZipGet32(end + 16) == 0xFFFFFFFFu) info.directoryOffset = LZipGet64(record + 48);
}

}  // namespace

bool LZipReadEndInfo(LZipSource& source, LZipEndInfo& info) {
    std::int64_t at = LZipFindEndRecord(source);
    if (at < 0) return false;
    // Filled locally, so a failed read leaves the caller's info as it was.
    LZipEndInfo read;
    read.recordOffset = static_cast<std::uint64_t>(at);
    if (source.ReadAt(read.recordOffset, read.record, kZipEndRecordSize) != kZipEndRecordSize) return false;
    const std::uint8_t* r = read.record;
    read.directoryLimit = read.recordOffset;
    read.thisDisk = LZipGet16(r + 4);
    read.directoryDisk = LZipGet16(r + 6);
    read.entriesOnDisk = LZipGet16(r + 8);
    read.totalEntries = LZipGet16(r + 10);
    read.directorySize = LZipGet32(r + 12);
    read.directoryOffset = LZipGet32(r + 16);
    ReadZip64End(source, read);
    info = read;
    return true;
}

int LZipOpenArchiveFile(const char* path, bool forWriting) {
    if (!path || !*path) return -1;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the S_ISREG test then
    // turns it away.
    int fd = open(path, (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        FlockWithRetry(fd, forWriting ? LOCK_EX : LOCK_SH, 1000) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool LZipReadEndOfCentralDirectory(const char* path, std::uint8_t (&record)[kZipEndRecordSize], LZipEndInfo* info) {
    int fd = LZipOpenArchiveFile(path, false);
    if (fd < 0) return false;
    LZipFileSource source(fd);
    LZipEndInfo read;
    bool found = LZipReadEndInfo(source, read);
    // Closing also gives up the shared lock, so the answer is a snapshot that a later writer can
    // outdate.
    close(fd);
    if (!found) return false;
    std::memcpy(record, read.record, kZipEndRecordSize);
    if (info) *info = read;
    return true;
}

bool LZipIsSplitArchive(const char* path) {
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo info;
    return LZipReadEndOfCentralDirectory(path, record, &info) && info.thisDisk != 0;
}
