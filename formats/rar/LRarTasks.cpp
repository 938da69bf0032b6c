/*
 * Runs the two long jobs on a rar archive: listing its entries and extracting them. Both open
 * their own LRarHandle and loop over ReadHeader and Process, remembering the last header's flags
 * so that a volume that cannot be opened is recognised as a missing part of a split entry. Results
 * travel two ways: the task result, and a message in the archive's errorText, which a listing can
 * set even when it ends as Done. When the library fails to read a header, the volumes are scanned
 * with LRarScanVolume to name the damaged one.
 */
#include "formats/rar/LRarTasks.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "archive/LExtractBaseFolder.h"
#include "archive/LExtractOverwrite.h"
#include "archive/LExtractProblems.h"
#include "archive/LOverwriteQuestion.h"
#include "archive/LStagedExtraction.h"
#include "archive/LArchiveNameHelpers.h"
#include "formats/rar/LRarArchive.h"
#include "formats/rar/LRarHeaderScan.h"
#include "formats/rar/LRarLibrary.h"
#include "foundation/files/LEntryName.h"
#include "foundation/files/LExtractDestination.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/power/LSleepPrevention.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

const char* const kRarCorruptText = "The file is either corrupt or not supported by Tessary.";
const char* const kRarEncryptedText =
    "The archive is encrypted, and encrypted rar archives cannot be opened: its data cannot be decrypted here.";

namespace {

constexpr const char* kEncryptedEntryText =
    "\"%s\" is encrypted, and encrypted rar archives cannot be extracted: its data cannot be decrypted here.";
constexpr const char* kNamesLeftOutText = "Some items have names too long to be shown and were left out.";

std::string FileNameOf(const char* path) {
    LShortString name;
    PathGetFileName(name, path);
    return name.c_str();
}

// The item of one entry: its last name component in the folder holding it.
// False when either does not fit.
bool FillItem(LArchiveItem& item, const std::string& name, const RARHeaderDataEx& header) {
    // Folder entries may end in a slash, which would leave an empty last component: "docs/a/"
    // becomes folder "docs" and name "a". A lone "/" is kept.
    std::string path = name;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    // Both views point into path, which must not change until they have been copied into the item.
    const std::string_view folder =
        slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash);
    const std::string_view leaf =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (!item.folder.Set(folder) || !item.name.Set(leaf)) return false;
    item.time = RarFileTime(header.FileTime);
    item.size = RarUnpackedSize(header);
    item.packedSize = RarPackedSize(header);
    // Either mark is enough, the folder attribute or the directory bits in the header flags.
    item.isFolder = (header.FileAttr & RAR_ATTRIBUTE_FOLDER) != 0 || RarIsDirectory(header);
    return true;
}

// The entry is one of the listed names, or lies in a listed folder.
bool IsWanted(const std::string& entry, const std::vector<std::string>& names) {
    // Case is ignored, and an empty list matches nothing.
    for (const std::string& wanted : names) {
        std::string folder = wanted;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (strcasecmp(entry.c_str(), folder.c_str()) == 0) return true;
        // The character after the prefix must be a slash: "docs" takes in "docs/a.txt" but not
        // "docs2/a.txt". The length test comes first so that the index is valid.
        if (entry.size() > folder.size() && entry[folder.size()] == '/' &&
            strncasecmp(entry.c_str(), folder.c_str(), folder.size()) == 0) {
            return true;
        }
    }
    return false;
}

// fileName is null when the next header could not be read, so no single entry can be named. The
// archive's numbering style decides whether the text speaks of part1, part2 or of files.
void SetExtractionMissingText(LRarExtractionContext& context, const char* fileName) {
    const std::string archiveName = FileNameOf(context.archivePath.c_str());
    LString text;
    if (fileName != nullptr) {
        text.Format(context.archive->newNumbering
                        ? "The file \"%s\" could not be extracted because some archive parts are missing.  Be sure "
                          "to have all the parts (part1, part2, ..., partn) for \"%s\" in the same folder."
                        : "The file \"%s\" could not be extracted because some archive parts are missing.  Be sure "
                          "to have all the files from archive \"%s\" in the same folder.",
                    fileName, archiveName.c_str());
    } else {
        text.Format(context.archive->newNumbering
                        ? "The file(s) cannot not be extracted because some archive parts are missing.  Be sure to "
                          "have all the parts (part1, part2, ..., partn) for \"%s\" in the same folder."
                        : "The file(s) cannot not be extracted because some archive parts are missing.  Be sure to "
                          "have all the files from archive \"%s\" in the same folder.",
                    archiveName.c_str());
    }
    context.archive->errorText.Set(text.c_str());
}

