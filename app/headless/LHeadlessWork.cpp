#include "app/headless/LHeadlessWork.h"

#include <cstdio>

#include "archive/LArchiveBase.h"
#include "archive/LArchiveWorkers.h"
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

bool LAddToArchive(void* ownerView, LArchiveBase& archive, const std::vector<std::string>& folders,
                   const LStringList& files) {
    // The "Ignore Files" settings hold at every depth, as in the window's adds.
    const LIgnoreFiles ignore = LIgnoreFiles::FromSettings();
    for (const std::string& folder : folders) {
        if (!ignore.Includes(folder.c_str())) continue;
        LAddFolderStructureRequest request;
        request.folder.Set(folder.c_str());
        request.ignore = ignore;
        request.archive = &archive;
        const LTaskResult added = LRunProgressTask(ownerView, kLAddingFilesTitle, 0, [&](LWaitable& progress) {
            return LAddFolderStructureWorker(progress, request);
        });
        if (added != LTaskResult::Done) return false;
    }
    LStringList taken;
    for (std::uint64_t i = 0; i < files.count; ++i) {
        if (ignore.Includes(files[i])) taken.Add(files[i]);
    }
    if (taken.count == 0) return true;
    const LTaskResult added = LRunProgressTask(ownerView, kLAddingFilesTitle, 0, [&](LWaitable& progress) {
        if (archive.AddFiles(&progress, &taken, 0, taken[0], "")) return LTaskResult::Done;
        return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
    });
    return added == LTaskResult::Done;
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
