#pragma once
// Counts over a zip archive's central directory, and the properties text of
// one of its entries or folders.

#include <cstdint>

#include "archive/zip/LZipDirectory.h"
#include "foundation/text/LString.h"

struct LZipFolderStatistics {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t compressedTotal = 0;
    std::uint64_t uncompressedTotal = 0;
    // How the name of the last entry counted is read: 0 "UTF8" (UTF-8 bytes),
    // 1 "IBM437" (ASCII without the UTF-8 flag), 2 not UTF-8 (shown as Mac
    // OS Roman, extracted as stored).
    std::uint8_t nameEncoding = 0;
    LShortString name;
};

// Counts the entries of the folder (names with '\' read as '/'). In prefix
// mode an entry counts when its name begins with the folder text; otherwise
// when its folder part equals the folder. A counted name ending in '/' is a
// folder; any other is a file, whose effective sizes are added.
void LZipGetFolderStatistics(LZipFolderStatistics& statistics, const LZipDirectory& directory, const char* folder,
                             bool prefixMode);

// "Store (No compression)", "Deflate", ... for a compression method; "Unknown"
// for one without a name.
const char* LZipMethodName(std::uint16_t method);

// The properties text of the item (its full name inside the archive; a name
// ending in '/' is a folder) over the directory: the entry's name, folder,
// sizes, time, CRC, method, encryption and name encoding, or for a folder (and
// for a name no entry has) the counts of what it holds.
void LZipBuildPropertiesText(LZipDirectory& directory, const char* itemName, LString& text);