// The first volume of the archive's set whose headers cannot be walked to
// its end (and, before the last, to an end block that names a next volume);
// "" when every one can, or the set is not one of several volumes.
std::string DamagedVolume(const LRarArchive& archive) {
    if (!archive.multiVolume || archive.volumeNames.count < 2) return std::string();
    for (std::uint64_t i = 0; i < archive.volumeNames.count; ++i) {
        LRarVolumeScan scan;
        const bool read = LRarScanVolume(archive.volumeNames[i], scan);
        // With encrypted headers the walk stops early in an intact volume too, so an incomplete
        // scan would prove nothing.
        if (read && scan.headersEncrypted) return std::string();
        // A volume cut off exactly between two blocks still scans as complete. Every volume but
        // the last must therefore also have an end block that announces another one; the last may
        // simply end.
        const bool last = i + 1 == archive.volumeNames.count;
        if (!read || !scan.complete || (!last && !(scan.endFound && scan.moreVolumes)))
            return FileNameOf(archive.volumeNames[i]);
    }
    return std::string();
}

// The error of a read that failed: the damaged volume when one is, else the
// code's own text.
void SetReadFailureText(LRarArchive& archive, int code) {
    // The scan walks the headers of the volumes in turn, so it is done only after the library has
    // already failed.
    const std::string damaged = DamagedVolume(archive);
    if (!damaged.empty()) {
        LString text;
        text.Format(kDamagedVolumeText, damaged.c_str());
        archive.errorText.Set(text.c_str());
        return;
    }
    archive.errorText = code == ERAR_UNKNOWN_FORMAT ? kRarEncryptedText : kRarCorruptText;
}

}  // namespace

// Sets the text only. The listing goes on to hand over its items and ends as Done, so a caller has
// to look at errorText to learn that the list is partial.
void RarMissingPartsText(LRarListingContext& context, bool newNumbering, const char* archiveFileName) {
    LString text;
    text.Format(newNumbering ? "Could not load all the files from archive.  Some multipart files are missing.  Make "
                               "sure all multi part files (part1, part2, ... , partn) for \"%s\" are in the same "
                               "folder."
                             : "Could not load all the files from archive.  Some multipart files are missing.  Make "
                               "sure all the files for archive set \"%s\" are in the same folder.",
                archiveFileName != nullptr ? archiveFileName : "");
    context.archive->errorText.Set(text.c_str());
}

LTaskResult RarListEntries(LWaitable& progress, LRarListingContext& context) {
    LPreventSleepScope awake(context.owner);
    char shortened[kLShortStringSize];
    LShortenWithEllipsis(shortened, sizeof shortened, context.archivePath.c_str(), 50);
    progress.SetStatusText(shortened, 0);
    progress.SetIndeterminate();

    LRarArchive& archive = *context.archive;
    LRarHandle handle;
    if (!handle.Open(context.archivePath.c_str(), RAR_OM_LIST)) {
        archive.errorText = kRarCorruptText;
        return LTaskResult::Failed;
    }
    // Has to come after Open, because SetPassword ignores a closed handle, and before the first
    // header is read, because the headers themselves may be encrypted.
    if (!context.libraryPassword.IsEmpty()) handle.SetPassword(context.libraryPassword.c_str());

    const std::string archiveName = FileNameOf(context.archivePath.c_str());
    LArchiveItemCollector collector;
    bool longNames = false;
    unsigned int lastFlags = 0;
    LTaskResult result = LTaskResult::Done;
    while (true) {
        RARHeaderDataEx header;
        const int code = handle.ReadHeader(header);
        if (code == ERAR_END_ARCHIVE) break;
        // lastFlags belongs to the entry before this one. Only if that entry continues in another
        // volume does a failed open mean a missing part; on the first header it is 0, and the
        // failure is reported as an unreadable archive.
        if (code == ERAR_EOPEN && (lastFlags & RHDF_SPLITAFTER) != 0) {
            // The set goes on in a volume that is missing: what was read is listed.
            RarMissingPartsText(context, archive.newNumbering, archiveName.c_str());
            break;
        }
        if (code != ERAR_SUCCESS) {
            SetReadFailureText(archive, code);
            result = LTaskResult::Failed;
            break;
        }
        lastFlags = header.Flags;
        if (header.Flags & RHDF_ENCRYPTED) context.encryptedEntrySeen = true;
        const std::string name = RarEntryName(header);
        if (!name.empty()) {
            // An item that does not fit never reaches the collector, so it is deleted here and the
            // listing goes on without it.
            auto* item = new LArchiveItem();
            if (FillItem(*item, name, header)) {
                collector.Add(item);
            } else {
                delete item;
                longNames = true;
            }
        }
        if (progress.IsSignalled()) {
            result = LTaskResult::Cancelled;
            break;
        }
        // In list mode this extracts nothing but moves past the entry's data. For a split entry
        // that can mean opening the next volume, so a missing part may show up here instead of at
        // the next header.
        if (handle.Process(RAR_EXTRACT) == ERAR_EOPEN && (header.Flags & RHDF_SPLITAFTER) != 0) {
            RarMissingPartsText(context, archive.newNumbering, archiveName.c_str());
            break;
        }
    }
    if (result == LTaskResult::Done) {
        // A text about missing parts set in the loop takes precedence over the one about long
        // names.
        if (longNames && archive.errorText.IsEmpty()) archive.errorText = kNamesLeftOutText;
        collector.Finish(*context.items);
    }
    return result;
}

