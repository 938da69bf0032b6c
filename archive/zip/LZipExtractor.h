#pragma once
// Extracting the entries of a zip archive into a folder: the worker behind
// the zip class's ExtractAll, ExtractFiles and OpenItem.
//
// The central directory is read once; selected names are looked up in a
// table made of the request, so picking a thousand entries out of a hundred
// thousand reads the directory a single time. An archive whose entries share
// bytes (a zip bomb) is refused before anything is written (LZipEntrySpans),
// and no entry writes more than the size it states. Entry data is read
// straight from the archive's bytes (LZipEntryReader) and written strictly
// below the destination through LExtractDestination and LExtractedFile: every
// stored name is normalised, no symbolic link is followed, and an existing
// file is replaced only once its new contents were read whole and checked, so
// a wrong password, a damaged entry or a cancel never costs the file that was
// there.
//
// A run of more than a few entries is shared among the processors the
// process may use: this thread keeps every name, folder, question and report
// in the archive's order and prepares each new file below the destination;
// threads of a pool then make its hidden file, fill it and rename it into
// place, each reading the archive through descriptors of its own. The files
// go over in batches of consecutive entries of one folder, so a thread makes
// a folder's small files alone and is woken once for them. A name met again,
// a file in the way or any problem first waits for the files handed over
// before it, so a run leaves and reports what one thread would. On one
// processor the entries are written one after the other on this thread.
//
// An entry that cannot be extracted (a name that would lead out of the
// destination, a link or a file in its path, an encrypted entry without a
// password, damaged data, a method that cannot be read) is reported by name
// while the other entries still extract, and the run answers failed; only
// the user's own Skip leaves an entry out of a run that answers done.
//
// An existing file is kept, replaced or asked about by the overwrite mode
// (LOverwriteQuestion, with the zip texts below).

#include <cstdint>
#include <string>
#include <vector>

#include "archive/LOverwriteQuestion.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

inline constexpr const char* kZipExtractingStatus = "Extracting ...";
inline constexpr const char* kZipWrongPasswordText = "The password entered is not valid for this archive.";
inline constexpr const char* kZipUnsupportedMethodText = "The method used for compression is unsupported.";
inline constexpr const char* kZipWriteFailedText =
    "The disk is full or you do not have write permission to the folder.";

struct LZipExtractJob {
    std::string archivePath;
    std::string destinationFolder;  // made (with its parents) when missing
    bool everyEntry = true;
    // Without everyEntry: full entry names ('/' separated); a folder's name
    // (with or without its trailing '/') takes every entry below it.
    std::vector<std::string> names;
    // Without everyEntry: a folder inside the archive; entries below it are
    // extracted relative to it, others are left out.
    std::string baseFolder;
    std::int32_t overwriteMode = 3;
    std::string password;           // empty: none
    void* ownerView = nullptr;      // owner of the overwrite question
};

struct LZipExtractOutcome {
    // Why the run stopped, or the first problem followed by the names of the
    // other entries left out, for the main window ("" when there was none).
    // A run that answers done with a text here extracted everything.
    LShortString errorText;
    bool passwordRejected = false;   // the password did not open an entry
    bool writeFailed = false;        // a file could not be written: the disk failed it
    bool outOfSpace = false;         // the disk had no room left (LIsOutOfSpaceError)
    // An entry was refused or could not be written where it belongs (a name
    // leading out, a link, a path through one): the archive itself was read.
    bool entryRefused = false;
    // Every problem, in order. Without an owner window each is also reported
    // to the progress sink as it comes; a window shows errorText in one box.
    std::vector<std::string> problems;
};

// Extracts the job's entries: Done, Cancelled or Failed.
LTaskResult LZipExtractWorker(LWaitable& progress, const LZipExtractJob& job, LZipExtractOutcome& outcome);

// Whether the password opens the archive: Done for yes (or no entry is
// encrypted), Cancelled through the progress (may be null), Failed for no (or
// the archive cannot be read). An encrypted entry is read whole and its CRC checked, so a wrong
// password that passes the cipher's check byte is still refused.
LTaskResult LZipTestPassword(LWaitable* progress, const char* archivePath, const char* password);
