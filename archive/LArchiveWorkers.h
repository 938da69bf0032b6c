#pragma once
// The workers that the main window's progress tasks run to change the
// current archive: add files, add a folder with its structure, delete items,
// move items under the protection of a backup copy, and collect the paths of
// a selection.
//
// Each worker takes the task's progress interface and a request record that
// the calling task fills, keeps the machine awake while it runs, reports
// through the status lines (line 0 the heading, line 1 the detail) and polls
// the task for cancel. Answers Done, Cancelled (for the backup worker also:
// the archive was restored) or Failed.

#include <cstdint>
#include <functional>

#include "archive/LArchiveItem.h"
#include "archive/LFileScan.h"
#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"
#include "foundation/threads/LTaskResult.h"

class LArchiveBase;
class LWaitable;

// One record of a folder scan: a path on disk and the item made from it.
struct LFileScanRecord {
    LFileScanRecord* next = nullptr;
    LShortString path;             // the path on disk
    LShortString relativePath;     // the path relative to the scanned folder
    LArchiveItem* item = nullptr;  // owned; its folder is the folder part of relativePath
};

// Deletes every record of the list with its item and leaves the head null.
void LFreeFileScanList(LFileScanRecord*& head);

// The file filter of the main window's settings: false leaves the file out.
// An empty filter takes every file.
using LFileFilter = std::function<bool(const char* path)>;

struct LAddFilesRequest {
    const LStringList* sources = nullptr;
    LArchiveBase* archive = nullptr;
    LShortString destinationFolder;  // inside the archive
    LShortString baseFolder;         // with keepRelativePaths, sources keep their folders below it
    bool keepRelativePaths = false;
    bool addThroughParentFolder = false;  // each source is added as its parent folder's tree
    bool batchArchive = false;            // the archive takes all sources once more in one AddFiles
    // The folder record's list: a record for each source added is appended at
    // its tail.
    LFileScanRecord* folderRecords = nullptr;
    // On cancel: copies of the items this run added (the caller frees them),
    // for the caller to take out of the archive again.
    LArchiveItem* addedItems = nullptr;
};

// "Archiving ...": the path-length checks ("Destination Path Too Long"), then
// each source through the archive's AddFile, folders through the zip
// archive's folder routine, then for batch archives one AddFiles.
LTaskResult LAddFilesWorker(LWaitable& task, LAddFilesRequest& request);

// The base path and the target folder that make the archive's AddFiles name
// each path below `folder` by its path relative to `folder`, inside the
// folder `inside` of the archive ("" its root). The engines read the base
// differently: the zip and tar engines relative to the base path's folder,
// the others relative to the base itself; the arj engine's target folder
// starts with the archive's own name.
void LAddFilesNaming(LArchiveBase& archive, const char* folder, const char* inside, LShortString& basePath,
                     LShortString& targetFolder);

struct LAddFolderStructureRequest {
    LShortString folder;        // the folder to add: its entries are named "<its name>/..."
    LShortString targetFolder;  // the folder inside the archive ("" its root)
    const LStringList* excludedExtensions = nullptr;  // ".ext" or "ext", compared ignoring case
    // The folder's scan: itself and what is below it that the add takes
    // (LScanFiles of a request made for the archive). Required.
    const LStringList* scanned = nullptr;
    std::uint64_t sizeEstimate = 0;  // out: MiB of the files added (each counted at least 1)
    std::uint64_t fileCount = 0;     // out: the files added
    LArchiveBase* archive = nullptr;
};

// "Building archive ...": the scanned files and folders, less the excluded
// extensions, go into the archive in one AddFiles.
LTaskResult LAddFolderStructureWorker(LWaitable& task, LAddFolderStructureRequest& request);

struct LDeleteItemsRequest {
    LArchiveBase* archive = nullptr;
    LArchiveItem* items = nullptr;  // the list to delete (not freed)
};

// DeleteItems with the list; afterwards the archive's modification time is
// read again from its file.
LTaskResult LDeleteItemsWorker(LWaitable& task, LDeleteItemsRequest& request);

struct LBackupAndMoveRequest {
    LShortString archivePath;
    LArchiveBase* archive = nullptr;
    LArchiveItem* item = nullptr;
    LArchiveItem* destinationFolderItem = nullptr;
};

// "Preparing Backup Information ...": copies the archive to a backup in the
// archive's temporary folder, moves the item, and when the move failed or
// was cancelled puts the backup in the archive's place (answer 1; 2 when even
// that failed, with the backup kept and errorText saying where it is).
LTaskResult LBackupAndMoveWorker(LWaitable& task, LBackupAndMoveRequest& request);

struct LCollectPathsRequest {
    const LStringList* input = nullptr;
    LStringList* output = nullptr;
};

// "Analyzing file structure ...": each path, and for a folder its direct
// entries, into the output list.
LTaskResult LCollectPathsWorker(LWaitable& task, LCollectPathsRequest& request);
