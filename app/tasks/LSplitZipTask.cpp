#include "app/tasks/LSplitZipTask.h"

#include "archive/zip/LZipSplit.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LWaitable.h"

LTaskResult LSplitZipWorker(LWaitable& progress, LSplitZipRecord* record) {
    if (record == nullptr) return LTaskResult::Failed;
    record->errorText.Set("");
    progress.SetIndeterminate();
    LShortString folder;
    LShortString title;
    if (!PathGetFolder(folder, record->targetPath.c_str()) || folder.IsEmpty() ||
        PathGetFileNameNoExt(title, record->targetPath.c_str()) < 0 || title.IsEmpty()) {
        record->errorText.Set("Invalid save location. The output drive and/or folder does not exist.");
        return LTaskResult::Failed;
    }
    progress.SetDeterminate();
    return LZipWriteSplitArchive(&progress, record->sourcePath.c_str(), folder.c_str(), title.c_str(),
                                 record->splitSize, record->errorText);
}

LTaskResult RunSplitZipTask(void* ownerView, LSplitZipRecord& record) {
    return LRunProgressTask(ownerView, kSplitTaskTitle, 0,
                            [&record](LWaitable& progress) { return LSplitZipWorker(progress, &record); });
}
