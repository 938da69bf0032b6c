#pragma once
// The central directory of a zip archive, read straight from the file.
//
// LZipReadCentralDirectory finds the end record, then reads the central
// directory where the end record (or the zip64 end record) says it lies, in
// large sequential reads. Each header is checked against the directory's
// bounds; a directory that is not a sequence of well-formed headers (for
// example because an offset is wrong) is read instead by walking the
// archive's records from the start, the way the program has always listed
// archives it cannot trust: local headers are skipped with their data, and
// every central header met on the way is kept. A directory whose entry count
// is not the one the end record states is damaged: its readers are told so
// (LZipDirectoryReport) rather than given a partial list as if it were whole.
// Split archives are read across their parts.
//
// The entries are kept in the reverse order of the archive's directory: the
// listing that is built from them keeps that order among equal names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip/LZipRecords.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LArchiveItem;

struct LZipDirectoryEntry {
    std::uint8_t header[kZipCentralHeaderSize] = {};  // the central header as stored
    std::string name;                                 // as stored ('\' not yet turned to '/')
    std::string extra;
    std::string comment;
    std::uint64_t compressedSize = 0;     // effective (zip64 aware)
    std::uint64_t uncompressedSize = 0;   // effective
    std::uint64_t localHeaderOffset = 0;  // effective, inside its disk
    std::uint32_t diskNumber = 0;         // effective
    std::uint64_t headerPosition = 0;     // where the central header lies in the archive's byte stream

    std::uint16_t VersionMadeBy() const { return LZipGet16(header + 4); }
    std::uint16_t VersionNeeded() const { return LZipGet16(header + 6); }
    std::uint16_t Flags() const { return LZipGet16(header + 8); }
    std::uint16_t Method() const { return LZipGet16(header + 10); }
    std::uint16_t DosTime() const { return LZipGet16(header + 12); }
    std::uint16_t DosDate() const { return LZipGet16(header + 14); }
    std::uint32_t Crc() const { return LZipGet32(header + 16); }
    std::uint32_t ExternalAttributes() const { return LZipGet32(header + 38); }
    bool IsEncrypted() const { return (Flags() & kZipFlagEncrypted) != 0; }
    bool IsUtf8() const { return (Flags() & kZipFlagUtf8) != 0; }
    // The stored name ends in '/' or '\'.
    bool IsFolder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
};

struct LZipDirectory {
public:
    // Whether the archive's last entry uses zip64 sizes.
    bool lastLocalHeaderZip64 = false;

    void Clear();
    std::size_t Count() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }
    // The entry at an index of the list order (the reverse of the archive's).
    const LZipDirectoryEntry& At(std::size_t index) const { return entries_[entries_.size() - 1 - index]; }

    // The cursor walks the list order; Current() is null past the end.
    void Rewind() { cursor_ = 0; }
    void Advance() {
        if (cursor_ < entries_.size()) ++cursor_;
    }
    const LZipDirectoryEntry* Current() const { return cursor_ < entries_.size() ? &At(cursor_) : nullptr; }
    std::size_t CursorIndex() const { return cursor_; }
    void SetCursor(std::size_t index) { cursor_ = index; }

    // Adds an entry read from the archive (entries arrive in the archive's order).
    void AddInArchiveOrder(LZipDirectoryEntry&& entry) { entries_.push_back(std::move(entry)); }
    void Reserve(std::size_t count) { entries_.reserve(count); }

private:
    std::vector<LZipDirectoryEntry> entries_;  // archive order
    std::size_t cursor_ = 0;
};

// Receives the central headers of an archive, in the archive's order.
class LZipEntrySink {
public:
    virtual ~LZipEntrySink() = default;
    // One entry; the object is reused for the next, so copy what is kept.
    // False stops the reading.
    virtual bool OnEntry(const LZipDirectoryEntry& entry) = 0;
    // The entries handed so far are void: the directory turned out malformed
    // and is read again by walking the records.
    virtual void OnRestart() = 0;
    // Before the first entry: about how many entries there are (at most what
    // the end record states, what the directory's size and the room before
    // the end records can hold, and a million).
    virtual void OnExpectedCount(std::uint64_t) {}
};

