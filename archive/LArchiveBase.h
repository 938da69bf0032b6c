#pragma once
// The abstract archive: one object per open (or newly created) archive file.
//
// It owns the archive's item list, the list of files that make up the archive
// (split parts, then the main file), a private temporary folder inside the
// program's caches folder (made at construction, removed with the object) and
// the working folder inside it, where editing formats keep an unpacked copy of
// the archive. Every archive class derives from it and overrides its virtual
// operations.
//
// Long operations answer an LArchiveResult. The work they run inside progress
// tasks answers an LTaskResult, which LArchiveResultFromTask translates.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "archive/LArchiveItem.h"
#include "archive/LArchiveResult.h"
#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"

class LWaitable;
struct LZipDirectory;

// What an extraction does with a file that exists already.
enum LExtractOverwriteMode : std::int32_t {
    kExtractOverwriteNever = 0,    // "Don't overwrite any files"
    kExtractOverwriteIfNewer = 1,  // "Only overwrite if the archive file is newer (fresher)"
    kExtractOverwriteAsk = 2,      // "Prompt before overwriting"
    kExtractOverwriteAll = 3,      // "Overwrite all files" (also any other value)
};

// The extract options that the Extract To dialog fills and the extract
// operations copy whole into their task.
struct LExtractOptions {
    std::int32_t overwriteMode = kExtractOverwriteAll;
    // The dialog's "create a new folder" choice; the main window acts on it
    // before the archive sees the destination.
    std::uint8_t createNewFolder = 0;
    std::uint8_t throughTemporaryFolder = 0;  // extract into a temporary folder first
    // A folder inside the archive whose selected contents are extracted
    // relative to it ("docs" puts "docs/a/b.txt" at <destination>/a/b.txt);
    // selected entries outside it are left out, and a base that climbs out
    // ("../x") fails the extraction (LExtractBaseFolder). Empty: entries keep
    // their full names. Extracting every entry ignores it.
    LShortString baseFolder;
};

// The error of a set of volumes one of which is damaged: the volume's file
// name fills in, so the user knows which file to fetch again.
inline constexpr const char* kDamagedVolumeText = "The archive part \"%s\" is damaged or incomplete.";

class LArchiveBase {
public:
    LArchiveBase();
    // Frees the item and volume lists and removes the private temporary folder
    // (never following links, and only inside the program's caches folder).
    virtual ~LArchiveBase();
    LArchiveBase(const LArchiveBase&) = delete;
    LArchiveBase& operator=(const LArchiveBase&) = delete;

