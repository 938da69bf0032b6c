#pragma once
// The one scan of the files and folders a user hands to an archive (Add
// Files, Add Folder, drops, pastes, list files, the ZIP word, quick zip): it
// walks every folder below the chosen paths and applies the "Ignore Files"
// settings at every depth. Nothing is left out without a trace: paths too
// long to be taken and paths that do not exist are listed for the caller to
// name.
//
// No window is needed: the window's adds run it in the progress task
// "Scanning", the command words with a headless progress.

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>
#include <vector>

#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// The rules' names on the General page, which the reasons repeat.
inline constexpr const char kLIgnoreHiddenFilesText[] = "Hidden files when creating an archive";
inline constexpr const char kLIgnoreDatabaseFilesText[] = "Files with these extensions (.db)";

// The "Ignore Files" settings of the General page.
struct LIgnoreFiles {
    bool hiddenFiles = false;    // "Settings"/"HiddenFiles": names beginning with '.'
    bool databaseFiles = false;  // "Settings"/"HideExtensions": the extension ".db" in any case

    // Both read from the current user's settings (set: neither empty nor "0").
    static LIgnoreFiles FromSettings();
    // False when the path is to be left out. Without hiddenTest only the
    // extension counts.
    bool Includes(const char* path, bool hiddenTest = true) const;
    // The name of the rule that leaves the path out; null when the path is
    // taken.
    const char* RuleLeavingOut(const char* path) const;
};

// The longest path (folder, "/" and name, in bytes) the scan takes: the
// archive's records hold paths of at most this many bytes.
inline constexpr std::size_t kLFileScanMaxPath = kLShortStringSize - 3;

struct LFileScanRequest {
    LFileScanRequest() = default;
    // The scan of paths handed to the archive at archivePath (null: none
    // yet), as every add makes it: the "Ignore Files" settings as they are
    // now, folders listed with everything below them, and the archive
    // itself never taken. The request holds what identifies that file, so
    // it is not copied.
    explicit LFileScanRequest(const char* archivePath);
    LFileScanRequest(const LFileScanRequest&) = delete;
    // Leaves out another existing file or folder (with everything below
    // it): an archive about to be replaced and the folder its replacement
    // is built in are never taken into the new one.
    void LeaveOut(const char* path);
    LFileScanRequest& operator=(const LFileScanRequest&) = delete;

    const LStringList* paths = nullptr;  // the chosen files and folders
    const char* heading = "Scanning Files...";  // status line 0 while the scan runs
    LIgnoreFiles ignore;                 // a left-out folder goes with everything below it
    // Folders are listed too, each before its contents (a chosen folder
    // included), so that an empty folder can be kept.
    bool listFolders = false;
    const struct stat* exclude = nullptr;  // never listed (the archive being written)
    LStringList* files = nullptr;          // out: what the scan takes, in walk order
    LStringList* tooLong = nullptr;        // out (may be null): passed over for length; a folder stands for its contents
    LStringList* missing = nullptr;        // out (may be null): chosen paths that do not exist
    std::uint64_t fileCount = 0;           // out: the files taken
    std::uint64_t byteCount = 0;           // out: their sizes added up

    bool IsLeftOut(const struct stat& status) const;

private:
    struct stat archiveFile_ {};
    std::vector<struct stat> leftOut_;
};

// Status line 0 shows the heading. ".DS_Store" files are passed over; links
// are listed as themselves, never followed below a chosen folder. Done;
// Cancelled (the lists hold what was found before); Failed when a tree is
// deeper than the walker goes.
LTaskResult LScanFiles(LWaitable& progress, LFileScanRequest& request);

// Tells the user about paths that are too long to be added ("Destination Path
// Too Long"), naming the first of them: with nothing else to add, that it
// (or not a single file) can be added, answering false; else asks whether to
// skip them and go on (true for "Continue"). No failures: true without a
// word. The add worker's path check and the scan's callers share it.
bool LConfirmSkippingLongPaths(void* owner, std::uint64_t failures, const char* firstFailing, bool othersTaken);
inline bool LConfirmSkippingLongPaths(void* owner, const LStringList& tooLong, bool othersTaken) {
    return LConfirmSkippingLongPaths(owner, tooLong.count, tooLong.count > 0 ? tooLong[0] : "", othersTaken);
}
