#pragma once
// The files of a split zip archive.
//
// A split archive "a.zip" whose end record says it is disk n consists of the
// parts 1 to n ("a.z01", "a.z02", ...; disks 0 to n - 1) and "a.zip" itself,
// the last disk. LZipVolumeSet presents them as one byte stream, in that
// order, so records and entry data that cross a part boundary read whole.
// Only one part is open at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/zip/LZipRecords.h"
#include "foundation/text/LString.h"

// Tries base + ".z%d", base + ".z0%d" and base + ".z00%d" with the part
// number, in that order, and copies the first that exists. False when none
// exists (destination then holds the last name tried).
bool FindSplitPart(LShortString& destination, const char* base, std::uint32_t partNumber);

// The base name of the parts: the archive path without its extension.
bool LZipSplitPartBase(LShortString& base, const char* archivePath);

// The volume files of the archive at the path, in order: its parts when it is
// split (a part that cannot be found is left out), then the path itself.
// Empty when the file has no end record.
std::vector<std::string> LZipCollectVolumePaths(const char* archivePath);

class LZipVolumeSet final : public LZipSource {
public:
    LZipVolumeSet() = default;
    ~LZipVolumeSet() override;
    LZipVolumeSet(const LZipVolumeSet&) = delete;
    LZipVolumeSet& operator=(const LZipVolumeSet&) = delete;

    // Takes the archive as disk `lastDisk` (0 for an archive that is not
    // split) with its parts before it. False when a part is missing or a file
    // cannot be opened and read.
    bool Open(const char* archivePath, std::uint32_t lastDisk);
    void Close();

    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override;
    std::uint64_t Size() const override { return total_; }

    std::uint32_t DiskCount() const { return static_cast<std::uint32_t>(parts_.size()); }
    // Where the disk begins in the stream; false for a disk that is not there.
    bool DiskStart(std::uint32_t disk, std::uint64_t& start) const;
    // The disk holding the stream offset, and the offset inside that disk.
    bool Locate(std::uint64_t offset, std::uint32_t& disk, std::uint64_t& inDisk) const;
    // The open descriptor of the part that holds the whole range of the
    // stream (valid until the next read of another part), and where the range
    // begins in that part; -1 when the range crosses parts or lies outside them.
    int PartHolding(std::uint64_t offset, std::uint64_t length, std::uint64_t& inPart);

private:
    struct Part {
        std::string path;
        std::uint64_t start = 0;
        std::uint64_t size = 0;
    };
    bool OpenPart(std::uint32_t index);

    std::vector<Part> parts_;
    std::uint64_t total_ = 0;
    std::uint32_t openIndex_ = 0;
    int fd_ = -1;
};
