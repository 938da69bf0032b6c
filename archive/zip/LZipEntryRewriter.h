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
// local header, entries that overlap, split archives) are refused rather
// than copied wrongly.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/threads/LTaskResult.h"

class LWaitable;

// Entries are named by their stored names, byte for byte.
struct LZipEntryEdits {
    std::unordered_set<std::string> drop;
    std::unordered_map<std::string, std::string> rename;

    bool Empty() const { return drop.empty() && rename.empty(); }
};

// Writes the edited copy of the archive to `outFd` (an empty file, written
// from its current position). Cancel is polled before the first entry and
// then every few hundred entries or tens of megabytes. Done (written),
// Cancelled, or Failed (the archive cannot be copied this way, or a read or write
// failed); after 1 or 2 the output holds an incomplete copy.
LTaskResult LZipCopyArchiveEdited(const char* archivePath, int outFd, const LZipEntryEdits& edits, LWaitable* progress);

// Applies the edits to the archive: the copy goes into a replacement file
// beside it, which takes the archive's place only when complete. Done,
// Cancelled or Failed; unless Done the archive is unchanged.
LTaskResult LZipRewriteArchive(const char* archivePath, const LZipEntryEdits& edits, LWaitable* progress);
