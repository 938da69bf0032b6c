#pragma once
// The record of a run of the system's unzip tool over one zip file, and the
// run that unpacks it whole into a folder. It lives here, below the archive
// layer, because the component installer unpacks its downloads with it as
// the archive code does; zip's own routines over the same record (deleting
// entries) are in archive/zip/LZipToolDelete.h.

#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"

class LWaitable;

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

    // Unpacks the whole archive into the folder (overwriting what is there)
    // with /usr/bin/unzip, through the program's tool runner. unzip works in
    // a private staging folder inside the destination; what it made is moved
    // in under the extraction rules (no link followed, nothing outside the
    // folder), and the staging folder goes on every way out. True when unzip
    // succeeded and everything moved in.
    bool RunUnzip(const char* destinationFolder, LWaitable* progress = nullptr);
};
