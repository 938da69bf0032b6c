#pragma once
// Reading the block headers of one rar volume (RAR4 or RAR5) without reading
// any entry data: the archive's flags (volume, numbering, first volume,
// encrypted headers) and, for each file header, what an entry reader does
// not tell: whether it continues from or into another volume, whether its
// data is encrypted, its packed size, CRC, method and host system.
//
// The file is hostile input: every size is bounded by the file and by fixed
// limits, and a header that does not add up ends the walk (`complete` stays
// false) with what was read before it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class LRarFormat { Unknown, Rar4, Rar5 };

struct LRarFileHeader {
    std::string name;              // as stored ('\' not turned into '/')
    bool nameIsUtf8 = true;        // false for a RAR4 name in an 8-bit code page or its own Unicode encoding
    std::uint32_t flags = 0;       // RHDF_SPLITBEFORE, RHDF_SPLITAFTER, RHDF_ENCRYPTED, RHDF_DIRECTORY
    std::uint64_t packSize = 0;    // of this volume's part
    std::uint64_t unpackSize = 0;  // of the whole entry
    std::uint32_t hostOS = 0;      // 0 MS DOS, 1 OS/2, 2 Win32, 3 Unix, ...
    std::uint32_t crc = 0;
    std::uint32_t dosTime = 0;  // MS-DOS date (high 16 bits) and time, local time
    std::uint32_t unpackVersion = 0;
    std::uint32_t method = 0x30;   // 0x30 stored ... 0x35 best
    std::uint32_t attributes = 0;  // MS-DOS style: 0x10 folder, 0x01 read-only, 0x20 archive
};

struct LRarVolumeScan {
    LRarFormat format = LRarFormat::Unknown;
    std::uint64_t signatureOffset = 0;  // > 0 for a self-extracting archive
    std::uint32_t archiveFlags = 0;     // ROADF_* flags
    bool headersEncrypted = false;      // nothing after the archive's own header can be read
    bool endFound = false;              // the end-of-archive block was reached
    bool moreVolumes = false;           // the end block says another volume follows
    bool complete = false;              // walked to the end block or to the end of the file
    std::vector<LRarFileHeader> files;
};

// Walks the volume at path. False when the file cannot be read or holds no
// rar signature in its first MiB. At most maxFiles file headers are kept
// (then the walk stops, incomplete).
bool LRarScanVolume(const char* path, LRarVolumeScan& scan, std::size_t maxFiles = 4000000);

// MS-DOS date and time (local time) of a time in seconds since 1970; 0 when it
// is before 1980 or after 2107.
std::uint32_t LRarDosTimeFromUnix(std::int64_t seconds);
