#pragma once
// The entries an addition puts into a zip archive: each file's local header
// and data, written where the copy of the archive's kept entries ended, and
// its central header, kept until the directory is written once, after the
// kept entries' headers.
//
// Entries are made on a Unix host (the mode in the external attributes),
// with their names flagged as the peers need (LZipFlagsForName); data is
// deflated with the options' level ('0': stored) and, with a password,
// encrypted with the traditional cipher (LZipCrypto.h). The local header's
// CRC and sizes are written once the data is (no data descriptor). A file
// of 4 GiB or more gets zip64 sizes; an entry lying beyond 4 GiB a zip64
// offset in its central header.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/threads/LTaskResult.h"

class LWaitable;
class LZipOutput;
struct z_stream_s;

// One file or folder entry to add under a name of the caller's choosing.
struct LZipAddition {
    std::string sourcePath;  // the file to read; for a folder entry, the folder whose time it takes
    std::string entryName;   // the name inside the archive; a name ending in '/' makes a folder entry
};

// How the entries are written.
struct LZipAddOptions {
    char level = '7';  // '0'-'9'; '0' stores, any other character deflates at zlib's default level
    bool hasPassword = false;
    std::string password;
};

class LZipNewEntries {
public:
    // The additions in order; a name ending in '/' makes a folder entry
    // (taking the time of the source folder). Cancel is polled before each
    // entry and between blocks of a file; onEntry (may be empty) is told the
    // index of each entry before it is written.
    LZipNewEntries(const std::vector<LZipAddition>& additions, const LZipAddOptions& options, LWaitable* progress,
                   std::function<void(std::size_t)> onEntry = {});
    ~LZipNewEntries();

    // Writes every entry's local header and data at the output's position.
    // Done, Cancelled, or Failed (a source could not be read as a regular
    // file, or the output not written).
    LTaskResult Write(LZipOutput& out);

    // The central headers of the entries written, in their order.
    const std::string& CentralHeaders() const { return central_; }
    std::uint64_t Count() const { return count_; }

private:
    LTaskResult WriteFile(LZipOutput& out, const LZipAddition& addition);
    bool WriteFolder(LZipOutput& out, const LZipAddition& addition);
    bool Cancelled();

    const std::vector<LZipAddition>& additions_;
    const LZipAddOptions& options_;
    LWaitable* progress_;
    std::function<void(std::size_t)> onEntry_;
    std::vector<std::uint8_t> buffer_;  // what is read of a file
    std::vector<std::uint8_t> piece_;   // what deflate gives
    std::unique_ptr<z_stream_s> stream_;
    bool deflating_ = false;
    std::string central_;
    std::uint64_t count_ = 0;
};

// Writes a whole archive of the new entries alone (no archive to copy) to
// the descriptor: the entries, their directory and the end records.
LTaskResult LZipWriteNewArchive(int outFd, LZipNewEntries& entries);
