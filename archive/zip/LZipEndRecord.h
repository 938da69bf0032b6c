#pragma once
// Finding and reading the end of a zip archive's central directory.
//
// The end record (0x06054b50) is found by the backward search of
// LZipFindEndRecord. When a zip64 locator (0x07064b50) lies right before it
// and points at a zip64 end record (0x06064b50) inside the same file, the
// saturated fields of the end record (0xFFFF, 0xFFFFFFFF) are taken from
// that record.

#include <cstdint>

#include "archive/zip/LZipRecords.h"

struct LZipEndInfo {
    std::uint8_t record[kZipEndRecordSize] = {};  // the end record's fixed part as stored
    std::uint64_t recordOffset = 0;               // where it lies in its file
    bool zip64 = false;                           // a zip64 end record was read
    // Where the central directory's region ends in the file: the zip64 end
    // record when there is one, else the end record.
    std::uint64_t directoryLimit = 0;
    std::uint32_t thisDisk = 0;                   // number of this disk (0 when not split)
    std::uint32_t directoryDisk = 0;              // disk where the central directory starts
    std::uint64_t entriesOnDisk = 0;
    std::uint64_t totalEntries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;            // relative to the start of directoryDisk
};

// Reads the end record (and the zip64 end record) of the file; false when
// there is none.
bool LZipReadEndInfo(LZipSource& source, LZipEndInfo& info);

// Opens an archive file as the program does: non-blocking, close-on-exec,
// with a shared (reading) or exclusive (writing) flock taken with a short
// retry. Only regular files are opened. Answers the descriptor or -1.
int LZipOpenArchiveFile(const char* path, bool forWriting);

// The end record of the file at the path: true and its 22 bytes (and, when
// info is given, everything above) when the file exists, can be read and has
// one; otherwise false and the record left untouched.
bool LZipReadEndOfCentralDirectory(const char* path, std::uint8_t (&record)[kZipEndRecordSize],
                                   LZipEndInfo* info = nullptr);

// True when the file has an end record whose number of this disk is not 0.
bool LZipIsSplitArchive(const char* path);
