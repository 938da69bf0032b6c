#include "archive/LAddQuestions.h"

#include <stdio.h>
#include <strings.h>

#include "archive/LArchiveNameHelpers.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"

namespace {

bool HoldsName(const LArchiveItem* items, const char* relativeName) {
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        LShortString full;
        if (PathJoin(full, item->folder.c_str(), item->name.c_str()) && strcasecmp(full.c_str(), relativeName) == 0) {
            return true;
        }
    }
    return false;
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
    box.button1.Set("Replace");
    box.button2.Set("Cancel");
    box.button3.Set("Add, but keep both files");
    return LMessageBox(box);
}

bool ResolveAddConflict(void* owner, const LArchiveItem* items, const char* folderInside, LShortString& relativeName,
                        LShortString& stagedPath, bool& replace) {
    if (!HoldsName(items, relativeName.c_str())) return true;
    switch (AskReplaceInArchive(owner, relativeName.c_str())) {
        case 1:
            replace = true;
            return true;
        case 2: return false;
        default: break;
    }
    unsigned long counter = 1;
    while (true) {
        LShortString renamed, fileName, relative;
        if (!LMakeCopyName(renamed, stagedPath.c_str(), counter) || !PathGetFileName(fileName, renamed.c_str()) ||
            !PathJoin(relative, folderInside, fileName.c_str())) {
            return false;
        }
        if (HoldsName(items, relative.c_str())) continue;
        if (LFileExists(stagedPath.c_str()) && rename(stagedPath.c_str(), renamed.c_str()) != 0) return false;
        stagedPath = renamed;
        relativeName = relative;
        return true;
    }
}