    // ---- Virtual operations ----
    // Extracts the named entries (full names inside the archive) or every
    // entry into the destination folder: a result code.
    virtual LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder,
                                        const LStringList* names, const LExtractOptions& options) = 0;
    virtual LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder,
                                      const LExtractOptions& options) = 0;
    virtual bool HasZipCapabilityA() = 0;
    // Fills the item list, then calls CollectVolumeNames: a result code.
    virtual LArchiveResult ReadContents(const char* archivePath, void* ownerView) = 0;
    virtual bool AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                         int flags) = 0;
    // Several sources in one run; the base answers false.
    virtual bool AddFiles(LWaitable* progress, const LStringList* sources, int options, const char* basePath,
                          const char* targetFolder);
    virtual bool AddFilesWithRename(LWaitable* progress, const LStringList* sources, int options, const char* basePath,
                                    const char* targetFolder);
    virtual bool AddFileToFolder(const char* targetFolder, LWaitable* progress) = 0;
    // Adds the folder at folderPath with everything below it into the target
    // folder inside the archive, under its own name, and fills the item. The
    // base adds it through AddFile; a class with a folder routine of its own
    // (zip) overrides it.
    virtual bool AddFolderTree(LWaitable* progress, const char* folderPath, const char* targetFolder,
                               LArchiveItem* item);
    virtual bool AddFolderWithZipTool(const char* sourcePath, LArchiveItem* folderItem) = 0;
    virtual bool HasZipCapabilityB() = 0;
    virtual bool MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                           LArchiveItem* destinationFolderItem) = 0;
    virtual bool RenameItem(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                            LArchiveItem* renamedItem) = 0;
    // Moves the archive file to the new path, never replacing a file there
    // (across file systems: copy, then delete the old file). True when the file
    // is at the new path afterwards, or when there was no file at the old path.
    // With adopt, and only on success, the object takes the new path: its path,
    // title, working folder (renamed to match) and modification time.
    virtual bool MoveArchiveFile(const char* oldPath, const char* newPath, bool adopt);
    virtual bool DeleteItems(LWaitable* progress, const char* archivePath, LArchiveItem* items) = 0;
    virtual bool DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) = 0;
    // Extracts one item into the temporary folder and opens it with its
    // default application: 0 when opened, non-zero otherwise.
    virtual int OpenItem(LArchiveItem* item, void* owner) = 0;
    virtual bool CleanUpOpenedItem(const char* itemName) = 0;
    virtual bool HasZipCapabilityC();
    virtual bool TestPassword(const char* password, void* owner) = 0;
    virtual bool CheckPassword(const char* password);
    virtual bool CheckStoredPassword();
    virtual char GetCompressionLevel();
    virtual bool IsPasswordProtected(const char* path);
    // Whether the archive's contents cannot even be listed without its
    // password (an encrypted directory); the base takes IsPasswordProtected.
    virtual bool NeedsPasswordToList(const char* path);
    virtual void SetCompressionLevel(char level);
    // The properties text of the item (its full name inside the archive); the
    // base has none and answers false.
    virtual bool GetItemPropertiesText(const char* itemPath, LString& text);
    virtual bool ContainsEntry(const char* name);
    virtual bool FindEntryInDirectory(LZipDirectory* directory, const char* name);
    // Takes the items just added out of the archive again.
    virtual void RevertChanges(LWaitable* progress, const char* archivePath, const char* baseFolder,
                               LArchiveItem* items) = 0;
    virtual LArchiveResult AddPassword(LWaitable* progress, const char* password);
    virtual LArchiveResult RemovePassword(LWaitable* progress, const char* password);
    virtual LArchiveResult AddPasswordSilently(const char* password);
    virtual LArchiveResult RemovePasswordSilently(const char* password);
    // Sets path, title, extension and working folder; false (and nothing
    // changed) when the path or the working folder does not fit 4,095 bytes.
    virtual bool SetArchivePath(const char* path);
    virtual bool IsEditable();
    // Whether an empty folder can be made inside the archive (New Folder):
    // every editable class can unless it says otherwise.
    virtual bool CanAddEmptyFolder();
    virtual bool HasPassword();
    virtual bool SupportsPassword();
    virtual bool IsZipFormat();
    // The extension of the format the archive is in: what its bytes show
    // where they contradict its name, else its name's extension.
    const char* FormatExtension() const;
    virtual void SetHasPassword(bool value);
    virtual bool IsItemPathLengthValid(const char* folder, const char* name);
    virtual bool IsFolderPathLengthValid(const char* folder, const char* name);
    virtual void CollectVolumeNames();
    // Case-insensitive equality with the path member.
    virtual bool IsArchivePath(const char* path);
    virtual bool GetExtension(LShortString& dest);
    virtual bool GetPathExtension(const char* path, LShortString& dest);
    virtual bool GetPathTitle(const char* path, LShortString& dest);
    // The class's name ("LZipArchive", ...); the base has none (null).
    virtual const char* GetClassName();
    virtual bool IsNewArchive();
    // Deletes the folder tree of each path (forced, never following links).
    // Only paths inside the program's caches folder are touched.
    virtual void DeleteFolders(const LStringList& paths);

    // ---- Shared helpers ----
    // Working folder = temporary folder/title + extension, made when missing
    // (a plain file of that name is deleted first); sets workingFolderReady.
    bool PrepareWorkingFolder();
    // Extracts the item into the working folder with ExtractFiles (a copy
    // there from an earlier opening is kept) and opens it in its default
    // application: 0 opened, 1 extracted but not opened, -1 extraction
    // cancelled, -2 failed (a partial copy is deleted; a refused name leaves
    // its reason in errorText).
    int OpenItemFromWorkingFolder(const LArchiveItem* item);
    // Reads the archive file's modification time into modificationTime
    // (unchanged when the file cannot be examined).
    void RefreshModificationTime();

    // ---- Members ----
    LStringList volumeNames{256};     // every file of the archive: split parts, then the main file
    LShortString recreationRoot;      // passed with the working folder to the zip re-creation
    LShortString sourceBaseFolder;    // names of added files are made relative to it
    LShortString targetFolderOverride;
    bool useTargetFolderOverride = false;
    LShortString targetFolderPrefix;  // target = prefix + "/" + sub-folder
    LArchiveItem* items = nullptr;    // the item list, owned
    LShortString title;               // file name without folder and extension
    LShortString path;                // the archive file's full path
    LShortString extension;           // with its dot (".zip")
    // The extension of what the file's first bytes show it holds (".7z" for
    // a 7z archive named ".zip"), set where it differs from what the name
    // promises; empty where the name tells the truth or the bytes decide
    // nothing.
    std::string formatExtension;
    LShortString temporaryFolder;     // private, inside the caches folder; empty when it could not be made
    LShortString workingFolder;       // temporaryFolder/title + extension

    bool editable = false;
    bool awaitingListing = false;     // cleared by every listing of the 7-Zip and zip classes
    bool isEmpty = false;             // the item list was empty after reading
    bool hasPassword = false;
    bool oneRun = false;              // 7-Zip: extraction and multi-source adds run the tool once, with a list file
    bool multiVolume = false;         // a split zip
    bool commandsEnabled = true;
    bool ownsCacheCopy = false;       // the class deletes caches/<title> with the object
    bool pendingPathSet = false;

    LShortString pendingPath;         // handed to SetArchivePath by the main window while pendingPathSet
    LShortString password;            // the password last accepted
    LShortString libraryPassword;     // rar: the password handed to the library while listing and testing
    LShortString errorText;           // a message left for the main window
    // The last extraction failed writing onto the disk (full, read-only, a
    // file too large for it): the archive itself was read.
    bool writeFailed = false;
    // The last extraction left out entries it would not place where they
    // belong (a name or link leading out, a path through a link, a name an
    // earlier entry took): the archive itself was read.
    bool entryRefused = false;
    // The last extraction stopped because the disk had no room left (full or
    // over quota): freeing space, or another place, may let it through.
    bool outOfSpace = false;
    std::int64_t modificationTime = 0;  // the archive file's st_mtime
    char compressionLevel = '6';
    bool workingFolderReady = false;
    void* owner = nullptr;            // the main window holding the archive

    // True when the class's library or tool is available; otherwise errorText
    // says why and the object must not be used.
    bool ready = true;
    // The last listing stopped at its limit: only its first entries are listed.
    bool listingCut = false;
    // How many items the last listing made, where the class knows it (0 when
    // not): room for what is built from the list. The list may have changed
    // since; only sizes are guessed from it.
    std::size_t listedItemCount = 0;

private:
    // The folder this object made, the only one its destructor removes.
    LShortString createdTemporaryFolder_;
};
