/*
 * Cuts a zip into numbered parts beside a last file and keeps the folder consistent with the new
 * set. The worker splits the target path into folder and title, refuses existing files unless
 * replacing was agreed, has the set written, and then removes surplus parts of an older set. The
 * other functions run it as a task, measure an existing set's part size, or call it to replace a
 * set.
 */
#include "app/headless/tasks/LSplitZipTask.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archive/zip/LZipEndRecord.h"
#include "archive/zip/LZipSplit.h"
#include "archive/zip/LZipVolumes.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LLowDiskSpace.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LWaitable.h"

std::vector<std::string> LExistingSplitSet(const char* lastPath) {
    std::vector<std::string> found;
    LShortString folder, title;
    if (!PathGetFolder(folder, lastPath) || PathGetFileNameNoExt(title, lastPath) < 0) return found;
    struct stat st;
    // lstat does not follow links, so a symbolic link under that name counts as existing even when
    // its target is gone.
    if (lstat(lastPath, &st) == 0) found.emplace_back(lastPath);
    for (const std::string& part : LZipExistingSplitParts(folder.c_str(), title.c_str())) found.push_back(part);
    return found;
}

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
    // The look at the disk comes before anything is written; afterwards the new set's own files
    // would be found as well.
    const std::vector<std::string> before = LExistingSplitSet(record->targetPath.c_str());
    if (!record->replace && !before.empty()) {
        record->errorText.Format("\"%s\" already exists.", before.front().c_str());
        return LTaskResult::Failed;
    }
    progress.SetDeterminate();
    const LTaskResult split = LZipWriteSplitArchive(&progress, record->sourcePath.c_str(), folder.c_str(),
                                                    title.c_str(), record->splitSize, record->errorText);
    if (split != LTaskResult::Done) return split;
    // Parts of an older set beyond the new set's last disk belong to nothing now.
    std::uint8_t end[kZipEndRecordSize];
    LZipEndInfo info;
    if (!LZipReadEndOfCentralDirectory(record->targetPath.c_str(), end, &info)) return LTaskResult::Done;
    for (const std::string& part : LZipExistingSplitParts(folder.c_str(), title.c_str())) {
        // Disks count from 0 and parts from 1, and the last disk is the ".zip" itself, so its disk
        // number equals the number of parts. For name.z01, name.z02 and name.zip it is 2: ".z02"
        // stays, while an old ".z03" gives 3 > 2 and is deleted.
        if (std::stoul(part.substr(part.rfind(".z") + 2)) > info.thisDisk) unlink(part.c_str());
    }
    return LTaskResult::Done;
}

LTaskResult RunSplitZipTask(void* ownerView, LSplitZipRecord& record) {
    return LRunWatchedProgressTask(ownerView, kSplitTaskTitle, record.outOfSpace,
                                   [&record](LWaitable& progress) { return LSplitZipWorker(progress, &record); });
}

std::uint64_t LSplitPartSizeOf(const char* lastPath) {
    LShortString base, first;
    // The first part stands for the set's part size. A missing part, or one that is not a regular
    // file, gives 0.
    if (!LZipSplitPartBase(base, lastPath) || !FindSplitPart(first, base.c_str(), 1)) return 0;
    struct stat st;
    return stat(first.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

LTaskResult LReplaceSplitSet(LWaitable& progress, const char* singleFile, const char* lastPath, std::uint64_t partSize,
                             LShortString& errorText) {
    LSplitZipRecord record;
    record.sourcePath.Set(singleFile);
    record.targetPath.Set(lastPath);
    PathGetFileName(record.targetFileName, lastPath);
    record.splitSize = partSize;
    record.replace = true;
    const LTaskResult result = LSplitZipWorker(progress, &record);
    // The text is copied whatever the result, so the caller's earlier text does not survive the
    // call.
    errorText = record.errorText;
    return result;
}
