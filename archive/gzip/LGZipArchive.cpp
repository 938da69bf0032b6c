/*
 * Presents a gzip file as an archive of one item. Listing checks the first two bytes and builds
 * the item from the file's name, size and time. Both extraction methods and OpenItem go through
 * Extract, which fills a job, runs the worker in a progress task and copies the job's error back.
 * LGZipItemName supplies the name in each of these places, so listing, extracting and opening
 * start from the same one.
 */
#include "archive/gzip/LGZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/LExtractBaseFolder.h"
#include "archive/LReadOnlyArchive.h"
#include "archive/gzip/LGZipExtractor.h"
#include "archive/gzip/LGZipStream.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LProgressTask.h"

LGZipArchive::LGZipArchive() { editable = false; }

bool LGZipArchive::Refuse() {
    errorText.Set(LReadOnlyArchive::ReadOnlyRefusal("Gzip").c_str());
    return false;
}

// Old items and the contentsRead flag are dropped before any check, so a failed read leaves no
// stale listing.
LArchiveResult LGZipArchive::ReadContents(const char* archivePath, void*) {
    LArchiveItemList::Clear(items);
    errorText = "";
    contentsRead = false;
    if (archivePath == nullptr) archivePath = path.c_str();
    // The file is looked at, not decompressed: a file that is not gzip is
    // refused now rather than handed out as its own bytes later.
    const int fd = open(archivePath, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    unsigned char magic[2] = {};
    // Each test guards the next: fstat runs only on an open descriptor and pread only on a regular
    // file. A one-byte file is therefore readable but not gzip, and gets the format text.
    const bool readable = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool gzip = readable && pread(fd, magic, 2, 0) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
    if (fd >= 0) close(fd);
    if (!gzip) {
        errorText = readable ? kGZipNotGzipText : "The archive cannot be opened.";
        return LArchiveResult::Failed;
    }
    auto* item = new LArchiveItem();
    item->name.Set(LGZipItemName(archivePath).c_str());
    item->size = static_cast<std::uint64_t>(info.st_size);
    item->packedSize = 0;
    item->time = info.st_mtime;
    LInsertArchiveItemSorted(items, item);
    contentsRead = true;
    isEmpty = false;
    RefreshModificationTime();
    return LArchiveResult::Done;
}

LArchiveResult LGZipArchive::Extract(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) {
    errorText = "";
    LGZipExtractJob job;
    job.archivePath = archivePath ? archivePath : path.c_str();
    job.destination = destinationFolder ? destinationFolder : "";
    job.itemName = LGZipItemName(job.archivePath.c_str());
    job.options = options;
    job.owner = owner;
    // The lambda captures job by reference, and the results are read from it only after the task
    // has returned.
    const LTaskResult code = LRunProgressTask(owner, "Extracting", 0, [&](LWaitable& progress) {
        return LGZipExtractWorker(progress, job);
    });
    errorText.Set(job.errorText.c_str());
    outOfSpace = job.outOfSpace;
    return LArchiveResultFromTask(code);
}

LArchiveResult LGZipArchive::ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList*,
                               const LExtractOptions& options) {
    // The one item sits at the top of the archive: inside a base folder
    // there is nothing to extract.
    const LExtractBaseFolder base(options.baseFolder.c_str());
    if (!base.IsUsable()) {
        errorText.Set(base.Refusal().c_str());
        return LArchiveResult::Failed;
    }
    std::string itemName;
    std::string placed;
    // With base folder "docs" and archive a.b.gz, the item a.b is not below the base, so the call
    // succeeds with nothing written. A name that fails normalization goes on to Extract, where the
    // worker fails with a text.
    if (LNormalizeEntryName(LGZipItemName(archivePath ? archivePath : path.c_str()).c_str(), itemName) ==
            LEntryNameVerdict::Ok &&
        base.Locate(itemName, placed) != LExtractBaseFolder::Place::Below) {
        errorText = "";
        return LArchiveResult::Done;
    }
    return Extract(archivePath, destinationFolder, options);
}

LArchiveResult LGZipArchive::ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) {
    return Extract(archivePath, destinationFolder, options);
}

int LGZipArchive::OpenItem(LArchiveItem* item, void*) {
    if (item == nullptr || !PrepareWorkingFolder()) return 1;
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    const LArchiveResult result = Extract(path.c_str(), workingFolder.c_str(), options);
    // A cancelled extraction answers 1, so 2 is kept for a real failure.
    if (result != LArchiveResult::Done) return result == LArchiveResult::Failed ? 2 : 1;
    LShortString target;
    if (!PathJoin(target, workingFolder.c_str(), LGZipItemName(path.c_str()).c_str())) return 1;
    return OpenURL(target.c_str()) ? 0 : 1;
}
