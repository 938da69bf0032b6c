#pragma once
// Copying a zip archive entry by entry, leaving some entries out and giving
// others new names.
//
// Every kept entry is copied byte for byte: its local header, its data and
// its data descriptor. Only a new name changes the entry's headers (the name,
// the UTF-8 flag, and an Info-ZIP Unicode path field, which would otherwise
// still carry the old name, is dropped). Data is never decoded, so encrypted
// entries need no password and nothing is compressed again. The central
// directory and the end records are written anew with the entries' new
// offsets, with zip64 records where the values need them. Bytes in front of
// the first entry (a self-extractor's stub) and the archive's comment are
// kept.
//
// Archives whose records do not add up (an offset that does not lead to a
// local header, entries that share bytes, a damaged directory, split
// archives) are refused rather than copied wrongly.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/threads/LTaskResult.h"

class LWaitable;
class LZipNewEntries;
struct LZipDirectory;
struct LZipDirectoryEntry;

// The reason given when an archive's entries share bytes.
inline constexpr const char* kZipOverlappingEntriesText =
    "The archive is damaged: its entries overlap one another.";
// The reason given when an entry's data runs past the end of the archive.
inline constexpr const char* kZipEntryPastEndText =
    "The archive is damaged: it ends inside an entry's data, and a copy would lose that entry.";

// Entries are named by their stored names, byte for byte.
struct LZipEntryEdits {
    std::unordered_set<std::string> drop;
    std::unordered_map<std::string, std::string> rename;

    bool Empty() const { return drop.empty() && rename.empty(); }
};

// Writes the edited copy of the archive to `outFd` (an empty file, written
// from its current position). With `added`, its entries follow the kept ones
// and their central headers the kept ones' in the one directory written.
// When nothing is left out or renamed, the entries and the directory go over
// as they lie, each in one in-kernel copy. Cancel is polled before the first entry and
// then every few hundred entries or tens of megabytes, and the progress is
// moved along. `directory` is the archive's directory when the caller has
// read it already (null: it is read here). Done (written), Cancelled, or
// Failed (the archive cannot be copied this way, said in `refusal` when
// given, or a read or write failed); after Cancelled or Failed the output
// holds an incomplete copy.
LTaskResult LZipCopyArchiveEdited(const char* archivePath, int outFd, const LZipEntryEdits& edits, LWaitable* progress,
                                  const LZipDirectory* directory = nullptr, std::string* refusal = nullptr,
                                  LZipNewEntries* added = nullptr);

// One entry of a copy, in the directory's order: where it lies and what
// becomes of it. Only this much is kept of each entry, so that copying an
// archive of a hundred thousand entries takes little memory; the central
// headers are read again from the archive as they are written.
struct LZipCopyEntry {
    std::uint64_t localHeaderOffset = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t centralHeaderAt = 0;  // where the central header lies in the archive
    std::uint32_t centralHeaderLength = 0;  // with its name, extra field and comment
    std::uint32_t diskNumber = 0;
    bool dropped = false;
    const std::string* newName = nullptr;  // null: keeps its name
    std::uint64_t newOffset = 0;            // set by the copy
};
LZipCopyEntry LZipCopyEntryOf(const LZipDirectoryEntry& entry);

// The copy with the entries as given; otherwise as LZipCopyArchiveEdited.
// The caller has checked that the directory they came from is not damaged.
LTaskResult LZipCopyArchiveEntries(const char* archivePath, int outFd, std::vector<LZipCopyEntry>& entries,
                                   LWaitable* progress, std::string* refusal = nullptr,
                                   LZipNewEntries* added = nullptr);

// Applies the edits to the archive: the copy goes into a replacement file
// beside it, which takes the archive's place only when complete. Done,
// Cancelled or Failed; unless Done the archive is unchanged.
LTaskResult LZipRewriteArchive(const char* archivePath, const LZipEntryEdits& edits, LWaitable* progress,
                               const LZipDirectory* directory = nullptr, std::string* refusal = nullptr);
// The same with the entries as given (LZipCopyArchiveEntries).
LTaskResult LZipRewriteArchiveEntries(const char* archivePath, std::vector<LZipCopyEntry>& entries, LWaitable* progress,
                                      std::string* refusal = nullptr);
