#pragma once
// Deleting entries from a zip file with the system's zip tool.
//
// /usr/bin/zip runs through the program's tool runner: an argument vector
// (names, paths and passwords never pass a shell), the tool's exit status
// deciding (zip exits 12 "Nothing to do!" when no entry matched, which is a
// failure here). zip writes its new archive into a private staging folder
// beside the archive, so that its final rename replaces the archive in one
// step and a run that is cancelled or killed leaves nothing behind: the
// staging folder goes away after every run, and the archive stays as it was
// unless zip finished.
//
// Names are given literally: the routines escape zip's wildcard characters
// ('[', ']', '*', '?', '\') themselves, so that deleting "x[1]" never deletes
// "x1", and a name that begins with '-' is never read as an option. zip still
// normalises what it is given ("/a" and "./a" name "a"), so the zip class
// deletes with its own entry copier instead, which names entries by their
// stored names: these routines are the library over the system tool. The
// record they run with, and its unzip run that the component installer
// uses, are in foundation/files/LZipToolCommand.h.

#include <string>
#include <vector>

#include "foundation/files/LZipToolCommand.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;
class LToolOutputSink;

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
