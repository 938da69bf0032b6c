#pragma once
// The texts and questions of adding files to an archive: an archive added to
// itself, nothing to add, a source that cannot be copied, and a name the
// archive holds already (replace it, cancel, or keep both: the new one then
// gets a copy name, "name - Copy.ext", "name - Copy (2).ext", ...).

#include "archive/LArchiveItem.h"
#include "foundation/text/LString.h"

// "You cannot add an archive to itself"
extern const char* const kAddArchiveToItselfText;
// "The folder that you are trying to add is empty. ..."
extern const char* const kAddEmptyFolderText;

// The "Empty Folder" message box with kAddEmptyFolderText.
void ShowAddEmptyFolder(void* owner);

// "Unable to copy file  <path>\r\nIt is possible another program is using
// this file.\r\nDo you want to skip this file and continue the process?",
// titled "Error reading from file", buttons "Skip and Continue", "Cancel",
// "Skip All": 1, 2 or 3.
int AskCopyFailure(void* owner, const char* path);

// "The file \"<file name>\" already exists in archive.\r\nWould you like to
// replace this file?", titled "Adding file to archive", buttons "Replace",
// "Cancel", "Add, but keep both files": 1, 2 or 3.
int AskReplaceInArchive(void* owner, const char* path);

// Compares relativeName (folder inside the archive joined with the name)
// with every item's full name without regard to case. The first equal name
// asks AskReplaceInArchive: "Replace" sets replace and gives the relative
// name and the staged file the stored entry's spelling, "Cancel" answers false,
// "Add, but keep both files" renames the staged file (and the relative name)
// with copy names built on each other until no item and no staged file has
// it. True otherwise.
bool ResolveAddConflict(void* owner, const LArchiveItem* items, const char* folderInside, LShortString& relativeName,
                        LShortString& stagedPath, bool& replace);
