// LZipArchive: extracting, opening an item, password checks and path-length
// checks.

#include <cstring>
#include <strings.h>

#include "archive/LArchiveNameHelpers.h"
#include "archive/zip/LZipArchive.h"
#include "archive/zip/LZipExtractor.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/threads/LWaitable.h"

namespace {

LArchiveResult RunExtraction(LZipArchive& archive, const char* archivePath, const char* destinationFolder,
                             const LStringList* names, const LExtractOptions& options) {
    archive.errorText = "";
    LZipExtractJob job;
    job.archivePath = archivePath ? archivePath : "";
    job.destinationFolder = destinationFolder ? destinationFolder : "";
    job.everyEntry = names == nullptr;
    if (names != nullptr)
        for (std::uint64_t i = 0; i < names->count; ++i) job.names.emplace_back((*names)[i]);
    if (names != nullptr) job.baseFolder = options.baseFolder.c_str();
    job.overwriteMode = options.overwriteMode;
    if (archive.HasPassword()) job.password = archive.password.c_str();
    job.ownerView = archive.owner;

    LZipExtractOutcome outcome;
    const LTaskResult code = LRunProgressTask(archive.owner, "Extracting", 0, [&](LWaitable& progress) {
        if (LZipArchive::IsSplitZip(job.archivePath.c_str())) {
            // A split archive is extracted from one combined file, which the
            // object keeps (and reuses while the parts stay the same).
            LShortString combined;
            LShortString error;
            if (!archive.CombineSplitParts(&progress, job.archivePath.c_str(), combined, error, false)) {
                if (progress.IsSignalled()) return LTaskResult::Cancelled;
                LMessageBoxParams box;
                box.Init(archive.owner, error.c_str(), "Extract Error");
                LMessageBox(box);
                outcome.errorText = error;
                return LTaskResult::Failed;
            }
            job.archivePath = combined.c_str();
        }
        return LZipExtractWorker(progress, job, outcome);
    });
    archive.errorText = outcome.errorText;
    archive.writeFailed = outcome.writeFailed;
    archive.entryRefused = outcome.entryRefused;
    archive.outOfSpace = outcome.outOfSpace;
    if (outcome.passwordRejected) archive.password.Set("");
    if (code == LTaskResult::Done) {
        archive.workingFolderReady = true;
        archive.RefreshModificationTime();
    }
    return LArchiveResultFromTask(code);
}

// Whether the stored password rules the given one out: the archive is not
// marked as encrypted, holds a password and the given one differs from it.
bool StoredPasswordDiffers(const LZipArchive& archive, const char* password) {
    return !archive.hasPassword && !archive.password.IsEmpty() &&
           strcasecmp(archive.password.c_str(), password ? password : "") != 0;
}

// The longest path an item may have inside the archive, and inside the
// working folder when the archive is changed: the system's path limit less
// room for a folder's trailing '/' and the terminator. A folder keeps room
// for a short name below it as well.
constexpr long kItemPathLimit = static_cast<long>(kLShortStringSize) - 3;
constexpr long kFolderPathLimit = kItemPathLimit - 12;

// Whether a part of the name is longer than the system lets a name be.
bool HoldsNameTooLong(const char* name) {
    std::size_t run = 0;
    for (const char* c = name ? name : ""; *c; ++c) {
        run = *c == '/' ? 0 : run + 1;
        if (run > kLFileNameMaxLength) return true;
    }
    return false;
}

// The length of the folder and the name joined the way the checks count it.
long JoinedLength(const char* folder, const char* name) {
    const std::size_t folderLength = folder ? std::strlen(folder) : 0;
    const std::size_t nameLength = name ? std::strlen(name) : 0;
    const bool separator = nameLength > 0 && (folderLength == 0 || folder[folderLength - 1] != '/') && name[0] != '/';
    return static_cast<long>(folderLength + (separator ? 1 : 0) + nameLength);
}

}  // namespace

LArchiveResult LZipArchive::ExtractFiles(const char* archivePath, const char* destinationFolder,
                                         const LStringList* names, const LExtractOptions& options) {
    static const LStringList kNoNames;
    return RunExtraction(*this, archivePath, destinationFolder, names ? names : &kNoNames, options);
}

