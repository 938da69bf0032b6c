#pragma once
// Writing split zip archives: the parts "title.z01", "title.z02", ... and the
// last file "title.zip", which holds the end of the central directory.
//
// OpenNextSplitPart and ReportSplitProgress are the primitives of the part
// writer; LZipWriteSplitArchive cuts a whole zip file into parts with them.
// Joining parts again is LZipArchive::CombineSplitParts.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// Messages of the writer and of LZipArchive::CombineSplitParts.
inline constexpr const char* kZipSplitCorruptText = "Corrupt file.";
inline constexpr const char* kZipSplitCanceledText = "Operation canceled.";
inline constexpr const char* kZipSplitOpenForWriteText = "Failed to open file for write operations";

// The smallest part the writer makes: every local header must fit one part.
inline constexpr std::uint64_t kZipMinimumSplitPartSize = 65536;
// The largest: offsets inside a part stay 32-bit values.
inline constexpr std::uint64_t kZipMaximumSplitPartSize = 0xFFFFFFFEull;

// Closes the current part (fd, -1 when none) and starts the next: the part
// number grows by one and path becomes "folder/title.zNN" (at least two
// digits: a.z01, a.z10, a.z100). A file of that name is deleted first; the
// part is created (0644 filtered by the file-creation mask) and held with an
// exclusive lock; bytesInPart starts at 0. False, with fd -1, when the path
// does not fit, the part number would pass 65,535 or the part cannot be
// made.
bool OpenNextSplitPart(int& fd, LShortString& path, const char* folder, const char* title,
                       std::uint16_t& partNumber, std::uint64_t& bytesInPart);

// With a total above 0: progress = done / total and status line 1
// "Writing part %d of %d.".
void ReportSplitProgress(LWaitable* progress, int partNumber, std::uint64_t done, std::uint64_t total,
                         int partsTotal);

// The files in the folder named like the parts of a set "title.zip"
// ("title.z01", "title.z02", ... "title.z100"; two digits or more), which a
// split to that name would replace, by name.
std::vector<std::string> LZipExistingSplitParts(const char* folder, const char* title);

// Cuts the zip file at sourcePath into parts of at most partSize bytes in
// the folder: "title.z01", ..., and last "title.zip" (which may be the source
// itself: it is replaced only at the very end). The parts are written in a
// private folder beside the archive and get their names when all are
// written and the set, read back as a reader reads it, holds the source's
// entries. A run killed before that leaves no part under a set's name. Status
// line 0 is "Creating Split Zip...". Local headers, central headers and the
// end records are never cut between parts; entry data may be. Answers Done,
// Cancelled or Failed (errorText says why); on failure or cancel every part
// this run made is deleted and "title.zip" is left as it was.
LTaskResult LZipWriteSplitArchive(LWaitable* progress, const char* sourcePath, const char* folder, const char* title,
                                  std::uint64_t partSize, LShortString& errorText);
