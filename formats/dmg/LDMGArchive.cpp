/*
 * Turns a disk image into a raw image with an outside tool, then lets the inherited disc image
 * code list and extract that result. Listing and extraction both come down to ConvertImage, which
 * writes a staged file and renames it only on success. ReadContents stores the source path that
 * the later steps convert from, and extraction goes through EnsureImage, which converts again only
 * when the last result no longer fits. The path of the last good image is shared state: it decides
 * reuse, feeds the properties text and is deleted with the object.
 */
#include "formats/dmg/LDMGArchive.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/iso/LImageItems.h"
#include "foundation/components/LComponents.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kConvertingStatus = "Converting the disk image ...";
constexpr const char* kConversionFailedText = "The disk image could not be converted";

// Watches the tool's output for its error lines.
class ErrorLineWatch final : public LToolOutputSink {
public:
    // Only the first matching line is kept. A match is never empty, so a filled errorLine also
    // serves as the failure flag in ConvertImage.
    void OnToolLine(LToolStream, std::string_view line) override {
        if (errorLine.empty() && line.find("ERROR:") != std::string_view::npos) errorLine.assign(line);
    }
    std::string errorLine;
};

// A path the tool cannot take for an option.
std::string ToolArgument(const char* path) {
    std::string argument = path != nullptr ? path : "";
    // A relative name such as "-x.dmg" becomes "./-x.dmg", so its dash cannot start an option.
    // Absolute paths begin with a slash and pass unchanged.
    if (!argument.empty() && argument[0] != '/') argument.insert(0, "./");
    return argument;
}

}  // namespace

LDMGArchive::LDMGArchive() : LISOArchive("DMG") {
    LShortString tool;
    LString message;
    // The component is requested only when the lookup misses, and message can then explain a
    // failure.
    ready = LGetComponentPath("dmg2img", tool) || LEnsureComponent("dmg2img", tool, nullptr, &message);
    toolPath = tool.c_str();
    if (!ready) errorText.Set(message.c_str());
}

LDMGArchive::~LDMGArchive() {
    if (!convertedImagePath.empty()) unlink(convertedImagePath.c_str());
}

bool LDMGArchive::GetImagePath(std::string& imagePath) const {
    LShortString fileName;
    if (workingFolder.IsEmpty() || !PathGetFileName(fileName, path.c_str()) || fileName.IsEmpty()) return false;
    std::string name = fileName.c_str();
    // Both strings are four characters long, so at + 4 lands just past each replacement:
    // "a.dmg.dmg" becomes "a.img.img". The match is case-sensitive, so "A.DMG" keeps its name
    // inside the working folder.
    for (std::size_t at = name.find(".dmg"); at != std::string::npos; at = name.find(".dmg", at + 4)) {
        name.replace(at, 4, ".img");
    }
    LShortString joined;
    if (!PathJoin(joined, workingFolder.c_str(), name.c_str())) return false;
    imagePath = joined.c_str();
    return true;
}

LTaskResult LDMGArchive::ConvertImage(LWaitable& progress, const char* dmgPath, const std::string& imagePath) {
    progress.SetStatusText(kConvertingStatus, 1);
    progress.SetIndeterminate();
    // An earlier image goes first, so a failed or cancelled run cannot leave old contents under
    // this name.
    unlink(imagePath.c_str());
    // The tool writes beside the image; the image takes its name only once
    // the conversion succeeded.
    const std::string partial = imagePath + ".part";
    LToolCommand command{toolPath, ToolArgument(dmgPath), partial};
    LToolProcess tool;
    ErrorLineWatch watch;
    tool.SetOutputSink(&watch);
    LTaskResult code = LTaskResult::Failed;
    if (tool.Start(command)) {
        while (tool.Pump(progress, 200) == 0) {
            // The first error line ends the run at once, without waiting for the tool to exit by
            // itself.
            if (!watch.errorLine.empty()) {
                tool.Terminate();
                break;
            }
        }
        const LToolResult& result = tool.Result();
        // An error line outranks the way the process ended: a run stopped by the loop above counts
        // as failed, not cancelled, and exit code 0 does not count as success either.
        if (result.end == LToolEnd::Cancelled && watch.errorLine.empty()) {
            code = LTaskResult::Cancelled;
        } else if (result.ExitedWith(0) && watch.errorLine.empty() &&
                   LCommitStagedFile(partial.c_str(), imagePath.c_str()) == LStagedCommit::Done) {
            code = LTaskResult::Done;
        }
    }
    if (code != LTaskResult::Done) unlink(partial.c_str());
    if (code == LTaskResult::Failed) {
        if (!watch.errorLine.empty()) {
            errorText.Format("%s: %s", kConversionFailedText, watch.errorLine);
        } else {
            errorText.Format("%s.", kConversionFailedText);
        }
    }
    // Recorded only on success. After a failure the old value may name a file unlinked above,
    // which is why EnsureImage also checks the disk.
    if (code == LTaskResult::Done) convertedImagePath = imagePath;
    return code;
}

