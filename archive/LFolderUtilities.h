#pragma once
// Folder helpers that the archive classes share.

#include <cstdint>

#include "foundation/text/LString.h"

// The sum of the sizes of the regular files in the folder ("." and ".."
// skipped), with those in its sub-folders when recursive. Links are not
// followed: neither a linked folder nor a linked file counts.
std::uint64_t LGetFolderSize(const char* folder, bool recursive);

// The path made relative to the base folder: "c/d.txt" for base "/a/b" and
// path "/a/b/c/d.txt"; "../c" for base "/a/b/x/" and path "/a/b/c". Folders
// are compared whole, so base "/a/b" and path "/a/bc/d" give "../bc/d".
// Always answers true (the destination holds the result, cut to 4,095 bytes).
bool LMakeRelativePath(LShortString& destination, const char* baseFolder, const char* path);

// True when the folder holds no entry (resource-fork folders, "__MACOSX...",
// do not count) or cannot be opened. For a regular file, whether its folder
// holds no entry of the file's name.
bool LIsFolderEmpty(const char* path);
