#include "app/headless/LHeadlessWork.h"

#include <cstdio>

#include "archive/LArchiveBase.h"
#include "app/headless/LGatheredFiles.h"
#include "archive/LFileScan.h"
#include "foundation/files/LFolders.h"

bool LMadeFolder::Make(const char* path) {
    path_.Set(path);
    made_ = !LFolderExists(path);
    return LCreateFolderRecursive(path) || LFolderExists(path);
}

void LMadeFolder::RemoveWhenMade() {
    if (made_) LDeleteFolderTree(path_.c_str());
    made_ = false;
}

bool LAddToArchive(void* ownerView, LArchiveBase& archive, const std::vector<std::string>& paths) {
    // One scan under the "Ignore Files" settings, at every depth, as in the
    // window's adds; paths too long to take are named, never passed over.
    LGatheredFiles gathered;
    if (LScanGatheredFiles(ownerView, paths, archive.path.c_str(), gathered) != LTaskResult::Done) {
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
