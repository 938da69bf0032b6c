// Files dropped on the main window: a dropped archive opens; files to add go
// to the open archive through AddDroppedFiles when it can take them.
#include <sys/stat.h>

#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LPath.h"
#include "ui/framework/LDragDrop.h"

namespace {

bool IsArchiveFile(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    LShortString extension;
    PathGetExtension(extension, path);
    return LIsKnownArchiveType(extension.c_str());
}

}  // namespace

void MainDialog::PerformDrop(const LDragInfo& drag) {
    LStringList paths(16);
    if (LDropGatherFiles(drag, &paths) != LTaskResult::Done || paths.count == 0) return;
    HandleDroppedPaths(paths);
}

bool MainDialog::HandleDroppedPaths(const LStringList& paths) {
    if (paths.count == 0 || opening) return false;
    // An archive that takes files is where dropped files go; that road asks
    // whether a lone dropped archive is to be opened or added.
    if (archive && editable) {
        AddDroppedFiles(paths);
        return true;
    }
    // A lone archive dropped while nothing can be added opens.
    if (paths.count == 1 && IsArchiveFile(paths[0])) return OpenArchiveAtStartup(paths[0]);
    return false;
}
