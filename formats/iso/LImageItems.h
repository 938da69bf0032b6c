#pragma once
// The image archives' view of a node tree: their item list and the
// properties text of one item.

#include "archive/LArchiveItem.h"
#include "foundation/text/LString.h"

class LImageNode;

// Appends an item for every node below the root (the root itself is not
// listed) to the list, in list order. A node whose name or folder path does
// not fit 4,095 bytes is left out together with everything below it; the
// answer is then false.
bool AppendImageNodeItems(const LImageNode& root, LArchiveItem*& list);

// The properties text of the item at the path ('/' between folders; a
// folder's path ends in '/'): for a folder the count and size of what lies
// below it, for a file its name, folder, sizes, time and sector. A path that
// names nothing (or a null root) gives the "not found" text.
void LFormatImageItemProperties(LString& text, const LImageNode* root, const char* itemPath);
