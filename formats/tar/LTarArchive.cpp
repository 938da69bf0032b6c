/*
 * Lists, extracts and changes tar archives. ReadContents fills items and entryCount, on which the
 * later operations rely. Adding, moving and renaming hand Rebuild a function that changes a folder
 * tree holding the unpacked archive, and Rebuild then packs that tree as the new archive. Deleting
 * copies the entries that stay without unpacking them, and takes the way through Rebuild only when
 * a hard link would lose its data. Changes need temporaryFolder to be set beforehand, and failures
 * leave their text in errorText.
 */
#include "formats/tar/LTarArchive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/LAddQuestions.h"
#include "archive/LArchiveNameHelpers.h"
#include "archive/LFolderUtilities.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "formats/tar/LTarExtractor.h"
#include "formats/tar/LTarListing.h"
#include "formats/tar/LTarEntryRemoval.h"
#include "formats/tar/LTarRebuild.h"
#include "formats/tar/LTarSource.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LFileCopy.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LRenameNoReplace.h"
#include "foundation/files/LSiblingFolder.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitHandler.h"

namespace {

// Shared by Rebuild and DeleteItems, which both write only plain tar and gzip.
constexpr const char* kNotRebuildableText =
    "The archive cannot be changed: it is compressed in a way it cannot be written again.";

// An item's full name inside the archive, as listed.
std::string ItemPath(const LArchiveItem* item) {
    // No item gives an empty path. MoveItems relies on this: without a destination item the target
    // is the top level of the archive.
    if (item == nullptr) return std::string();
    std::string full = item->folder.c_str();
    if (!item->name.IsEmpty()) {
        if (!full.empty()) full += '/';
        full += item->name.c_str();
    }
    return LTarListedName(full);
}

std::string JoinEntry(const std::string& folder, const std::string& name) {
    // The folder is brought to its listed form first, so one that comes out empty adds no leading
    // '/' to the name.
    const std::string cleanFolder = LTarListedName(folder);
    return cleanFolder.empty() ? name : cleanFolder + "/" + name;
}

// The item's place in the tree (false when its name is no safe path).
bool TreePath(const std::string& tree, const std::string& entry, std::string& path) {
    std::string relative;
    // Callers create, rename and delete at the path made here, so a name that the check refuses
    // must never become a path. On refusal path is left as it was.
    if (LNormalizeEntryName(entry.c_str(), relative) != LEntryNameVerdict::Ok) return false;
    path = tree + "/" + relative;
    return true;
}

// The stored name of a listed item (a folder's without its trailing '/').
std::string StoredPath(const LArchiveItem* item) {
    // An item without a stored name counts as stored under its listed one.
    return item->storedName.IsEmpty() ? ItemPath(item) : std::string(item->storedName.c_str());
}

// Two files stored under different names that would become one file of the
// rebuilt archive ("/abs.txt" and "abs.txt"): the text that names them, or
// "" when there are none. Entries stored twice under one name are the
// archive's own versions of a file, of which tar keeps the last.
std::string MergedNames(const LArchiveItem* items) {
    // Maps each listed name to the stored name that was met first under it.
    std::unordered_map<std::string, std::string> storedOf;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next) {
        // Two entries for one folder just become that folder and lose nothing, so only other items
        // are compared.
        if (item->isFolder) continue;
        // When the listed name is known already, emplace changes nothing and points at the earlier
        // stored name. With "/abs.txt" first, "abs.txt" finds that entry, differs from it and is
        // reported.
        const auto [at, added] = storedOf.emplace(ItemPath(item), StoredPath(item));
        if (added || at->second == StoredPath(item)) continue;
        return "The archive cannot be changed: \"" + at->second + "\" and \"" + StoredPath(item) +
               "\" would become one item.";
    }
    return std::string();
}

// Every entry is stored under "./", as `tar cf x.tar .` stores them.
bool AllDotted(const LArchiveItem* items) {
    // An empty list is not dotted; the loop alone would answer true for it.
    if (items == nullptr) return false;
    for (const LArchiveItem* item = items; item != nullptr; item = item->next)
        if (std::string_view(item->storedName.c_str()).substr(0, 2) != "./") return false;
    return true;
}

