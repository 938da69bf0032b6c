/*
 * Turns the user's chosen paths into a flat list of what an archive is to take, with totals of
 * files and bytes. LScanFiles() tests each chosen path itself, then hands folders to a walker
 * whose callback applies the same ignore, left-out and length tests to what lies below. Files are
 * recognised by device and inode rather than by path, so another spelling of a path or a hard link
 * still matches. The request's files list must be set before the scan; the too-long paths it
 * gathers are what LConfirmSkippingLongPaths() asks about.
 */
#include "archive/LFileScan.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "foundation/files/LFolderWalker.h"
#include "foundation/files/LHiddenFile.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/LString.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kTooLongTitle = "Destination Path Too Long";
constexpr const char* kOneTooLongText =
    "The file could not be added to archive because the resulting path will be too long.";
constexpr const char* kAllTooLongText =
    "Not a single file could be added to archive because the resulting path will be too long.";
constexpr const char* kSomeTooLongText =
    "Not all files will be added to archive because the path will be too long.\r\nWould you like to skip %s, and "
    "continue processing?";
// The first failing path is named with at most this many characters.
constexpr std::size_t kNamedPathLength = 95;

// Off means an empty value or exactly "0". The empty default makes a setting that was never stored
// read as off.
bool SettingOn(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", name, "", value);
    return value[0] != 0 && std::strcmp(value, "0") != 0;
}

bool SameFile(const struct stat& a, const struct stat* b) {
    return b != nullptr && a.st_dev == b->st_dev && a.st_ino == b->st_ino;
}

}  // namespace

LIgnoreFiles LIgnoreFiles::FromSettings() {
    LIgnoreFiles ignore;
    ignore.hiddenFiles = SettingOn("HiddenFiles");
    ignore.databaseFiles = SettingOn("HideExtensions");
    return ignore;
}

bool LIgnoreFiles::Includes(const char* path, bool hiddenTest) const {
    if (path == nullptr) return false;
    if (databaseFiles) {
        LShortString extension;
        PathGetExtension(extension, path);
        if (strcasecmp(extension.c_str(), ".db") == 0) return false;
    }
    return !(hiddenTest && hiddenFiles && LIsFileHidden(path));
}

const char* LIgnoreFiles::RuleLeavingOut(const char* path) const {
    if (path == nullptr || Includes(path)) return nullptr;
    // Asks again without the hidden test: if the path passes now, being hidden was the reason. A
    // hidden file ending in .db is therefore put down to the extension rule.
    return Includes(path, false) ? kLIgnoreHiddenFilesText : kLIgnoreDatabaseFilesText;
}

LFileScanRequest::LFileScanRequest(const char* archivePath) : ignore(LIgnoreFiles::FromSettings()), listFolders(true) {
    // When the archive does not exist yet, exclude stays null and SameFile() matches nothing.
    if (archivePath != nullptr && stat(archivePath, &archiveFile_) == 0) exclude = &archiveFile_;
}

void LFileScanRequest::LeaveOut(const char* path) {
    struct stat status {};
    // The identity is taken now, so the file or folder must already exist at this call; a path
    // that cannot be read adds nothing.
    if (path != nullptr && stat(path, &status) == 0) leftOut_.push_back(status);
}

bool LFileScanRequest::IsLeftOut(const struct stat& status) const {
    for (const struct stat& other : leftOut_) {
        if (SameFile(status, &other)) return true;
    }
    return false;
}

