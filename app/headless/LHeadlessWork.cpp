#include "app/headless/LHeadlessWork.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/LArchiveBase.h"
#include "app/headless/LGatheredFiles.h"
#include "archive/LFileScan.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"

bool LMadeFolder::Make(const char* path) {
    // The highest missing folder of the path is the one that goes again,
    // with everything below it.
    made_ = false;
    LShortString missing, parent;
    missing.Set(path);
    struct stat status {};
    while (!missing.IsEmpty() && lstat(missing.c_str(), &status) != 0 && errno == ENOENT) {
        path_.Set(missing.c_str());
        made_ = true;
        if (!PathGetFolder(parent, missing.c_str()) || std::strcmp(parent.c_str(), missing.c_str()) == 0) break;
        missing.Set(parent.c_str());
    }
    if (LCreateFolderRecursive(path) || LFolderExists(path)) return true;
    const int error = errno;
    RemoveWhenMade();
    errno = error;
    return false;
}

void LMadeFolder::RemoveWhenMade() {
    if (made_) LDeleteFolderTree(path_.c_str());
    made_ = false;
}

bool LAddToArchive(void* ownerView, LArchiveBase& archive, const std::vector<std::string>& paths,
                   const std::vector<std::string>& leaveOut) {
    // One scan under the "Ignore Files" settings, at every depth, as in the
    // window's adds; paths too long to take are named, never passed over.
    LGatheredFiles gathered;
    if (LScanGatheredFiles(ownerView, paths, archive.path.c_str(), gathered, leaveOut) != LTaskResult::Done) {
        archive.errorText.Set("The files to add could not be gathered.");
        return false;
    }
    if (!LConfirmSkippingLongPaths(ownerView, gathered.tooLong,
                                   gathered.files.count > 0 || !gathered.folders.empty())) {
        archive.errorText.Format("A path is too long to be added: %s", gathered.tooLong[0]);
        return false;
    }
    return LAddGatheredFiles(ownerView, archive, gathered);
}

void LTellArchiveReason(const LArchiveBase& archive) {
    if (!archive.errorText.IsEmpty()) std::fprintf(stderr, "%s\n", archive.errorText.c_str());
}

LUnattendedWork::LUnattendedWork()
    : answerer_(LSetInteractionAnswerer(nullptr)), runner_(LSetProgressTaskRunner(nullptr)) {}

LUnattendedWork::~LUnattendedWork() {
    LSetProgressTaskRunner(runner_);
    LSetInteractionAnswerer(answerer_);
}
