#pragma once
// Waiting for another program to finish writing files into a folder, then
// moving them where the user wanted them.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/threads/LTaskResult.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

struct LFileWaitJob {
    struct SeenFile {
        std::string path;
        std::uint64_t size = 0;
    };
    std::vector<SeenFile> files;  // the files seen, the newest first
    LShortString watchedFolder;
    LShortString targetFolder;    // empty: the files stay where they are
    int expected = 0;             // how many files the other program writes
    int idleLimitSeconds = 0;     // give up after this many seconds without a new or growing file; 0: never
};

// Watches the folder once a second ("Waiting for files to be copied...").
// An entry that cannot be opened with a shared lock (its writer holds an
// exclusive one) is skipped in that pass; an entry is new, or has grown,
// since the last pass; waiting is over after a pass that changed nothing once
// at least the expected number of files were seen. Then ("Moving files...")
// each file is moved into the target folder; a name that exists there is
// never replaced: the file gets a free name (name_0.ext, name_1.ext, ...)
// and "\"%s\" already exists in the target folder. It will be renamed to
// \"%s\"" is reported. Across file systems the file is copied and the
// original deleted; a file that cannot be moved reports "Failed to move
// \"%s\" to \"%s\"". The watched folder is removed when empty. Cancelled,
// or Failed once the idle limit passed without a change ("Gave up waiting:
// ..." is reported): the watched folder is deleted with what it holds.
LTaskResult WaitForFilesAndMove(LWaitable* sink, LFileWaitJob* job);