LArchiveResult LZipArchive::ExtractAll(const char* archivePath, const char* destinationFolder,
                                       const LExtractOptions& options) {
    return RunExtraction(*this, archivePath, destinationFolder, nullptr, options);
}

int LZipArchive::OpenItem(LArchiveItem* item, void* ownerView) {
    if (item == nullptr) return 1;
    if (!workingFolderReady && !PrepareWorkingFolder()) return 1;
    LShortString archiveName;
    LShortString destination;
    LShortString entryName;
    if (!PathGetFileName(archiveName, path.c_str()) ||
        !PathJoinParts(destination, temporaryFolder.c_str(), archiveName.c_str(), item->folder.c_str(),
                       item->name.c_str()) ||
        !PathJoin(entryName, item->folder.c_str(), item->name.c_str()))
        return 1;
    if (!LFileExists(destination.c_str())) {
        LStringList names;
        names.Add(entryName.c_str());
        LExtractOptions options;
        options.overwriteMode = kExtractOverwriteAll;
        void* previousOwner = owner;
        if (ownerView != nullptr) owner = ownerView;
        const LArchiveResult result = ExtractFiles(path.c_str(), workingFolder.c_str(), &names, options);
        owner = previousOwner;
        if (result != LArchiveResult::Done) {
            // Nothing half-written is left by the extraction itself; a
            // folder item may have been made in part.
            LDeleteFolderTreeForce(destination.c_str());
            return 1;
        }
    }
    if (!LFileExists(destination.c_str()) &&
        !PathJoin(destination, temporaryFolder.c_str(), item->folder.c_str(), item->name.c_str()))
        return 1;
    return OpenURL(destination.c_str()) ? 0 : 1;
}

bool LZipArchive::CleanUpOpenedItem(const char* itemName) {
    LShortString fileName;
    LShortString target;
    // Only a name inside the temporary folder: never the folder itself or
    // what lies above it.
    if (temporaryFolder.IsEmpty() || !PathGetFileName(fileName, itemName ? itemName : "") || fileName.IsEmpty() ||
        std::strcmp(fileName.c_str(), ".") == 0 || std::strcmp(fileName.c_str(), "..") == 0)
        return true;
    if (PathJoin(target, temporaryFolder.c_str(), fileName.c_str())) LDeleteFolderTreeForce(target.c_str());
    return true;
}

bool LZipArchive::CheckPassword(const char* candidate) {
    if (StoredPasswordDiffers(*this, candidate)) return false;
    return LZipTestPassword(nullptr, path.c_str(), candidate) == LTaskResult::Done;
}

bool LZipArchive::CheckStoredPassword() { return CheckPassword(password.c_str()); }

bool LZipArchive::TestPassword(const char* candidate, void* ownerView) {
    if (StoredPasswordDiffers(*this, candidate)) return false;
    const LTaskResult code = LRunProgressTask(ownerView, "Testing password...", 0, [&](LWaitable& progress) {
        progress.SetIndeterminate();
        return LZipTestPassword(&progress, path.c_str(), candidate);
    });
    return code == LTaskResult::Done;
}

bool LZipArchive::IsItemPathLengthValid(const char* folder, const char* name) {
    LShortString fileName;
    PathGetFileName(fileName, name ? name : "");
    const long length = JoinedLength(folder, fileName.c_str());
    if (length > kItemPathLimit || HoldsNameTooLong(fileName.c_str())) return false;
    if (!editable) return true;
    return length + static_cast<long>(workingFolder.size()) - static_cast<long>(title.size()) -
               static_cast<long>(extension.size()) <=
           kItemPathLimit;
}

bool LZipArchive::IsFolderPathLengthValid(const char* folder, const char* name) {
    const long length = JoinedLength(folder, name);
    if (length > kFolderPathLimit || HoldsNameTooLong(name)) return false;
    if (!editable) return true;
    return length + static_cast<long>(workingFolder.size()) - static_cast<long>(title.size()) -
               static_cast<long>(extension.size()) <=
           kFolderPathLimit;
}
