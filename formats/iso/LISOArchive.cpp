/*
 * Presents a disc image as a read-only archive: it lists the volume's nodes as archive items and
 * extracts or opens them from the same tree. A listing parses the image inside a progress task and
 * keeps the reader together with its path. Extraction reuses that tree while the path matches and
 * parses the image afresh otherwise. Opening an item is an extraction into the working folder
 * followed by a check of what arrived there.
 */
#include "formats/iso/LISOArchive.h"

#include <sys/stat.h>
#include <unistd.h>

#include "archive/LLongNamesText.h"
#include "formats/iso/LImageExtraction.h"
#include "formats/iso/LImageItems.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/threads/LWaitable.h"

namespace {


}  // namespace

LISOArchive::LISOArchive() : LISOArchive("ISO and IMG") {}

// The base class gets the refusal text for changes, worded with this format's name, so a subclass
// only has to pass its own.
LISOArchive::LISOArchive(const char* formatName) : LReadOnlyArchive(ReadOnlyRefusal(formatName)) {
    editable = false;
    ownsCacheCopy = true;
}

// By default there is nothing to prepare. An override that returns anything but Done keeps the
// image from being opened, and ListImage hands its result on; it should set errorText itself when
// it fails.
LTaskResult LISOArchive::PrepareImage(LWaitable&, const std::string&) { return LTaskResult::Done; }

// Works on locals and touches items and the kept tree only after success. Callers clear items
// first, as ReadContents does, because the pointer is simply replaced.
LTaskResult LISOArchive::ListImage(const std::string& imagePath, void* ownerView) {
    auto reader = std::make_unique<LUdfImageReader>();
    LArchiveItem* list = nullptr;
    bool complete = true;
    const LTaskResult code = LRunProgressTask(ownerView, "Reading Contents ...", 0, [&](LWaitable& progress) {
        PreventSleepBegin(this);
        progress.SetStatusText(imagePath.c_str(), 0);
        // The steps hand result along and do not return early, so PreventSleepEnd is reached after
        // a failure or a cancellation as well.
        LTaskResult result = PrepareImage(progress, imagePath);
        if (result == LTaskResult::Done && !reader->Open(imagePath.c_str())) {
            errorText.Set(std::string_view(reader->ErrorText()));
            result = LTaskResult::Failed;
        }
        if (result == LTaskResult::Done && progress.IsSignalled()) result = LTaskResult::Cancelled;
        if (result == LTaskResult::Done) complete = AppendImageNodeItems(*reader->GetRootNode(), list);
        PreventSleepEnd();
        return result;
    });
    if (code != LTaskResult::Done) {
        LArchiveItemList::Clear(list);
        return code;
    }
    items = list;
    // Names too long to list do not fail the listing; the result is Done and errorText carries the
    // notice.
    if (!complete) errorText = kLongNamesNotListedText;
    // The reader owns the nodes, so it is kept for ExtractImage. Tree and path are set together,
    // as the path decides whether the tree may be reused.
    tree_ = std::move(reader);
    treeImagePath_ = imagePath;
    return LTaskResult::Done;
}

// Drops the old listing before reading, so after a failure no items or tree of an earlier image
// remain. A null or empty path means the archive's own.
LArchiveResult LISOArchive::ReadContents(const char* archivePath, void* ownerView) {
    LArchiveItemList::Clear(items);
    tree_.reset();
    treeImagePath_.clear();
    errorText = "";
    if (archivePath == nullptr || *archivePath == 0) archivePath = path.c_str();
    const LTaskResult code = ListImage(archivePath, ownerView);
    if (code != LTaskResult::Done) return LArchiveResultFromTask(code);
    RefreshModificationTime();
    isEmpty = items == nullptr;
    return LArchiveResult::Done;
}