bool IsSameFile(const char* a, const char* b) {
    struct stat first {}, second {};
    // Device and inode together identify a file, and stat follows links, so a symbolic or hard
    // link to the archive counts as the archive. A path that cannot be examined matches nothing.
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Bytes of the regular files at and below the path (links not followed).
std::uint64_t TreeSize(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return 0;
    if (S_ISDIR(info.st_mode)) return LGetFolderSize(path.c_str(), true);
    // Links, pipes and other special files count as 0, as does a path that cannot be examined.
    return S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

LTarArchive::LTarArchive() { editable = true; }

bool LTarArchive::IsEditable() {
    LShortString tool;
    // The flag alone is not enough: Rebuild needs the 7-Zip tool, so without it the archive counts
    // as read-only.
    return editable && L7ZipArchive::EnsureToolInstalled(tool);
}

// ---- Reading ----

LArchiveResult LTarArchive::ReadContents(const char* archivePath, void* ownerView) {
    // The old list goes first, so a read that fails or is cancelled leaves no items of an earlier
    // read behind.
    LArchiveItemList::Clear(items);
    errorText = "";
    entryCount = 0;
    if (archivePath == nullptr) archivePath = path.c_str();
    LTarListing listing;
    const LTaskResult code = LRunProgressTask(ownerView, "Reading Contents ...", 0,
                                      [&](LWaitable& progress) { return LTarListContents(progress, archivePath, listing); });
    if (code != LTaskResult::Done) {
        // Items listed before the stop have not been handed to anyone yet, so they are freed here.
        LArchiveItemList::Clear(listing.items);
        if (code == LTaskResult::Cancelled) return LArchiveResult::Cancelled;
        errorText.Set(listing.errorText.c_str());
        return LArchiveResult::Failed;
    }
    // Ownership of the list passes to this object; the next ReadContents frees it.
    items = listing.items;
    entryCount = listing.entryCount;
    isEmpty = items == nullptr;
    LShortString archiveExtension;
    PathGetExtension(archiveExtension, archivePath);
    // The extension is compared with its dot and without regard to case, so "A.TGZ" counts too.
    isTgz = strcasecmp(archiveExtension.c_str(), ".tgz") == 0;
    // A listing can succeed and still bring a message, so Done does not mean that errorText is
    // empty.
    if (!listing.errorText.empty()) errorText.Set(listing.errorText.c_str());
    RefreshModificationTime();
    return LArchiveResult::Done;
}

bool LTarArchive::GetItemPropertiesText(const char* itemPath, LString& text) {
    return LTarFormatItemProperties(path.c_str(), itemPath, text);
}

// ---- Extracting ----

LArchiveResult LTarArchive::RunExtraction(const char* archivePath, const char* destinationFolder, const LExtractOptions& options,
                               bool everything, const LStringList* names) {
    errorText = "";
    // Carries the request to the worker and brings errorText and outOfSpace back; both are copied
    // out after the task has ended, whatever its result.
    LTarExtractJob job;
    job.archivePath = archivePath ? archivePath : path.c_str();
    job.destination = destinationFolder ? destinationFolder : "";
    job.everything = everything;
    for (std::uint64_t i = 0; names != nullptr && i < names->count; ++i) {
        if ((*names)[i] != nullptr && *(*names)[i] != 0) job.names.emplace_back((*names)[i]);
    }
    job.options = options;
    // The base folder applies only to chosen names; for the whole archive the job's field is left
    // alone.
    if (!everything) job.baseFolder = options.baseFolder.c_str();
    job.owner = owner;
    job.entryCount = entryCount;
    const LTaskResult code = LRunProgressTask(owner, "Extracting", 0,
                                      [&](LWaitable& progress) { return LTarExtractWorker(progress, job); });
    errorText.Set(job.errorText.c_str());
    outOfSpace = job.outOfSpace;
    return LArchiveResultFromTask(code);
}

LArchiveResult LTarArchive::ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) {
    return RunExtraction(archivePath, destinationFolder, options, true, nullptr);
}

LArchiveResult LTarArchive::ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                              const LExtractOptions& options) {
    return RunExtraction(archivePath, destinationFolder, options, false, names);
}

