#pragma once
// The central-directory records that change when an archive is cut into
// parts or its parts are joined: the central headers (where each entry's
// local header lies) and the records at the end of the archive.
//
// Both are built fresh rather than patched in place, so a value that no
// longer fits its 16- or 32-bit field moves into the zip64 extra block of the
// header (or the zip64 end record) as readers expect.

#include <cstdint>
#include <string>

#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipEndRecord.h"

// Appends the entry's central header, with its local header now at `offset`
// on disk `disk`, to out. The header keeps everything else as stored; its
// zip64 extra block is rebuilt to hold exactly the values whose fields are
// saturated. False (out unchanged) when the extra field would grow past
// 65,535 bytes.
bool LZipAppendCentralHeader(std::string& out, const LZipDirectoryEntry& entry, std::uint64_t offset,
                             std::uint32_t disk);

// What the records at the end of an archive say.
struct LZipEndFields {
    std::uint32_t thisDisk = 0;            // the disk holding the end records (the last one)
    std::uint32_t directoryDisk = 0;       // where the central directory starts
    std::uint64_t entriesOnThisDisk = 0;   // central headers on the last disk
    std::uint64_t totalEntries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;     // inside directoryDisk
    std::uint64_t recordsOffset = 0;       // where these records begin inside the last disk
    bool forceZip64 = false;               // write the zip64 records even when every value fits
    std::string comment;                   // the archive comment (at most 65,535 bytes are kept)
};

// True when the values need the zip64 end record and its locator.
bool LZipEndNeedsZip64(const LZipEndFields& fields);
// The size of the records LZipAppendEndRecords writes.
std::size_t LZipEndRecordsSize(const LZipEndFields& fields);
// Appends the zip64 end record and locator (when needed) and the end record
// with the comment.
void LZipAppendEndRecords(std::string& out, const LZipEndFields& fields);

// The archive comment stored after the end record of the file at the path
// (empty when there is none or it cannot be read).
std::string LZipReadArchiveComment(const char* path, const LZipEndInfo& end);
