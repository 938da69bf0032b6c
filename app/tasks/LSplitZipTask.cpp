/*
 * Cuts a single zip into split parts, either as a progress task or over a split set that is
 * already on disk. Both ways take folder and title from the target's path and leave the writing to
 * LZipWriteSplitArchive. The second then deletes the old parts that the new set no longer reaches.
 */
#include "app/tasks/LSplitZipTask.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipSplit.h"
#include "archive/zip/LZipVolumes.h"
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

// The worker fills errorText in the caller's record, which is held by reference, so the record
// must live until the run ends.
LTaskResult RunSplitZipTask(void* ownerView, LSplitZipRecord& record) {
    return LRunProgressTask(ownerView, kSplitTaskTitle, 0,
                            [&record](LWaitable& progress) { return LSplitZipWorker(progress, &record); });
}

// Part 1 gives the size because the last part may be shorter; 0 means that it was not found or is
// no regular file.
std::uint64_t LSplitPartSizeOf(const char* lastPath) {
    LShortString base, first;
    if (!LZipSplitPartBase(base, lastPath) || !FindSplitPart(first, base.c_str(), 1)) return 0;
    struct stat st;
    return stat(first.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

LTaskResult LReplaceSplitSet(LWaitable& progress, const char* singleFile, const char* lastPath, std::uint64_t partSize,
                             LShortString& errorText) {
    LShortString folder, title;
    if (!PathGetFolder(folder, lastPath) || PathGetFileNameNoExt(title, lastPath) < 0) {
        errorText.Set("Invalid save location. The output drive and/or folder does not exist.");
        return LTaskResult::Failed;
    }
    // Listed before writing, so only parts that were there already can be deleted below.
    const std::vector<std::string> before = LZipExistingSplitParts(folder.c_str(), title.c_str());
    const LTaskResult split =
        LZipWriteSplitArchive(&progress, singleFile, folder.c_str(), title.c_str(), partSize, errorText);
    if (split != LTaskResult::Done) return split;
    // Parts of the old set beyond the new set's last disk belong to nothing now.
    std::uint8_t record[kZipEndRecordSize];
    LZipEndInfo end;
    if (!LZipReadEndOfCentralDirectory(lastPath, record, &end)) return LTaskResult::Done;
    for (const std::string& part : before) {
        // thisDisk counts from 0: for a new set of four parts it is 3, so .z03 stays and an old
        // .z04 goes.
        const std::string digits = part.substr(part.rfind(".z") + 2);
        if (std::stoul(digits) > end.thisDisk) unlink(part.c_str());
    }
    return LTaskResult::Done;
}