// What the user is told of an archive whose directory cannot be read at all.
inline constexpr const char* kZipUnreadableText =
    "The archive cannot be read: it is damaged or it is not a zip archive.";

// How a directory read went, besides its entries.
struct LZipDirectoryReport {
    std::uint64_t stated = 0;  // the entries the end record states
    std::uint64_t read = 0;    // the entries handed over
    // The count read is not the count stated: entries may be missing, and
    // those read may not be all there is.
    bool damaged = false;
    // The archive ends before its directory (a copy cut short): there is no
    // end record, and the entries were found by walking the local headers
    // from the start. `damaged` is set too; `stated` is what was found.
    bool truncated = false;
};

// "The archive is damaged: its directory states 5 entries, and 3 could be read.",
// or for a truncated archive "The archive is cut short: it ends before its
// directory, and 3 entries were found before the cut."
std::string LZipDescribeDamage(const LZipDirectoryReport& report);

// Reads the central directory of the archive at the path into the sink:
// Done, Cancelled (stopped by the sink) or Failed (as below). The report
// (may be null) is filled when the answer is Done. A file that opens with a
// local header but has no end record is read as a truncated archive: its
// entries come from the local headers (the one the cut runs through with the
// size its header states, so that its readers find it cut short), each
// with its header position at the end of the file, where the directory
// would begin.
LTaskResult LZipReadCentralDirectoryInto(LZipEntrySink& sink, const char* archivePath,
                                         LZipDirectoryReport* report = nullptr);

// Reads the central directory of the archive at the path into the list
// (emptied first). False when the file has no end record, a part of a split
// archive is missing, or a file cannot be opened.
bool LZipReadCentralDirectory(LZipDirectory& directory, const char* archivePath,
                              LZipDirectoryReport* report = nullptr);

// The names under which the listing shows the entries of the directory, in
// list order: the stored name (up to a zero byte) with '\' read as '/',
// unless another entry has that name or reads the same, in which case the
// entry keeps its stored name. No two entries of different stored names ever
// share a listing name, so a name the listing showed identifies the entry the
// user meant. Names that read as stored are not copied.
class LZipListingNames {
public:
    explicit LZipListingNames(const LZipDirectory& directory);
    std::string_view operator[](std::size_t index) const;

private:
    const LZipDirectory& directory_;
    std::vector<std::string> readAs_;  // by list index; empty unless some name holds '\'
};

// How the listing splits a listing name into its item's folder and name: a
// folder entry "a/b/" is a folder item without name in folder "a/b"; "a/b/c"
// is the item "c" in folder "a/b". A folder part that ends in '/' keeps it
// ("/abs.txt" is "abs.txt" in folder "/", "a//b" is "b" in folder "a//"), so
// that joining them again (LZipItemPath) gives back the listing name.
struct LZipListingParts {
    std::string_view folder;
    std::string_view name;
    bool isFolder = false;
};
LZipListingParts LZipSplitListingName(std::string_view listingName);

// The item's full name: its folder and its name joined by one '/' (none
// after a folder that ends in '/', none when either is empty). For an item
// of the listing that is its entry's listing name, without the trailing '/'
// of a folder entry.
std::string LZipItemPath(const LArchiveItem& item);

// The entry's name with every '\' turned into '/', into a 4,096-byte buffer.
// False when the name did not fit (the cut name is stored all the same).
bool LZipGetEntryName(const LZipDirectoryEntry& entry, LShortString& name);
// The same into a string, never cut.
std::string LZipEntryNameWithSlashes(const LZipDirectoryEntry& entry);

// Finds the entry whose name (after '\' to '/') equals the name, ignoring
// ASCII case; the cursor is left on the match. False when none matches.
bool LZipFindEntry(LZipDirectory& directory, const char* name);
