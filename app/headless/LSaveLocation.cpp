/*
 * Decides whether an archive may be written at a path from the path's text and its folder's write
 * permission. Both checks refuse a null or empty path silently, fall back to "/" when the path
 * yields no folder, and open a box only for an unwritable folder.
 */
#include "app/headless/LSaveLocation.h"

#include <cstring>

#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/text/LString.h"

bool LValidateSaveLocation(void* ownerView, const char* path, bool show) {
    if (path == nullptr || path[0] == 0) return false;
    LShortString root, title, folder;
    if (PathGetRoot(root, path) && std::strcmp(root.c_str(), path) == 0) return false;
    // A negative result and an empty title are treated alike: there is no name to save under, and
    // no box appears even with show.
    if (PathGetFileNameNoExt(title, path) < 0 || title.IsEmpty()) return false;
    if (!PathGetFolder(folder, path) || folder.IsEmpty()) folder.Set("/");
    if (LDirectoryIsWritable(folder.c_str())) return true;
    if (show) {
        LShortString text;
        text.Format("Cannot save the archive '%s.zip' to the folder '%s'.  Please choose a different folder.",
                    title.c_str(), folder.c_str());
        LMessageBoxParams box;
        box.Init(ownerView, text.c_str(), "Invalid Location");
        LMessageBox(box);
    }
    return false;
}

bool LCheckZipWritePermission(void* ownerView, const char* path, bool quiet) {
    if (path == nullptr || path[0] == 0) return false;
    // The folder matters only where a new file has to be created.
    if (LFileExists(path)) return true;
    LShortString folder;
    if (!PathGetFolder(folder, path) || folder.IsEmpty()) folder.Set("/");
    if (LDirectoryIsWritable(folder.c_str())) return true;
    if (!quiet) {
        LShortString text;
        text.Format("You do not have permission to write to the folder '%s'.  Please choose a different folder.",
                    folder.c_str());
        LMessageBoxParams box;
        box.Init(ownerView, text.c_str(), "Permission Denied");
        box.alertStyle = kLAlertStyleCritical;
        LMessageBox(box);
    }
    return false;
}