// Unpacks the one item into the working folder and hands the file to OpenURL. Returns 0 on success
// and 1 for every failure.
int LTarArchive::OpenItem(LArchiveItem* item, void*) {
    const std::string entry = ItemPath(item);
    std::string target;
    // The target is worked out under the same folder that the extraction writes to, so the file
    // can be found there afterwards.
    if (entry.empty() || !PrepareWorkingFolder() || !TreePath(workingFolder.c_str(), entry, target)) return 1;
    LStringList names(2);
    names.Add(entry.c_str());
    LExtractOptions options;
    // A copy left by an earlier opening is replaced without a question.
    options.overwriteMode = kExtractOverwriteAll;
    if (ExtractFiles(path.c_str(), workingFolder.c_str(), &names, options) != LArchiveResult::Done) return 1;
    struct stat info {};
    // The file is looked for on disk instead of being inferred from Done. lstat accepts a link
    // even when what it points to is missing.
    if (lstat(target.c_str(), &info) != 0) return 1;
    return OpenURL(target.c_str()) ? 0 : 1;
}

// ---- Rebuilding ----

bool LTarArchive::IsArchiveItself(const char* sourcePath) {
    // Equal text settles it without touching the disk; otherwise the files are compared, which
    // finds other spellings and links. On a match errorText is set here, so callers only have to
    // return false.
    if (sourcePath == nullptr || (strcmp(sourcePath, path.c_str()) != 0 && !IsSameFile(sourcePath, path.c_str()))) {
        return false;
    }
    errorText = kAddArchiveToItselfText;
    return true;
}

bool LTarArchive::Rebuild(LWaitable* progress,
                          const std::function<bool(LWaitable& progress, const std::string& tree)>& change,
                          const bool* unchanged) {
    // Takes the place of a missing progress object, so the code below can use task without null
    // tests.
    LWaitHandler nobody;
    LWaitable& task = progress != nullptr ? *progress : nobody;
    LShortString tool;
    LString missing;
    // Asked before anything is unpacked, because the packing at the end cannot do without the
    // tool.
    if (!L7ZipArchive::EnsureToolInstalled(tool, &missing)) {
        errorText.Set(missing.c_str());
        return false;
    }
    // A missing archive is made new, compressed as its name says.
    struct stat existing {};
    // Only ENOENT makes the archive new. Any other failure, such as a folder that may not be
    // searched, must not pass for a missing archive, or a new one would be built in place of the
    // old.
    const bool fresh = lstat(path.c_str(), &existing) != 0 && errno == ENOENT;
    // For a new archive ".tar" in any case means no compression and every other extension means
    // gzip. An existing one keeps the compression detected, so a change does not alter it.
    const LTarCompression compression = fresh ? (strcasecmp(extension.c_str(), ".tar") == 0 ? LTarCompression::None
                                                                                  : LTarCompression::Gzip)
                                              : LDetectFileCompression(path.c_str());
    if (compression != LTarCompression::None && compression != LTarCompression::Gzip) {
        errorText = kNotRebuildableText;
        return false;
    }
    // items describes an archive that exists, so a new one has no names to compare.
    if (!fresh) {
        const std::string merged = MergedNames(items);
        if (!merged.empty()) {
            errorText.Set(std::string_view(merged));
            return false;
        }
    }
    // Must live until LTarRebuildArchive has returned, because the packing reads from it.
    LSiblingTemporaryFolder tree;
    // An empty temporaryFolder is refused before the path is joined; the result would be "/tree",
    // at the root of the file system.
    if (temporaryFolder.IsEmpty() || !tree.Create((std::string(temporaryFolder.c_str()) + "/tree").c_str())) {
        errorText = "The archive cannot be changed: no private folder could be made.";
        return false;
    }

    // Every entry as it is; one that cannot be would be lost from the rebuilt archive.
    LTarExtractJob extraction;
    extraction.archivePath = path.c_str();
    extraction.destination = tree.Path();
    // Of several entries with one name the later replaces the earlier without a question, which
    // matches tar's own rule that the last one counts.
    extraction.options.overwriteMode = kExtractOverwriteAll;
    extraction.askAboutSuspicious = false;
    extraction.entryCount = entryCount;
    // Runs the worker directly under the caller's task, not through LRunProgressTask as
    // RunExtraction does.
    const LTaskResult extracted = fresh ? LTaskResult::Done : LTarExtractWorker(task, extraction);
    // The worker can end with Done and still list problems, so both are tested. The archive itself
    // has not been touched yet.
    if (extracted != LTaskResult::Done || !extraction.problems.empty()) {
        errorText.Format("The archive cannot be changed: %s",
                         extraction.errorText.empty() ? "it cannot be read." : extraction.errorText.c_str());
        return false;
    }
    // The change function sets errorText itself when it fails; nothing is added here. Leaving now
    // still keeps the archive as it was.
    if (task.IsSignalled() || !change(task, tree.Path())) return false;
    // A pointer, because the value is known only after the change function has run. When nothing
    // changed, the packing is skipped and the call still succeeds.
    if (unchanged != nullptr && *unchanged) return true;

    task.SetStatusText("Building archive ...", 0);
    task.SetIndeterminate();
    LTarRebuildJob rebuild;
    rebuild.toolPath = tool.c_str();
    rebuild.tree = tree.Path();
    rebuild.scratchFolder = temporaryFolder.c_str();
    rebuild.archivePath = path.c_str();
    rebuild.gzip = compression == LTarCompression::Gzip;
    // Keeps the "./" style only when every old entry had it; a new archive has no style to keep.
    rebuild.dotted = !fresh && AllDotted(items);
    if (LTarRebuildArchive(task, rebuild) != LTaskResult::Done) {
        errorText.Set(rebuild.errorText.c_str());
        return false;
    }
    // Needed here as after ReadContents, since the archive file has just been written anew.
    RefreshModificationTime();
    return true;
}

