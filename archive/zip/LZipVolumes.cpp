/*
 * Finds the files of a split archive and lays them end to end as one byte stream. Open fills a
 * table of parts with running start offsets; Locate turns a stream offset into a part and a
 * position in it, and ReadAt and PartHolding build on it and on OpenPart. Those two share one
 * descriptor, so a read from another part closes the descriptor an earlier PartHolding handed out.
 */
#include "archive/zip/LZipVolumes.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/zip/LZipEndRecord.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"

bool FindSplitPart(LShortString& destination, const char* base, std::uint32_t partNumber) {
    static const char* const kPatterns[] = {"%s.z%u", "%s.z0%u", "%s.z00%u"};
    for (const char* pattern : kPatterns) {
        // Part 1 is looked for as ".z1", ".z01" and ".z001", in that order. A pattern that Format
        // cannot apply is passed over.
        if (!destination.Format(pattern, base, partNumber)) continue;
        if (LFileExists(destination)) return true;
    }
    return false;
}

bool LZipSplitPartBase(LShortString& base, const char* archivePath) {
    LShortString folder, title;
    if (!PathGetFolder(folder, archivePath)) return false;
    if (PathGetFileNameNoExt(title, archivePath) < 0) return false;
    return PathJoin(base, folder, title, "");
}

std::vector<std::string> LZipCollectVolumePaths(const char* archivePath) {
    std::vector<std::string> paths;
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo info;
    if (!LZipReadEndOfCentralDirectory(archivePath, record, &info)) return paths;
    LShortString base;
    // The disk number counts from 0, so it equals the number of parts before the last file: 2
    // means parts 1 and 2, then the archive itself.
    if (info.thisDisk != 0 && LZipSplitPartBase(base, archivePath)) {
        for (std::uint32_t n = 1; n <= info.thisDisk; ++n) {
            LShortString part;
            // The first gap ends the search: with parts 1 and 3 present, part 1 alone is listed.
            // Open refuses such a set instead.
            if (!FindSplitPart(part, base, n)) break;
            paths.emplace_back(part.c_str());
        }
    }
    paths.emplace_back(archivePath);
    return paths;
}

LZipVolumeSet::~LZipVolumeSet() { Close(); }

void LZipVolumeSet::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    parts_.clear();
    total_ = 0;
}

bool LZipVolumeSet::Open(const char* archivePath, std::uint32_t lastDisk) {
    Close();
    std::vector<std::string> paths;
    if (lastDisk != 0) {
        LShortString base;
        if (!LZipSplitPartBase(base, archivePath)) return false;
        for (std::uint32_t n = 1; n <= lastDisk; ++n) {
            LShortString part;
            if (!FindSplitPart(part, base, n)) return false;
            paths.emplace_back(part.c_str());
        }
    }
    paths.emplace_back(archivePath);
    for (std::string& path : paths) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            Close();
            return false;
        }
        Part part;
        part.path = std::move(path);
        // Sizes 100, 50 and 30 give starts 0, 100 and 150 and a total of 180.
        part.start = total_;
        part.size = static_cast<std::uint64_t>(st.st_size);
        total_ += part.size;
        parts_.push_back(std::move(part));
    }
    // The archive file itself is opened now, so a file that cannot be read
    // fails here rather than in the middle of a listing.
    if (!OpenPart(static_cast<std::uint32_t>(parts_.size() - 1))) {
        Close();
        return false;
    }
    return true;
}

bool LZipVolumeSet::OpenPart(std::uint32_t index) {
    // The index counts only while a descriptor is open, so a failed open is tried again on the
    // next call.
    if (fd_ >= 0 && openIndex_ == index) return true;
    if (index >= parts_.size()) return false;
    if (fd_ >= 0) close(fd_);
    fd_ = LZipOpenArchiveFile(parts_[index].path.c_str(), false);
    openIndex_ = index;
    return fd_ >= 0;
}

bool LZipVolumeSet::DiskStart(std::uint32_t disk, std::uint64_t& start) const {
    if (disk >= parts_.size()) return false;
    start = parts_[disk].start;
    return true;
}

bool LZipVolumeSet::Locate(std::uint64_t offset, std::uint32_t& disk, std::uint64_t& inDisk) const {
    // This also refuses an empty table. Past it, the first start (0) is not above the offset, so
    // the subtraction of 1 below cannot wrap.
    if (offset >= total_) return false;
    auto after = std::upper_bound(parts_.begin(), parts_.end(), offset,
                                  [](std::uint64_t value, const Part& part) { return value < part.start; });
    std::size_t index = static_cast<std::size_t>(after - parts_.begin()) - 1;
    // Empty parts share their start with the next one: take the part that
    // really holds the byte.
    while (index + 1 < parts_.size() && offset - parts_[index].start >= parts_[index].size) ++index;
    disk = static_cast<std::uint32_t>(index);
    inDisk = offset - parts_[index].start;
    return true;
}

int LZipVolumeSet::PartHolding(std::uint64_t offset, std::uint64_t length, std::uint64_t& inPart) {
    std::uint32_t disk = 0;
    // Comparing with what is left of the part avoids an overflowing sum of offset and length.
    if (!Locate(offset, disk, inPart) || length > parts_[disk].size - inPart || !OpenPart(disk)) return -1;
    return fd_;
}

std::size_t LZipVolumeSet::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        std::uint32_t disk = 0;
        std::uint64_t inDisk = 0;
        if (!Locate(offset + done, disk, inDisk) || !OpenPart(disk)) break;
        std::uint64_t left = parts_[disk].size - inDisk;
        std::size_t want = count - done;
        // A read stops at the part's end and the loop goes on in the next part: with starts 0 and
        // 100, 30 bytes from 90 come as 10 and 20.
        if (want > left) want = static_cast<std::size_t>(left);
        ssize_t n = pread(fd_, static_cast<char*>(buffer) + done, want, static_cast<off_t>(inDisk));
        if (n < 0 && errno == EINTR) continue;
        // An error or an early end of file gives a short count, which the caller has to compare
        // with what it asked for.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}