LTaskResult LScanFiles(LWaitable& progress, LFileScanRequest& request) {
    progress.SetStatusText(request.heading != nullptr ? request.heading : "", 0);
    if (request.files == nullptr) return LTaskResult::Failed;
    auto passOverLong = [&request](const char* path) {
        if (request.tooLong != nullptr) request.tooLong->Add(path);
    };
    // Folders are listed but not counted. Entries that are neither folders nor regular files count
    // as files without adding bytes, so two files of 10 bytes and a link that leads nowhere give
    // fileCount 3 and byteCount 20.
    auto take = [&request](const char* path, const struct stat& status) {
        request.files->Add(path);
        if (S_ISDIR(status.st_mode)) return;
        ++request.fileCount;
        if (S_ISREG(status.st_mode)) request.byteCount += static_cast<std::uint64_t>(status.st_size);
    };
    const std::uint64_t count = request.paths == nullptr ? 0 : request.paths->count;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (progress.IsSignalled()) return LTaskResult::Cancelled;
        const char* path = (*request.paths)[i];
        if (path == nullptr || path[0] == 0) continue;
        struct stat status {};
        // A link that leads nowhere is still the user's file.
        if (stat(path, &status) != 0 && lstat(path, &status) != 0) {
            if (request.missing != nullptr) request.missing->Add(path);
            continue;
        }
        // The ignore rules come before the length test, so a path that is ignored anyway is not
        // reported as too long.
        if (!request.ignore.Includes(path) || request.IsLeftOut(status)) continue;
        if (std::strlen(path) > kLFileScanMaxPath) {
            passOverLong(path);
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            if (!SameFile(status, request.exclude)) take(path, status);
            continue;
        }
        if (request.listFolders) take(path, status);
        LFolderWalkPolicy policy;
        policy.progress = &progress;
        policy.skipNames = {".DS_Store"};
        policy.exclude = request.exclude;
        policy.order = LFolderWalkOrder::ByName;
        LFolderWalker walker(policy);
        // Skipping a folder drops everything below it, so a folder whose path is too long is
        // reported once and not again for its contents.
        walker.onEntry = [&](const LFolderWalkEntry& entry) {
            if (!request.ignore.Includes(entry.path.c_str()) || request.IsLeftOut(entry.status)) {
                return LFolderWalkStep::SkipContents;
            }
            if (entry.path.size() > kLFileScanMaxPath) {
                passOverLong(entry.path.c_str());
                return LFolderWalkStep::SkipContents;
            }
            if (!entry.isFolder || request.listFolders) take(entry.path.c_str(), entry.status);
            return LFolderWalkStep::Continue;
        };
        const LTaskResult walked = walker.Walk(path);
        // A cancelled or failed walk ends the whole scan at once; the lists and totals keep what
        // was taken until then.
        if (walked != LTaskResult::Done) return walked;
    }
    // The loop polls only before each path, so a cancel that arrives during the last one is caught
    // here.
    return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Done;
}

bool LConfirmSkippingLongPaths(void* owner, std::uint64_t failures, const char* firstFailing, bool othersTaken) {
    if (failures == 0) return true;
    // With nothing else to add there is no choice to offer, so this is a notice and the answer is
    // false.
    if (!othersTaken) {
        LMessageBoxParams box;
        box.Init(owner, failures == 1 ? kOneTooLongText : kAllTooLongText, kTooLongTitle);
        LMessageBox(box);
        return false;
    }
    LString description;
    if (failures == 1) {
        const char* first = firstFailing != nullptr ? firstFailing : "";
        // The limit counts characters while the string needs bytes, so the cut is converted and
        // does not fall inside a UTF-8 sequence. A path of 100 characters shows its first 95 and
        // "...".
        const std::string named(first, LUtf8ByteCount(first, kNamedPathLength));
        description.Format("\"%s%s\" file", named.c_str(), Utf8CharCount(first) > kNamedPathLength ? "..." : "");
    } else {
        description.Format("%d Files", static_cast<int>(failures));
    }
    LString text;
    // The path goes in as an argument, so a percent sign in it is not read as part of the format.
    // Three failures read "skip 3 Files, and continue processing?".
    text.Format(kSomeTooLongText, description.c_str());
    return LMessageBoxAsk(owner, text.c_str(), kTooLongTitle, "Continue", "Cancel");
}
