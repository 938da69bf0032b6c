#pragma once
// Running the system's zip and unzip tools.
//
// Deleting entries from a zip file by /usr/bin/zip, and unpacking a whole zip
// file by /usr/bin/unzip, both through the program's tool runner: an
// argument vector (names, paths and passwords never pass a shell), the
// tool's exit status deciding (zip exits 12 "Nothing to do!" when no entry
// matched, which is a failure here). zip writes its new archive into a
// private staging folder beside the archive, so that its final rename
// replaces the archive in one step and a run that is cancelled or killed
// leaves nothing behind: the staging folder goes away after every run, and
// the archive stays as it was unless zip finished.
//
// Names are given literally: the routines escape zip's wildcard characters
// ('[', ']', '*', '?', '\') themselves, so that deleting "x[1]" never deletes
// "x1", and a name that begins with '-' is never read as an option. zip still
// normalises what it is given ("/a" and "./a" name "a"), so the zip class
// deletes with its own entry copier instead, which names entries by their
// stored names. Components and installers are unpacked by UnzipToFolder,
// which checks every stored name before unzip runs and lives below the
// archive layer. So nothing in the program reaches these routines today:
// they stay as the library over the two system tools.

#include <string>
#include <vector>

#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;
class LToolOutputSink;

struct LZipToolCommand {
    LShortString entryName;
    LShortString folderPath;
    LShortString workingFolder;
    char level = '7';            // kept for callers; the command lines do not use it
    bool noExclusions = false;
    LShortString archivePath;
    LShortString archiveFolder;  // up to the last '/' or '\' of the archive path; "/" for a file in the root
    LStringList entriesToDelete;
    LStringList foldersToDelete;
    LShortString password;       // kept in the record, never put on a command line

    // Clears the record and sets the archive path and its folder.
    void Init(const char* path, int mode = 0);

    // Unpacks the whole archive into the folder (overwriting what is there).
    // unzip works in a private staging folder inside the destination; what it
    // made is moved in under the extraction rules (no link followed, nothing
    // outside the folder). True when unzip succeeded and everything moved in.
    bool RunUnzip(const char* destinationFolder, LWaitable* progress = nullptr);
};

// zip's pattern for a literal entry name.
std::string LZipToolPattern(const char* name);

// Deletes the entry (its full name inside the archive). True when zip
// deleted it. On success the record behind the run is cleared; the password
// is kept only in that record.
bool ZipToolDeleteEntry(const char* archivePath, const char* entryName, const char* password,
                        LWaitable* progress = nullptr);
// Deletes the folder (its name inside the archive, '\' read as '/') with
// everything below it. Only that folder: no other folder of the same last
// name is ever tried.
bool ZipToolDeleteFolder(const char* archivePath, const char* folderName, const char* password,
                         LWaitable* progress = nullptr);

// One name for ZipToolDeleteNames: an entry's full name, or a folder ('\'
// read as '/') that goes with everything below it.
struct LZipToolDeletion {
    std::string name;
    bool folder = false;
};

// Deletes all the names in one run of zip, however many there are: the
// patterns reach zip on its standard input (names holding a line break,
// which that list cannot carry, on its command line). Names that match
// nothing are passed over as long as one matched. zip's output lines
// ("deleting: NAME") go to the sink while it runs. Done (deleted),
// Cancelled (zip was ended) or Failed (nothing matched, or zip failed); the
// archive is unchanged unless the answer is Done.
LTaskResult ZipToolDeleteNames(const char* archivePath, const std::vector<LZipToolDeletion>& names,
                               LWaitable* progress = nullptr, LToolOutputSink* sink = nullptr);
