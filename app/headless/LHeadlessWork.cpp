#include "app/headless/LHeadlessWork.h"

#include <cstdio>

#include "archive/LArchiveBase.h"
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
    for (const std::string& folder : folders) {
        LArchiveItem item;
        const LTaskResult added = LRunProgressTask(ownerView, kLAddingFilesTitle, 0, [&](LWaitable& progress) {
            if (archive.AddFolderTree(&progress, folder.c_str(), "", &item)) return LTaskResult::Done;
            return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
        });
        if (added != LTaskResult::Done) return false;
    }
    if (files.count == 0) return true;
    const LTaskResult added = LRunProgressTask(ownerView, kLAddingFilesTitle, 0, [&](LWaitable& progress) {
        if (archive.AddFiles(&progress, &files, 0, files[0], "")) return LTaskResult::Done;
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