LTaskResult LDMGArchive::PrepareImage(LWaitable& progress, const std::string& imagePath) {
    return ConvertImage(progress, dmgPath_.c_str(), imagePath);
}

LArchiveResult LDMGArchive::ReadContents(const char* archivePath, void* ownerView) {
    LArchiveItemList::Clear(items);
    tree_.reset();
    treeImagePath_.clear();
    errorText = "";
    // Must be set before ListImage, because PrepareImage takes no source path and reads this
    // field.
    dmgPath_ = archivePath != nullptr && *archivePath ? archivePath : path.c_str();
    std::string imagePath;
    if (!PrepareWorkingFolder() || !GetImagePath(imagePath)) {
        errorText = "The disk image cannot be converted: its private working folder could not be made.";
        return LArchiveResult::Failed;
    }
    const LTaskResult code = ListImage(imagePath, ownerView);
    if (code != LTaskResult::Done) return LArchiveResultFromTask(code);
    RefreshModificationTime();
    isEmpty = items == nullptr;
    return LArchiveResult::Done;
}

LTaskResult LDMGArchive::EnsureImage(std::string& imagePath) {
    if (!PrepareWorkingFolder() || !GetImagePath(imagePath)) {
        errorText = "The disk image cannot be converted: its private working folder could not be made.";
        return LTaskResult::Failed;
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link standing at this path is not accepted as the
    // image and leads to a new conversion.
    if (imagePath == convertedImagePath && lstat(imagePath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return LTaskResult::Done;
    }
    // Copied now because ConvertImage overwrites the field on success.
    const std::string previous = convertedImagePath;
    const LTaskResult code = LRunProgressTask(owner, "Extracting", 0, [&](LWaitable& progress) {
        return ConvertImage(progress, dmgPath_.empty() ? path.c_str() : dmgPath_.c_str(), imagePath);
    });
    // When both paths are equal, the file there is the new image, so it must not be removed.
    if (code == LTaskResult::Done && !previous.empty() && previous != imagePath) unlink(previous.c_str());
    return code;
}

LArchiveResult LDMGArchive::ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                              const LExtractOptions& options) {
    // A null list selects nothing here, whereas ExtractAll passes null to ExtractImage to take
    // everything, so it must not be handed on.
    if (names == nullptr) return LArchiveResult::Done;
    if (archivePath != nullptr && *archivePath) dmgPath_ = archivePath;
    std::string imagePath;
    const LTaskResult converted = EnsureImage(imagePath);
    if (converted != LTaskResult::Done) return LArchiveResultFromTask(converted);
    return ExtractImage(imagePath, destinationFolder, names, options);
}

LArchiveResult LDMGArchive::ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) {
    if (archivePath != nullptr && *archivePath) dmgPath_ = archivePath;
    std::string imagePath;
    const LTaskResult converted = EnsureImage(imagePath);
    if (converted != LTaskResult::Done) return LArchiveResultFromTask(converted);
    return ExtractImage(imagePath, destinationFolder, nullptr, options);
}

bool LDMGArchive::GetItemPropertiesText(const char* itemPath, LString& text) {
    LHfsImageReader reader;
    const bool read = !convertedImagePath.empty() && reader.Open(convertedImagePath.c_str());
    // The reader is local, so the text has to be made before it goes out of scope. Without a
    // converted image, or with one that holds no HFS+ volume, the root is null and the method
    // still returns true.
    LFormatImageItemProperties(text, read ? reader.GetRootNode() : nullptr, itemPath);
    return true;
}
