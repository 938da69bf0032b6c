#pragma once
// What adding a file does when the archive holds an entry of its name
// already: the user chooses to replace it, to cancel, or to keep both (the
// new one then gets a copy name, "name - Copy.ext", "name - Copy (2).ext", ...).

#include "archive/LArchiveItem.h"
#include "foundation/text/LString.h"

// "The file \"<file name>\" already exists in archive.\r\nWould you like to
// replace this file?", titled "Adding file to archive", buttons "Replace",
// "Cancel", "Add, but keep both files": 1, 2 or 3.
int AskReplaceInArchive(void* owner, const char* path);

// Compares relativeName (folder inside the archive joined with the name)
// with every item's full name without regard to case. The first equal name
// asks AskReplaceInArchive: "Replace" sets replace, "Cancel" answers false,
// "Add, but keep both files" renames the staged file (and the relative name)
// with a copy name until no item and no staged file has it. True otherwise.
bool ResolveAddConflict(void* owner, const LArchiveItem* items, const char* folderInside, LShortString& relativeName,
                        LShortString& stagedPath, bool& replace);