bool LTarArchive::AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                          int) {
    errorText = "";
    if (sourcePath == nullptr || *sourcePath == 0 || IsArchiveItself(sourcePath)) return false;
    struct stat source {};
    // lstat looks at the source itself, so a link whose target is missing is still found.
    if (lstat(sourcePath, &source) != 0) {
        errorText.Format("The file %s cannot be found.", sourcePath);
        return false;
    }
    // When its flag is set, the override wins over the folder passed in, even if the override is
    // empty.
    const std::string folder = useTargetFolderOverride ? targetFolderOverride.c_str() : targetFolder ? targetFolder : "";
    LShortString fileName;
    PathGetFileName(fileName, sourcePath);
    std::string entry = JoinEntry(folder, fileName.c_str());
    // A folder of the archive already has that name: the new item takes
    // "title(1).ext", "title(2).ext", ... whichever is free.
    const auto namesFolder = [&](const std::string& name) {
        // A folder need not have an entry of its own: it is also known by an item that lies
        // directly in it. Case is ignored in both tests.
        for (const LArchiveItem* it = items; it != nullptr; it = it->next) {
            if (strcasecmp(it->folder.c_str(), name.c_str()) == 0 ||
                (it->isFolder && strcasecmp(ItemPath(it).c_str(), name.c_str()) == 0)) {
                return true;
            }
        }
        return false;
    };
    // Only items that are not folders are renamed; an added folder is merged into the one that has
    // its name.
    if (!S_ISDIR(source.st_mode)) {
        LShortString title, extension;
        PathGetFileNameNoExt(title, fileName.c_str());
        PathGetExtension(extension, fileName.c_str());
        // Each try starts again from the original title, so numbers do not pile up: "a.txt"
        // becomes "a(1).txt", then "a(2).txt". The search gives up after 9999.
        for (int n = 1; namesFolder(entry) && n < 10000; ++n) {
            LShortString renamed;
            renamed.Format("%s(%d)%s", title.c_str(), n, extension.c_str());
            entry = JoinEntry(folder, renamed.c_str());
        }
    }

    const bool done = Rebuild(progress, [&](LWaitable& task, const std::string& tree) {
        std::string target;
        if (!TreePath(tree, entry, target)) {
            errorText.Format("\"%s\" is no name an item can have.", entry.c_str());
            return false;
        }
        LShortString parent;
        PathGetFolder(parent, target.c_str());
        // The target folder may be new to the archive, so the tree need not hold it yet.
        LCreateFolderRecursive(parent.c_str());
        if (S_ISDIR(source.st_mode)) {
            // Something that is not a folder must make way for the folder; a folder already there
            // stays and receives the new contents.
            if (LFileExists(target.c_str()) && !LFolderExists(target.c_str())) unlink(target.c_str());
            if (!LCopyFolderTree(sourcePath, target.c_str())) {
                errorText.Format("The folder %s could not be copied.", sourcePath);
                return false;
            }
            return true;
        }
        // A file cannot be copied onto a folder, so one still standing at that place goes first,
        // with all it holds.
        if (LFolderExists(target.c_str())) LDeleteFolderTreeForce(target.c_str());
        const LTaskResult copied = LCopyFileWithProgress(&task, sourcePath, target.c_str());
        // A cancel also ends the change but leaves no text, since nothing went wrong.
        if (copied == LTaskResult::Failed) errorText.Format("The file %s could not be copied.", sourcePath);
        return copied == LTaskResult::Done;
    });
    if (!done) return false;
    // item is filled only after the archive has been rebuilt. The member list items is not changed
    // here, though later checks for names in use read it.
    if (item != nullptr) {
        const std::size_t slash = entry.rfind('/');
        // "docs/a.txt" splits into folder "docs" and name "a.txt"; an entry without '/' is all
        // name and has an empty folder.
        item->name.Set(slash == std::string::npos ? entry.c_str() : entry.c_str() + slash + 1);
        item->folder.Set(std::string_view(entry).substr(0, slash == std::string::npos ? 0 : slash));
        item->isFolder = S_ISDIR(source.st_mode);
        item->time = source.st_mtime;
        // Tar records no packed size for an entry, so both fields take the file's size; anything
        // but a regular file gets 0.
        item->size = item->packedSize = S_ISREG(source.st_mode) ? static_cast<std::uint64_t>(source.st_size) : 0;
    }
    return true;
}

