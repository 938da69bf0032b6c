#pragma once
// Listing a folder tree for an addition.

#include "foundation/text/LStringList.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// Appends every entry below the folder to the list: each entry of a folder
// after the contents of that entry (a sub-folder's contents come first, then
// the sub-folder itself), as its full path or, with a base folder, as its path
// relative to that folder. Links are listed, never descended into. Progress
// (may be null) advances by each entry's share of its folder; cancel is
// polled before each entry. Done, Cancelled, or Failed: the folder does not exist
// or a path does not fit 4,095 bytes.
LTaskResult LCollectFolderTree(LWaitable* progress, LStringList& list, const char* folder, const char* baseFolder);
