#pragma once
// Listing a folder tree for an addition.

#include "foundation/text/LStringList.h"

class LWaitable;

// Appends every entry below the folder to the list: each entry of a folder
// after the contents of that entry (a sub-folder's contents come first, then
// the sub-folder itself), as its full path or, with a base folder, as its path
// relative to that folder. Links are listed, never descended into. Progress
// (may be null) advances by each entry's share of its folder; cancel is
// polled before each entry. 0 done, 1 cancelled, 2 the folder does not exist
// or a path does not fit 259 bytes.
int LCollectFolderTree(LWaitable* progress, LStringList& list, const char* folder, const char* baseFolder);
