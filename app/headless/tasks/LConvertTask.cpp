/*
 * Converts an archive by unpacking it into a temporary tree, packing that tree into a new archive
 * and moving the result to its target. LArchiveConversion carries the state from step to step, so
 * the order is fixed: Prepare, Extract, Build, Encrypt, then PlaceAtTarget or Place. The new
 * archive is built and encrypted at a temporary path, and the target path is not written before
 * the placing step. LConvertArchiveFile runs the whole chain in one call.
 */
#include "app/headless/tasks/LConvertTask.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/headless/tasks/LEncryptionTask.h"
#include "archive/LArchiveWorkers.h"
#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "formats/arj/LArjArchive.h"
#include "formats/sevenzip/L7ZipArchive.h"
#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LNumberedPath.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LPrivateCacheFolder.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/threads/LWaitable.h"

namespace {

bool IsExtension(const char* extension, const char* wanted) { return strcasecmp(extension, wanted) == 0; }

}  // namespace

bool LIsConvertTargetExtension(const char* extension) {
    if (extension == nullptr) return false;
    for (const char* accepted : kConvertTargetExtensions)
        if (IsExtension(extension, accepted)) return true;
    return false;
}

// Chooses the archive class by the extension alone and makes an empty, editable archive object for
// the path. Each refusal returns null with errorText filled.
std::unique_ptr<LArchiveBase> LMakeConvertTarget(const char* path, LShortString& errorText) {
    LShortString extension;
    PathGetExtension(extension, path);
    std::unique_ptr<LArchiveBase> made;
    if (IsExtension(extension.c_str(), ".zip")) {
        made = std::make_unique<LZipArchive>();
    } else if (IsExtension(extension.c_str(), ".arj")) {
        made = std::make_unique<LArjArchive>();
    } else if (LIsConvertTargetExtension(extension.c_str())) {
        // Takes every accepted extension without a branch above, so one added to
        // kConvertTargetExtensions ends up here unless it gets its own.
        made = std::make_unique<L7ZipArchive>();
    } else {
        errorText.Format("Archives of the type \"%s\" cannot be made.", extension.c_str());
        return nullptr;
    }
    if (!made->ready) {
        // The text must be copied now, as the archive object that holds it is deleted on return.
        errorText = made->errorText;
        return nullptr;
    }
    if (!made->SetArchivePath(path)) {
        errorText.Format("The path \"%s\" is too long.", path);
        return nullptr;
    }
    // No file has been read that could settle these, so they are set by hand: the archive may be
    // changed and has no entries yet.
    made->editable = true;
    made->isEmpty = true;
    return made;
}

// Gathers the whole tree first and then adds it in a single call. The walk goes by name, so the
// order of the sources does not hang on how the file system lists them.
LTaskResult LFillArchiveFromFolder(LWaitable& progress, LArchiveBase& target, const char* folder,
                                   LShortString& errorText) {
    LStringList sources(256);
    LFolderWalkPolicy policy;
    policy.progress = &progress;
    policy.order = LFolderWalkOrder::ByName;
    LFolderWalker walker(policy);
    walker.onEntry = [&](const LFolderWalkEntry& entry) {
        sources.Add(entry.path.c_str());
        return LFolderWalkStep::Continue;
    };
    const LTaskResult walked = walker.Walk(folder);
    if (walked != LTaskResult::Done) {
        // A cancelled walk passes through without a text; only a failure gets one.
        if (walked == LTaskResult::Failed) errorText.Format("Failed to read \"%s\".", folder);
        return walked;
    }
    LShortString base;
    LShortString targetFolder;
    LAddFilesNaming(target, folder, "", base, targetFolder);
    // The cast below relies on the extension: LMakeConvertTarget makes an LZipArchive for ".zip".
    // If the empty file cannot be made, control goes on to AddFiles, which then decides the
    // result.
    if (sources.count == 0 && IsExtension(target.extension.c_str(), ".zip")) {
        // An empty archive is a valid result: the zip engine makes one.
        LZipArchive& zip = static_cast<LZipArchive&>(target);
        if (zip.EnsureArchiveFile(target.path.c_str(), true)) return LTaskResult::Done;
    }
    if (target.AddFiles(&progress, &sources, 0, base.c_str(), targetFolder.c_str())) return LTaskResult::Done;
    // A false from AddFiles does not tell a cancel from a failure, so the signal is asked before
    // an error text is set.
    if (progress.IsSignalled()) return LTaskResult::Cancelled;
    errorText = target.errorText.IsEmpty() ? LShortString("Failed to add files to the new archive.") : target.errorText;
    return LTaskResult::Failed;
}

// Tries the target first and then a free name in the documents folder, so that a finished archive
// is not lost because its target cannot be written. keptPath comes back filled only with
// KeptElsewhere.
LConvertPlacement LPlaceConvertedArchive(const char* builtPath, const char* targetPath, LShortString& keptPath) {
    keptPath.Set("");
    if (LCommitStagedFile(builtPath, targetPath) == LStagedCommit::Done) return LConvertPlacement::Placed;
    LShortString documents;
    LShortString name;
    LShortString extension;
    if (!GetDocumentsFolder(documents) || PathGetFileNameNoExt(name, targetPath) < 0) return LConvertPlacement::Failed;
    PathGetExtension(extension, targetPath);
    // A commit can fail for one name, so each of at most three rounds asks for a free name anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!LMakeUniqueNumberedPath(keptPath, documents.c_str(), name.c_str(), extension.c_str())) break;
        if (LCommitStagedFile(builtPath, keptPath.c_str()) == LStagedCommit::Done) return LConvertPlacement::KeptElsewhere;
    }
    // Clears the last name tried, which would otherwise look like the place of a kept file.
    keptPath.Set("");
    return LConvertPlacement::Failed;
}

