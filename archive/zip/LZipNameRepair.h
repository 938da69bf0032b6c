#pragma once
// Repairing entry names stored with '\' as the folder separator.
//
// Some writers store "dir\file.txt". The repair writes '/' in place of every
// '\' in the stored names of the central headers and of their local headers
// (the length does not change), so that every tool sees the same folders.
// Only the names that hold a '\' are written, each after the bytes on disk
// were checked to be the name the directory holds; an archive without such
// names is not even opened for writing. Split archives are left as they are.

#include "archive/zip/LZipDirectory.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// Repairs the names of the directory just read from the archive at the path.
// Polls the progress for cancel before each repaired entry: 1 when cancelled,
// else 0 (also when the archive cannot be written: the listing turns '\' into
// '/' all the same). The directory keeps the names as read.
LTaskResult LZipRepairEntryNamesIn(LWaitable* progress, const char* archivePath, const LZipDirectory& directory);

// Reads the directory of the archive and repairs it; zip64 tells whether its
// last local header uses zip64 sizes.
LTaskResult LZipRepairEntryNames(LWaitable* progress, const char* archivePath, bool* zip64);