bool LTarArchive::AddFiles(LWaitable* progress, const LStringList* sources, int, const char* basePath,
                           const char* targetFolder) {
    errorText = "";
    if (progress != nullptr) progress->SetStatusText("Preparing ...", 0);
    LShortString baseFolder;
    // basePath names something inside the base folder; only its folder part is kept.
    PathGetFolder(baseFolder, basePath ? basePath : "");
    sourceBaseFolder = baseFolder;
    std::vector<std::string> paths;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; sources != nullptr && i < sources->count; ++i) {
        const char* source = (*sources)[i];
        if (source == nullptr || *source == 0) continue;
        // One source that is the archive itself refuses the whole call, before anything is
        // unpacked.
        if (IsArchiveItself(source)) return false;
        paths.emplace_back(source);
        // The sum serves only to tell whether there is any data to add.
        total += TreeSize(source);
    }
    if (total == 0) {
        ShowAddEmptyFolder(owner);
        errorText = kAddEmptyFolderText;
        return false;
    }

    // The closing '/' keeps "/data/in" from matching "/data/input/a.txt".
    const std::string basePrefix = baseFolder.IsEmpty() ? std::string() : std::string(baseFolder.c_str()) + "/";
    return Rebuild(progress, [&](LWaitable& task, const std::string& tree) {
        task.SetStatusText("Preparing ...", 0);
        bool skipAll = false;
        for (const std::string& source : paths) {
            if (task.IsSignalled()) return false;
            LShortString fileName;
            PathGetFileName(fileName, source.c_str());
            // With the prefix "/data/in/", the source "/data/in/sub/a.txt" becomes "sub/a.txt" and
            // keeps its folder. A source outside the base folder keeps only its own name.
            const std::string relative = !basePrefix.empty() && source.compare(0, basePrefix.size(), basePrefix) == 0
                                             ? source.substr(basePrefix.size())
                                             : std::string(fileName.c_str());
            std::string target;
            if (!TreePath(tree, JoinEntry(targetFolder ? targetFolder : "", relative), target)) {
                errorText.Format("\"%s\" is no name an item can have.", relative.c_str());
                return false;
            }
            struct stat info {};
            // A source that has gone since it was counted is passed over, and the others go on.
            if (lstat(source.c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode)) {
                // Folders are made so that empty ones are kept; their files come as sources of their own.
                LCreateFolderRecursive(target.c_str());
                continue;
            }
            LShortString parent;
            PathGetFolder(parent, target.c_str());
            LCreateFolderRecursive(parent.c_str());
            // The name can be taken by an entry of the archive or by an earlier source of this
            // call. The file that is there stays, and the new one gets a name from LMakeCopyName.
            if (LFileExists(target.c_str())) {
                LShortString copyName;
                unsigned long counter = 1;
                if (!LMakeCopyName(copyName, target.c_str(), counter)) {
                    errorText.Format("\"%s\" is no name an item can have.", relative.c_str());
                    return false;
                }
                target = copyName.c_str();
            }
            char shown[kLShortStringSize];
            LShortenWithEllipsis(shown, sizeof shown, source.c_str(), 49);
            LShortString status;
            status.Format("%s... (%.2f MB)", shown, static_cast<double>(info.st_size) / 1048576.0);
            task.SetStatusText(status.c_str(), 1);
            const LTaskResult copied = LCopyFileWithProgress(&task, source.c_str(), target.c_str());
            if (copied == LTaskResult::Cancelled) return false;
            // Once skipAll is set, later failures pass without a question.
            if (copied == LTaskResult::Done || skipAll) continue;
            // Answer 2 stops the whole addition, and the archive stays as it was; 3 leaves out
            // this file and every later one that fails; any other answer leaves out just this one.
            const int answer = AskCopyFailure(owner, source.c_str());
            if (answer == 2) {
                errorText.Format("The file %s could not be copied.", source.c_str());
                return false;
            }
            if (answer == 3) skipAll = true;
        }
        return true;
    });
}