// Sets up one temporary folder for the unpacked tree and another for the new archive, which keeps
// the file being written out of the tree being packed.
LTaskResult LArchiveConversion::Prepare(const char* targetPath) {
    errorText.Set("");
    LShortString extension;
    PathGetExtension(extension, targetPath);
    if (!LIsConvertTargetExtension(extension.c_str())) {
        errorText.Set("Invalid File. Must be a valid save path with a \".zip\" extension.");
        return LTaskResult::Failed;
    }
    LShortString builtName;
    // The temporary name keeps the target's extension because LMakeConvertTarget picks the class
    // by it: "out.zip" is built as "TempArchive.zip".
    builtName.Format("TempArchive%s", extension.c_str());
    // Each folder is created before its Path is used in a join. Mode 0700 lets only the owner into
    // the unpacked tree.
    if (!target_.Set(targetPath) || !extracted_.Create() || !built_.Create() ||
        !PathJoin(tree_, extracted_.Path(), "ConvertTo.temp") || !LCreateFolderRecursive(tree_.c_str(), 0700) ||
        !PathJoin(builtPath_, built_.Path(), builtName.c_str())) {
        errorText.Set("Failed to make a temporary folder.");
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

LTaskResult LArchiveConversion::Extract(LArchiveBase& source) {
    LExtractOptions options;
    // The tree belongs to this conversion, so overwriting without a question can only touch what
    // the same archive unpacked, such as two entries of one name.
    options.overwriteMode = kExtractOverwriteAll;
    const LArchiveResult unpacked = source.ExtractAll(source.path.c_str(), tree_.c_str(), options);
    if (unpacked == LArchiveResult::Cancelled) {
        errorText.Set("Extraction of current archive to a temporary folder was canceled.");
        return LTaskResult::Cancelled;
    }
    if (unpacked != LArchiveResult::Done) {
        if (source.errorText.IsEmpty()) {
            errorText.Set("Extraction of current archive to a temporary folder failed.");
        } else {
            errorText = source.errorText;
        }
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

LTaskResult LArchiveConversion::Build(LWaitable& progress) {
    // A build that failed before (the disk was full) left nothing of use.
    archive_.reset();
    // On a first build there is no file to remove, so the result of unlink is ignored.
    unlink(builtPath_.c_str());
    archive_ = LMakeConvertTarget(builtPath_.c_str(), errorText);
    if (!archive_) return LTaskResult::Failed;
    return LFillArchiveFromFolder(progress, *archive_, tree_.c_str(), errorText);
}

// Done is also the answer when there is nothing to do: no built archive, no password, or a format
// that takes none. It does not by itself mean that the archive is encrypted.
LTaskResult LArchiveConversion::Encrypt(LWaitable& progress, const char* password) {
    if (!archive_ || password == nullptr || *password == 0 || !archive_->SupportsPassword()) return LTaskResult::Done;
    LEncryptionRecord record;
    record.archive = archive_.get();
    record.newPassword.Set(password);
    const LTaskResult encrypted = LEncryptionWorker(progress, &record);
    // Copied here because both placing methods drop the archive object that holds the text.
    if (encrypted != LTaskResult::Done) errorText = archive_->errorText;
    return encrypted;
}

// Makes one attempt at the target and leaves errorText alone; LConvertArchiveFile words the
// failure itself.
bool LArchiveConversion::PlaceAtTarget() {
    archive_.reset();
    return LCommitStagedFile(builtPath_.c_str(), target_.c_str()) == LStagedCommit::Done;
}

// KeptElsewhere sets errorText too, although the archive was saved, so callers must go by the
// returned value and not by whether a text is present.
LConvertPlacement LArchiveConversion::Place(LShortString& keptPath) {
    archive_.reset();
    const LConvertPlacement placed = LPlaceConvertedArchive(builtPath_.c_str(), target_.c_str(), keptPath);
    if (placed == LConvertPlacement::KeptElsewhere) {
        errorText.Format("Failed to write to desired destination, %s\n Moved file to %s instead", target_.c_str(),
                         keptPath.c_str());
    } else if (placed == LConvertPlacement::Failed) {
        errorText.Format("Failed to write to desired destination, %s", target_.c_str());
    }
    return placed;
}

// Each step runs only while the result is still Done, so the first failure or cancel is what the
// caller gets. convertedPath stays empty unless the archive reached the target.
LTaskResult LConvertArchiveFile(LWaitable& progress, LArchiveBase& source, const char* targetPath,
                                const char* carryPassword, LShortString& convertedPath, LShortString& errorText) {
    convertedPath.Set("");
    LArchiveConversion conversion;
    LTaskResult result = conversion.Prepare(targetPath);
    if (result == LTaskResult::Done) result = conversion.Extract(source);
    if (result == LTaskResult::Done) result = conversion.Build(progress);
    if (result == LTaskResult::Done) result = conversion.Encrypt(progress, carryPassword);
    // Nobody is there to be told of another place: the archive goes to the
    // target or nowhere.
    if (result == LTaskResult::Done) {
        if (conversion.PlaceAtTarget()) {
            convertedPath.Set(targetPath);
        } else {
            // The message reads the errno left by the failed placing, so no other call may come
            // between the two.
            conversion.errorText.Format("Failed to write to desired destination, %s: %s", targetPath,
                                        std::strerror(errno));
            result = LTaskResult::Failed;
        }
    }
    errorText = conversion.errorText;
    return result;
}
