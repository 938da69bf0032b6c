#pragma once
// Extracting entries of an archive through the 7-Zip tool: the worker of the
// "Extracting" task and the small routines around it.
//
// A whole 7z archive of plain files and folders whose names are all free in
// the destination is decoded by the tool to a pipe and its files made by us
// (L7ZipStreamedExtraction.h). Otherwise:
//
// The tool never writes into the destination itself. One run extracts the
// wanted entries into a fresh private staging folder inside the destination
// ("Tessary - <title>.temp", made 0700); the results are then moved to their
// places (LMoveStagedTree): a free place gets the entry by one rename, an
// existing file is decided by the overwrite mode (skip, only when the archive
// entry is newer, ask, overwrite). Whatever happens, the staging folder is
// deleted at the end, so a failed or cancelled run leaves no partial file in
// the destination; a cancel kills the tool and reaps it first.
//
// Entries whose names climb out of the destination ("../x", "a/../../x") or
// name a drive are never handed to the tool at all (an exclusion list names
// them). Those the extraction covers are asked about ("Suspicious Path"):
// "Cancel" cancels, "Skip" skips, and "Extract" refuses the entry and reports
// it, because nothing is ever written outside the destination.

#include <functional>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct L7ZipExtractJob {
    std::string archivePath;  // the file the tool opens
    std::string destination;  // made when missing
    std::string password;     // empty: none
    LExtractOptions options;
    std::vector<std::string> items;  // full names inside the archive ('/' between folders)
    // What the tool is given for a name of items (empty: the name itself);
    // when set, the tool reads the names as patterns.
    std::function<std::string(const std::string&)> toolPattern;
    bool everything = false;         // every entry of the archive; items are not used
    // Names that no extraction writes as they are (L7ZipListJob::unsafeNames).
    std::vector<std::string> unsafeNames;
    std::string toolPath;
    std::string listFolder;  // private folder for the tool's list files; empty: the caches folder
    std::string title;       // the archive's title, in the staging folder's name
    void* owner = nullptr;   // the window questions belong to

    // Why the extraction failed, what it left out, or the tool's warning.
    std::string errorText;
    // A file could not be written: the disk took no more (the archive was read).
    bool writeFailed = false;
    // Of those, one the disk had no room for (LIsOutOfSpaceError).
    bool outOfSpace = false;
};

// The worker: Done, Cancelled or Failed. Done with errorText set when the
// tool warned (also reported through progress); Failed when the tool failed (nothing is moved then), when the staging
// folder cannot be made, or when entries could not be placed or were refused
// (the others are placed). A disk that took no more fails the run too, but
// what the tool wrote whole before the file that failed is placed, and the
// text names that file.
LTaskResult L7ZipExtractItems(LWaitable& progress, L7ZipExtractJob& job);

// Why the tool could not read the tar (plain or compressed) at the path, in
// our tar reader's words; "" when the reader finds nothing wrong. An entry
// whose data the archive ends inside claims more data than the file holds:
// a tar cut short the tool opens and reads up to the cut.
std::string L7ZipTarDamageText(const std::string& archivePath);

// The names that extract every listed item: every file's full name, and every
// deepest folder that holds no listed file (so empty folders are made too).
std::vector<std::string> L7ZipNamesToExtractAll(const LArchiveItem* items);

// True when the path's extension is ".gz", ".xz" or ".bz2" (any case) and the
// rest of it ends in ".tar"; innerName is then the file name without the
// outer extension ("x.tar" of "/a/x.tar.gz").
bool IsCompressedTarName(const char* path, LShortString& innerName);
// ".tgz", ".txz", ".tbz2" or ".tbz" (any case): a tar in a compressed stream
// whose inner name the tool tells.
bool L7ZipIsShortTarName(const char* path);

// A name fit for the top of a destination: ':' becomes '_', and a name that
// is still no acceptable file name (LCheckFileName) gets "_" in front.
bool SanitizeItemName(LShortString& sanitized, const char* name);