// Extracts the wanted entries in archive order. Each path that goes on to the next entry must
// first call Process, with RAR_SKIP or RAR_EXTRACT, since that is what moves the library forward.
// Setting result to anything but Done ends the loop.
LTaskResult RarExtractEntries(LWaitable& progress, LRarExtractionContext& context) {
    LPreventSleepScope awake(context.owner);
    LRarArchive& archive = *context.archive;
    LRarHandle handle;
    if (!handle.Open(context.archivePath.c_str(), RAR_OM_EXTRACT)) {
        archive.errorText = kRarCorruptText;
        return LTaskResult::Failed;
    }
    handle.SetPassword(context.password.c_str());
    progress.SetStatusText("Extracting ...", 0);

    const char* destinationPath = context.destination.c_str();
    // Named entries of a base folder land relative to it, the others are
    // left out. The library writes each entry at its full name, so it then
    // writes into a staging folder whose base folder is moved in afterwards.
    const LExtractBaseFolder base(context.names != nullptr ? context.options.baseFolder.c_str() : nullptr);
    // Tested before any folder is created, so a refused base folder leaves the disk untouched.
    if (!base.IsUsable()) {
        archive.errorText.Set(base.Refusal().c_str());
        return LTaskResult::Failed;
    }
    LStagedExtraction staged;
    if (base.IsSet()) {
        std::string text;
        if (!staged.Prepare(destinationPath, archive.title.IsEmpty() ? "rar" : archive.title.c_str(), text)) {
            archive.errorText.Set(text.c_str());
            return LTaskResult::Failed;
        }
    }
    const char* writtenPath = base.IsSet() ? staged.StagingFolder() : destinationPath;
    if (!LFolderExists(destinationPath)) LCreateFolderRecursive(destinationPath);
    LExtractDestination destination;
    // Has to follow the creation of the folder. It returns 0 or an errno value, and the opened
    // folder later serves to look up existing entries.
    if (const int error = destination.Open(destinationPath)) {
        LString text;
        text.Format("File extraction failed. The destination folder %s cannot be used: %s", destinationPath,
                    std::strerror(error));
        archive.errorText.Set(text.c_str());
        return LTaskResult::Failed;
    }
    LOverwriteQuestion question(context.options.overwriteMode, LExtractOverwriteTexts(), context.owner);
    LExtractProblems problems;
    unsigned int lastFlags = 0;
    LTaskResult result = LTaskResult::Done;
    while (result == LTaskResult::Done) {
        // Cancelling is noticed between entries here; Process is given nothing through which to
        // see the signal.
        if (progress.IsSignalled()) {
            result = LTaskResult::Cancelled;
            break;
        }
        RARHeaderDataEx header;
        const int code = handle.ReadHeader(header);
        if (code == ERAR_END_ARCHIVE) break;
        if (code != ERAR_SUCCESS) {
            // The same sign of a missing volume as in the listing, but here it fails the task,
            // because the split entry cannot be whole.
            if (code == ERAR_EOPEN && (lastFlags & RHDF_SPLITAFTER) != 0) {
                SetExtractionMissingText(context, nullptr);
            } else {
                SetReadFailureText(archive, code);
            }
            result = LTaskResult::Failed;
            break;
        }
        // Recorded before any skip, so that a failed read of the next header can be judged by this
        // entry even if it was not wanted.
        lastFlags = header.Flags;
        const std::string name = RarEntryName(header);
        // The beginning of an entry continued from an earlier volume is not here.
        if ((header.Flags & RHDF_SPLITBEFORE) != 0 || name.empty() ||
            (context.names != nullptr && !IsWanted(name, *context.names))) {
            // An entry that is passed over still has to be processed, or the library would not
            // reach the next header.
            handle.Process(RAR_SKIP);
            continue;
        }
        LShortString shown;
        LShortenPathMiddle(shown, name.c_str(), 58);
        progress.SetStatusText(shown.c_str(), 1);

        LShortString normalized;
        // The normalized name serves the checks and lookups made here; the library itself is given
        // only a folder and builds the file's path from the archive.
        const LEntryNameVerdict verdict = LNormalizeEntryName(name.c_str(), normalized);
        std::string placed;
        // A refused name has no normalized form to locate, so its raw beginning is compared with
        // the base folder. A bad name outside the base is then skipped quietly instead of being
        // reported as a problem.
        const bool outsideBase =
            verdict == LEntryNameVerdict::Ok
                ? base.Locate(normalized.c_str(), placed) != LExtractBaseFolder::Place::Below
                : base.IsSet() && name.rfind(base.Name() + "/", 0) != 0;
        if (outsideBase) {
            handle.Process(RAR_SKIP);
            continue;
        }
        if (verdict != LEntryNameVerdict::Ok) {
            LExtractAnswer answer = LExtractAnswer::Refused;
            // Only a name with a parent reference is put to the user; other bad names are refused
            // at once. No answer leads to extraction: it only decides between cancelling, noting a
            // problem and skipping without a note.
            if (verdict == LEntryNameVerdict::ParentReference) {
                answer = AskExtractOverwrite(question, context.owner, destinationPath, name.c_str(), nullptr, 0);
            }
            if (answer == LExtractAnswer::Cancel) {
                result = LTaskResult::Cancelled;
                break;
            }
            if (answer == LExtractAnswer::Refused) {
                LString text;
                LDescribeEntryRefusal(text, name.c_str(), verdict);
                problems.Add(text.c_str());
            }
            handle.Process(RAR_SKIP);
            continue;
        }

        // An existing file is asked about; an existing folder takes the entry.
        // (Staged entries are asked about as they are moved in.)
        struct stat existing {};
        // Asked only when something other than a folder is already there; if the lookup fails,
        // there is nothing to overwrite. The entry's own time is passed along for comparison with
        // the existing file.
        if (!base.IsSet() && destination.StatEntry(normalized.c_str(), &existing) == 0 &&
            !S_ISDIR(existing.st_mode)) {
            const LExtractAnswer answer = AskExtractOverwrite(
                question, context.owner, destinationPath, normalized.c_str(), &existing, RarFileTime(header.FileTime));
            if (answer == LExtractAnswer::Cancel) {
                result = LTaskResult::Cancelled;
                break;
            }
            if (answer != LExtractAnswer::Extract) {
                handle.Process(RAR_SKIP);
                continue;
            }
        }

        // With a base folder this writes into the staging folder, and the destination is not
        // touched until MoveIn.
        const int extracted = handle.Process(RAR_EXTRACT, writtenPath);
        if (extracted == ERAR_SUCCESS) continue;
        // An entry that fails here ends the loop, unlike a refused name, which is noted while the
        // rest is still extracted.
        result = LTaskResult::Failed;
        // For an entry that continues in another volume, bad data is also put down to a missing
        // part. Without the split flag the same code gives the text about damage or a wrong
        // password.
        if ((extracted == ERAR_EOPEN || extracted == ERAR_BAD_DATA) && (header.Flags & RHDF_SPLITAFTER) != 0) {
            SetExtractionMissingText(context, FileNameOf(normalized.c_str()).c_str());
        } else if (extracted == ERAR_UNKNOWN_FORMAT) {
            LString text;
            text.Format(kEncryptedEntryText, name.c_str());
            archive.errorText.Set(text.c_str());
        } else {
            LString text;
            text.Format(extracted == ERAR_ECREATE || extracted == ERAR_EWRITE
                            ? "\"%s\" could not be written below the destination folder."
                            : "\"%s\" could not be extracted: the archive is damaged, or the password is wrong.",
                        name.c_str());
            archive.errorText.Set(text.c_str());
        }
    }
    // Entries are moved in only after the whole archive was gone through, so a failed or cancelled
    // run moves none of them. This has to come before the test of problems, because MoveIn can add
    // to them.
    if (result == LTaskResult::Done && base.IsSet() &&
        staged.MoveIn(progress, question, context.owner, problems, &base) == ECANCELED) {
        result = LTaskResult::Cancelled;
    }
    // Noted problems did not stop the extraction, but they turn the result into Failed so that the
    // collected text is not taken for success.
    if (result == LTaskResult::Done && problems.Any()) {
        archive.errorText.Set(problems.Text().c_str());
        result = LTaskResult::Failed;
    }
    return result;
}