// Null names stand for the whole image, while a list selects. The two must not be confused, since
// a list without a usable name extracts nothing.
LArchiveResult LISOArchive::ExtractImage(const std::string& imagePath, const char* destinationFolder, const LStringList* names,
                              const LExtractOptions& options) {
    errorText = "";
    LImageExtractJob job;
    job.imagePath = imagePath;
    job.destination = destinationFolder != nullptr ? destinationFolder : "";
    job.options = options;
    job.owner = owner;
    for (std::uint64_t i = 0; names != nullptr && i < names->count; ++i) {
        if ((*names)[i] != nullptr && *(*names)[i] != 0) job.names.emplace_back((*names)[i]);
    }
    // Null and empty names were skipped above; if none is left there is no work, and no task is
    // started.
    if (names != nullptr && job.names.empty()) return LArchiveResult::Done;

    // The tree of the listing serves when it was read from this image;
    // otherwise the image is read again, inside the task.
    std::unique_ptr<LUdfImageReader> fresh;
    const LTaskResult code = LRunProgressTask(owner, "Extracting", 0, [&](LWaitable& progress) {
        if (tree_ && treeImagePath_ == imagePath) {
            job.root = tree_->GetRootNode();
        } else {
            fresh = std::make_unique<LUdfImageReader>();
            if (!fresh->Open(imagePath.c_str())) {
                job.errorText = fresh->ErrorText();
                return LTaskResult::Failed;
            }
            // The job holds a bare pointer into the tree, which is why fresh is declared outside
            // the task and lives until the function returns.
            job.root = fresh->GetRootNode();
        }
        return names == nullptr ? ExtractAllImageItemsWorker(progress, job) : ExtractSelectedImageItemsWorker(progress, job);
    });
    // Copied whatever the result, so a problem the worker noted is shown even if the task ended as
    // Done.
    if (!job.errorText.empty()) errorText.Set(std::string_view(job.errorText));
    outOfSpace = job.outOfSpace;
    return LArchiveResultFromTask(code);
}

LArchiveResult LISOArchive::ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                              const LExtractOptions& options) {
    // Passing null on would make ExtractImage extract everything.
    if (names == nullptr) return LArchiveResult::Done;
    return ExtractImage(archivePath != nullptr && *archivePath ? archivePath : path.c_str(), destinationFolder, names,
                        options);
}

LArchiveResult LISOArchive::ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) {
    return ExtractImage(archivePath != nullptr && *archivePath ? archivePath : path.c_str(), destinationFolder, nullptr,
                        options);
}

// Uses two forms of the path: the item's own name selects it in the image, and the normalized one
// says where it lies in the working folder. A name that cannot be normalized is refused with a
// text before anything is written.
int LISOArchive::OpenItem(LArchiveItem* item, void*) {
    if (item == nullptr || item->isFolder) return 1;
    LShortString fullName;
    if (!PathJoin(fullName, item->folder.c_str(), item->name.c_str())) return 1;
    LShortString normalized;
    const LEntryNameVerdict verdict = LNormalizeEntryName(fullName.c_str(), normalized);
    LShortString target;
    if (verdict != LEntryNameVerdict::Ok) {
        LString text;
        LDescribeEntryRefusal(text, fullName.c_str(), verdict);
        errorText.Set(text.c_str());
        return 1;
    }
    if (!PrepareWorkingFolder() || !PathJoin(target, workingFolder.c_str(), normalized.c_str())) return 1;
    LStringList names(2);
    names.Add(fullName.c_str());
    LExtractOptions options;
    // A copy left by an earlier opening is replaced, so the application gets the image's current
    // data.
    options.overwriteMode = kExtractOverwriteAll;
    if (ExtractFiles(path.c_str(), workingFolder.c_str(), &names, options) != LArchiveResult::Done) return 1;
    // Looked at below the working folder only: a link on the way is never followed.
    LExtractDestination folder;
    struct stat info {};
    // Only a regular file is passed on; an item that was extracted as a symbolic link is not
    // opened.
    if (folder.Open(workingFolder.c_str()) != 0 || folder.StatEntry(normalized.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        return 1;
    }
    return OpenURL(target.c_str()) ? 0 : 1;
}

// Uses a reader of its own and leaves the kept tree alone. If the image cannot be read the
// formatter gets a null root, and the method still returns true because the text is filled in
// either way.
bool LISOArchive::GetItemPropertiesText(const char* itemPath, LString& text) {
    LUdfImageReader reader;
    const bool read = reader.Open(path.c_str());
    LFormatImageItemProperties(text, read ? reader.GetRootNode() : nullptr, itemPath);
    return true;
}