bool LTarArchive::MoveItems(LWaitable* progress, const char*, LArchiveItem* item,
                            LArchiveItem* destinationFolderItem) {
    errorText = "";
    if (progress != nullptr) progress->SetStatusText("Moving ...", 0);
    const std::string from = ItemPath(item);
    if (from.empty()) return false;
    const std::size_t slash = from.rfind('/');
    // Keeps the last part of the old path and puts it under the destination: "a/b.txt" moved into
    // "c" becomes "c/b.txt".
    const std::string to = JoinEntry(ItemPath(destinationFolderItem), from.substr(slash == std::string::npos ? 0 : slash + 1));
    // The item is there already, so the costly rebuild is saved.
    if (to == from) return true;
    return Rebuild(progress, [&](LWaitable&, const std::string& tree) {
        std::string source, target;
        if (!TreePath(tree, from, source) || !TreePath(tree, to, target) || !LFileExists(source.c_str())) {
            errorText.Format("\"%s\" cannot be moved.", from.c_str());
            return false;
        }
        // Moving "a" into "a/b" gives a target below the source and is refused; the '/' keeps "ab"
        // from being taken for a folder inside "a". This comes before the parent is made, which
        // would otherwise create folders inside the item being moved.
        if (target.compare(0, source.size() + 1, source + "/") == 0) {
            errorText.Format("\"%s\" cannot be moved into itself.", from.c_str());
            return false;
        }
        LShortString parent;
        PathGetFolder(parent, target.c_str());
        LCreateFolderRecursive(parent.c_str());
        // Does not overwrite: an item already at the target stays, and the move fails.
        if (LRenameNoReplace(source.c_str(), target.c_str()) != 0) {
            errorText.Format("\"%s\" cannot be moved: an item of that name exists already.", from.c_str());
            return false;
        }
        return true;
    });
}

bool LTarArchive::RenameItem(LWaitable* progress, const char*, LArchiveItem* item, LArchiveItem* renamedItem) {
    errorText = "";
    if (progress != nullptr) progress->SetStatusText("Renaming", 0);
    const std::string from = ItemPath(item);
    std::string newName = renamedItem == nullptr ? std::string() : renamedItem->name.c_str();
    // An item can carry its whole path in the folder field alone; the new name is then the last
    // part of that path.
    if (renamedItem != nullptr && newName.empty()) {
        const std::string full = ItemPath(renamedItem);
        newName = full.substr(full.rfind('/') == std::string::npos ? 0 : full.rfind('/') + 1);
    }
    // The new name must be a single part. A slash or backslash in it would turn the renaming into
    // a move, and "." and ".." are no names.
    if (from.empty() || newName.empty() || newName == "." || newName == ".." ||
        newName.find_first_of("/\\") != std::string::npos) {
        errorText.Format("\"%s\" is no name an item can have.", newName.c_str());
        return false;
    }
    const std::size_t slash = from.rfind('/');
    // Only the last part changes; the item stays in its folder, so no parent has to be made in the
    // tree.
    const std::string to = JoinEntry(slash == std::string::npos ? std::string() : from.substr(0, slash), newName);
    if (to == from) return true;
    return Rebuild(progress, [&](LWaitable&, const std::string& tree) {
        std::string source, target;
        if (!TreePath(tree, from, source) || !TreePath(tree, to, target) || !LFileExists(source.c_str())) {
            errorText.Format("\"%s\" cannot be renamed.", from.c_str());
            return false;
        }
        if (LRenameNoReplace(source.c_str(), target.c_str()) != 0) {
            errorText.Format("\"%s\" cannot be renamed: an item of that name exists already.", from.c_str());
            return false;
        }
        return true;
    });
}

