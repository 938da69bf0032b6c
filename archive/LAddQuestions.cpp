/*
 * Builds the message boxes shown while files are added to an archive and settles clashes between a
 * new file's name and the entries already listed. ResolveAddConflict looks the name up in the item
 * list, asks the user, and then brings two strings into line: the name inside the archive and the
 * path of the staged file on disk. Both are in-out parameters, written only after the renaming has
 * succeeded.
 */
#include "archive/LAddQuestions.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "archive/LArchiveNameHelpers.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"

namespace {

// Returns the first match in list order, as a pointer into the caller's list, so it is valid only
// while that item lives.
const LArchiveItem* ItemNamed(const LArchiveItem* items, const char* relativeName) {
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        LShortString full;
        if (PathJoin(full, item->folder.c_str(), item->name.c_str()) && strcasecmp(full.c_str(), relativeName) == 0) {
            return item;
        }
    }
    return nullptr;
}

bool HoldsName(const LArchiveItem* items, const char* relativeName) { return ItemNamed(items, relativeName) != nullptr; }

// Names were compared without regard to case and the archive's are not: the
// replacement takes the stored entry's spelling, so it replaces that entry
// instead of being added beside it.
bool TakeStoredName(const LArchiveItem* stored, LShortString& relativeName, LShortString& stagedPath) {
    // With "Docs/Photo.JPG" stored and "/tmp/s/photo.jpg" staged, full becomes "Docs/Photo.JPG"
    // and renamed "/tmp/s/Photo.JPG".
    LShortString full, stagedFolder, renamed;
    if (!PathJoin(full, stored->folder.c_str(), stored->name.c_str()) ||
        !PathGetFolder(stagedFolder, stagedPath.c_str()) ||
        !PathJoin(renamed, stagedFolder.c_str(), stored->name.c_str())) {
        return false;
    }
    // strcmp, unlike the lookup, heeds case: a difference in case alone is what needs the rename.
    // Without a staged file on disk only the strings change.
    if (strcmp(renamed.c_str(), stagedPath.c_str()) != 0 && LFileExists(stagedPath.c_str()) &&
        rename(stagedPath.c_str(), renamed.c_str()) != 0) {
        return false;
    }
    relativeName = full;
    stagedPath = renamed;
    return true;
}

}  // namespace

const char* const kAddArchiveToItselfText = "You cannot add an archive to itself";
const char* const kAddEmptyFolderText =
    "The folder that you are trying to add is empty. It must contain at least one file in order to be added.";

void ShowAddEmptyFolder(void* owner) {
    LMessageBoxParams box;
    box.Init(owner, kAddEmptyFolderText, "Empty Folder");
    LMessageBox(box);
}

int AskCopyFailure(void* owner, const char* path) {
    LString text;
    // A null path is shown as empty text, since "%s" must not receive null.
    text.Format(
        "Unable to copy file  %s\r\nIt is possible another program is using this file.\r\nDo you want to "
        "skip this file and continue the process?",
        path != nullptr ? path : "");
    LMessageBoxParams box;
    box.Init(owner, text.c_str(), "Error reading from file");
    box.button1.Set("Skip and Continue");
    box.button2.Set("Cancel");
    box.button3.Set("Skip All");
    return LMessageBox(box);
}

int AskReplaceInArchive(void* owner, const char* path) {
    LShortString name;
    PathGetFileName(name, path != nullptr ? path : "");
    LString text;
    text.Format("The file \"%s\" already exists in archive.\r\nWould you like to replace this file?", name.c_str());
    LMessageBoxParams box;
    box.Init(owner, text.c_str(), "Adding file to archive");
    // ResolveAddConflict switches on the button numbers, so the order of these three must match
    // its cases.
    box.button1.Set("Replace");
    box.button2.Set("Cancel");
    box.button3.Set("Add, but keep both files");
    return LMessageBox(box);
}

bool ResolveAddConflict(void* owner, const LArchiveItem* items, const char* folderInside, LShortString& relativeName,
                        LShortString& stagedPath, bool& replace) {
    const LArchiveItem* stored = ItemNamed(items, relativeName.c_str());
    // With no clash replace is left as it was, so the caller must set it beforehand.
    if (stored == nullptr) return true;
    switch (AskReplaceInArchive(owner, relativeName.c_str())) {
        case 1:
            replace = true;
            return TakeStoredName(stored, relativeName, stagedPath);
        case 2: return false;
        default: break;
    }
    // Copy names build on each other: when "photo - Copy.jpg" is taken too,
    // the next try is "photo - Copy - Copy (2).jpg" (the counter is shared).
    unsigned long counter = 1;
    // The search runs on copies, so a name that cannot be built leaves the caller's strings
    // unchanged.
    LShortString current = stagedPath;
    LShortString relative = relativeName;
    // The original name is known to be taken, so the body runs at least once.
    while (HoldsName(items, relative.c_str())) {
        LShortString renamed, fileName;
        if (!LMakeCopyName(renamed, current.c_str(), counter) || !PathGetFileName(fileName, renamed.c_str()) ||
            !PathJoin(relative, folderInside, fileName.c_str())) {
            return false;
        }
        current = renamed;
    }
    // The disk is touched once, after a free name is found; the names tried in between never exist
    // as files.
    if (LFileExists(stagedPath.c_str()) && rename(stagedPath.c_str(), current.c_str()) != 0) return false;
    stagedPath = current;
    relativeName = relative;
    return true;
}