bool LTarArchive::DeleteItems(LWaitable* progress, const char*, LArchiveItem* list) {
    errorText = "";
    if (progress != nullptr) progress->SetStatusText("Deleting ...", 0);
    std::vector<std::string> names;
    for (const LArchiveItem* it = list; it != nullptr; it = it->next) {
        const std::string name = ItemPath(it);
        // An item without a path is left out; if none remains, the call fails without a text.
        if (!name.empty()) names.push_back(name);
    }
    if (names.empty()) return false;

    // The entries that stay are copied byte for byte, without unpacking.
    const LTarCompression compression = LDetectFileCompression(path.c_str());
    if (compression != LTarCompression::None && compression != LTarCompression::Gzip) {
        errorText = kNotRebuildableText;
        return false;
    }
    LWaitHandler nobody;
    LWaitable& task = progress != nullptr ? *progress : nobody;
    LTarRemovalPlan plan;
    // Finds what to cut out without changing the archive, so each return up to the rebuild leaves
    // it as it was.
    const LTaskResult planned = LTarPlanRemoval(task, path.c_str(), names, plan);
    if (planned == LTaskResult::Cancelled) return false;
    if (planned == LTaskResult::Failed) {
        errorText.Format("The archive cannot be changed: %s", plan.errorText.c_str());
        return false;
    }
    // Names that are not in the archive leave it as it was.
    if (plan.spans.empty()) return true;
    if (!plan.linkLosesData) {
        LShortString tool;
        LString missing;
        // Only gzip needs the tool on this way. For a plain tar it is not looked for, and toolPath
        // stays empty.
        if (compression == LTarCompression::Gzip && !L7ZipArchive::EnsureToolInstalled(tool, &missing)) {
            errorText.Set(missing.c_str());
            return false;
        }
        if (temporaryFolder.IsEmpty()) {
            errorText = "The archive cannot be changed: no private folder could be made.";
            return false;
        }
        task.SetStatusText("Building archive ...", 0);
        LTarRebuildJob rebuild;
        rebuild.toolPath = tool.c_str();
        rebuild.scratchFolder = temporaryFolder.c_str();
        rebuild.archivePath = path.c_str();
        rebuild.gzip = compression == LTarCompression::Gzip;
        // Supplies the tar from the old archive in place of a folder tree. plan and this are
        // captured by reference, which holds because the rebuild is done before this block ends.
        rebuild.writeTar = [&](LWaitable& writing, const std::string& tarPath, std::string& text) {
            return LTarWriteWithout(writing, path.c_str(), plan, tarPath, text);
        };
        if (LTarRebuildArchive(task, rebuild) != LTaskResult::Done) {
            errorText.Set(rebuild.errorText.c_str());
            return false;
        }
        RefreshModificationTime();
        return true;
    }

    // A hard link that stays would lose its data with the entry it names:
    // the archive is unpacked and packed again, the link becoming the file.
    bool nothingDeleted = true;
    return Rebuild(
        progress,
        [&](LWaitable&, const std::string& tree) {
            for (const std::string& name : names) {
                std::string target;
                struct stat info {};
                // A name that is not in the tree is passed over. This also covers an item whose
                // folder was deleted earlier in the loop: after "a" has gone, "a/b" is no longer
                // found.
                if (!TreePath(tree, name, target) || lstat(target.c_str(), &info) != 0) continue;
                // lstat does not follow links, so a link to a folder is removed by unlink and what
                // it points to stays.
                if (S_ISDIR(info.st_mode) ? !LDeleteFolderTreeForce(target.c_str()) : unlink(target.c_str()) != 0) {
                    errorText.Format("\"%s\" cannot be deleted.", name.c_str());
                    return false;
                }
                nothingDeleted = false;
            }
            return true;
        },
        &nothingDeleted);
}

bool LTarArchive::DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) {
    if (folderItem == nullptr) return false;
    LArchiveItem single(*folderItem);
    return DeleteItems(progress, archivePath, &single);
}

// Reverting means deleting the listed items again; with no list nothing happens. The outcome is
// not returned, but DeleteItems leaves its text in errorText.
void LTarArchive::RevertChanges(LWaitable* progress, const char* archivePath, const char*, LArchiveItem* list) {
    if (progress != nullptr) progress->SetStatusText("Reverting ...", 0);
    if (list != nullptr) DeleteItems(progress, archivePath, list);
}
