#pragma once
// The zip archive class: every extension the factory does not give to another
// class, with ".zip" for new archives.
//
// It lists an archive with its own central-directory reader (no library is
// needed for that) and extracts with the same reader. The items of its
// listing name their entries exactly (LZipListingNames), so that extracting,
// moving, renaming and deleting act on the very entries the user chose. The operations live in
// files of their own: LZipArchiveExtract.cpp (extracting, opening items, the
// password checks and the path-length checks), LZipArchiveEdit.cpp (adding,
// moving, renaming, deleting, reverting), LZipPasswords.cpp (adding and
// removing a password with zipcloak) and LZipSplitCombine.cpp (joining split
// parts). Every change is written beside the archive and renamed over it only
// when complete, so a failure or cancel leaves the archive as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "archive/zip/LZipDirectory.h"
#include "archive/zip/LZipProperties.h"
#include "archive/zip/LZipRecords.h"

class LZipArchive : public LArchiveBase {
public:
    LZipArchive() = default;
    // Deletes the combined temporary file of a split archive when this object
    // made it.
    ~LZipArchive() override;

    LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                                const LExtractOptions& options) override;
    LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder,
                              const LExtractOptions& options) override;
    bool HasZipCapabilityA() override { return true; }
    // Lists the archive inside a "Reading Contents ..." progress task: Done,
    // Failed (errorText says why) or Cancelled. A damaged directory is listed
    // as far as it can be read, and errorText says so and names the entries
    // that could not be listed.
    LArchiveResult ReadContents(const char* archivePath, void* ownerView) override;
    // ---- Changing the archive (archive/zip/LZipArchiveEdit.cpp) ----
    // Every change writes a new archive beside the old one, which it replaces
    // only when complete: a change that fails or is cancelled (through the
    // progress interface) leaves the archive byte for byte as it was. The
    // user's source files are only read.
    //
    // Adds the file (or folder tree) to the target folder inside the archive
    // (the override folder when useTargetFolderOverride is set). A name the
    // archive holds already (ignoring case) makes it "name - Copy.ext",
    // "name - Copy (2).ext", ... The item gets the entry's names, the
    // source's time and size, and as packed size what the archive grew by.
    bool AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                 int flags) override;
    // Adds the sources in one change: each is named by its path relative to
    // the folder of basePath, inside the target folder. Files are added; a
    // folder source gives a folder entry only when nothing below it is added.
    // Each file whose name the archive holds already (ignoring case) is asked
    // about: "Replace" (the old entry goes), "Skip", or "Add, but keep both
    // files" (added under the first free copy name), with "Do this for all
    // conflicts". False when cancelled or failed (errorText says why).
    bool AddFiles(LWaitable* progress, const LStringList* sources, int options, const char* basePath,
                  const char* targetFolder) override;
    // Adds sourceBaseFolder/name (a file or a folder tree) under that name,
    // replacing entries of the same names.
    bool AddFileToFolder(const char* targetFolder, LWaitable* progress) override;
    // Makes the folder entry of the item (its folder joined with its name)
    // with the zip tool.
    bool AddFolderWithZipTool(const char* sourcePath, LArchiveItem* folderItem) override;
    // Through AddFolderEntry; the item gets the folder's name, the target
    // folder and the folder's modification time.
    bool AddFolderTree(LWaitable* progress, const char* folderPath, const char* targetFolder,
                       LArchiveItem* item) override;
    bool HasZipCapabilityB() override { return true; }
    // Moves the item (a file, or a folder with everything below it) into the
    // destination folder (null or an item without names: the archive's root).
    // Entries are copied as they are stored, under their new names. An item of
    // the new name that exists already stops the move (folders merge).
    bool MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                   LArchiveItem* destinationFolderItem) override;
    // Gives the item the name of renamedItem (its name, or the last part of
    // its folder when it has none), in the item's own folder.
    bool RenameItem(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                    LArchiveItem* renamedItem) override;
    // Deletes the entries the items of the list name (folders with everything
    // below them), in one copy of the archive without them.
    bool DeleteItems(LWaitable* progress, const char* archivePath, LArchiveItem* items) override;
    bool DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) override;
    int OpenItem(LArchiveItem* item, void* owner) override;
    bool CleanUpOpenedItem(const char* itemName) override;
    bool TestPassword(const char* password, void* owner) override;
    bool CheckPassword(const char* password) override;
    bool CheckStoredPassword() override;
    // True, with has-password set, when some entry of the archive at the
    // path is encrypted.
    bool IsPasswordProtected(const char* archivePath) override;
    // The directory is never encrypted: listing needs no password.
    bool NeedsPasswordToList(const char*) override { return false; }
    char GetCompressionLevel() override { return compressionLevel; }
    void SetCompressionLevel(char level) override { compressionLevel = level; }
    // Always true; the text describes the entry, or the folder, of that name.
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    // Reads the archive's directory: an entry of that name (ignoring case)?
    bool ContainsEntry(const char* name) override;
    // The same over a directory already read; the cursor is left on the match.
    bool FindEntryInDirectory(LZipDirectory* directory, const char* name) override;
    // Takes the items just added out of the archive again, in one copy.
    void RevertChanges(LWaitable* progress, const char* archivePath, const char* baseFolder,
                       LArchiveItem* items) override;
    // Put a password on every entry, or take it off again, with the zipcloak
    // tool: LArchiveResult::Done, LArchiveResult::Failed (errorText says why) or
    // LArchiveResult::Cancelled. The tool works on a copy beside the archive, which
    // replaces the archive only when the tool succeeded, so on failure and
    // cancel the archive stays byte for byte as it was. The password reaches
    // the tool only through its terminal. The silent forms cannot be
    // cancelled.
    LArchiveResult AddPassword(LWaitable* progress, const char* password) override;
    LArchiveResult RemovePassword(LWaitable* progress, const char* password) override;
    LArchiveResult AddPasswordSilently(const char* password) override;
    LArchiveResult RemovePasswordSilently(const char* password) override;
    // As the base; the working folder counts as ready when it exists already.
    bool SetArchivePath(const char* path) override;
    bool SupportsPassword() override { return true; }
    bool IsZipFormat() override { return true; }
    bool IsItemPathLengthValid(const char* folder, const char* name) override;
    bool IsFolderPathLengthValid(const char* folder, const char* name) override;
    // The split parts (".z01", ...) and then the archive itself.
    void CollectVolumeNames() override;
    const char* GetClassName() override { return "LZipArchive"; }

    // True when the archive file exists or an empty zip file could be made
    // there; otherwise, unless quiet, the "Access Denied" message.
    bool EnsureArchiveFile(const char* archivePath, bool quiet);
    // Adds the folder sourceFolder/folderName with everything below it as
    // targetFolder/folderName (the root when targetFolder is null or empty),
    // at the archive's level, with its password when it has one.
    bool AddFolderEntry(const char* folderName, const char* sourceFolder, LWaitable* progress,
                        const char* targetFolder = nullptr);

    // ---- The central directory ----
    // The end record's 22 bytes; false (record untouched) without one.
    static bool ReadEndOfCentralDirectory(const char* path, std::uint8_t (&record)[kZipEndRecordSize]);
    static bool IsSplitZip(const char* path);
    static bool FindSplitPart(LShortString& destination, const char* base, std::uint32_t partNumber);
    // The files of the archive at the path, in order: its split parts (those
    // found), then the path itself; empty when the file has no end record.
    static std::vector<std::string> CollectVolumePaths(const char* path);
    static bool ReadCentralDirectory(LZipDirectory& directory, const char* archivePath);
    // Writes '/' for '\' in the stored names through a replacement file
    // (LZipRepairEntryNames): Done, Cancelled or Failed.
    static LTaskResult RepairEntryNames(LWaitable* progress, const char* archivePath, bool* zip64);
    // The name at the cursor, '\' turned to '/'; false when there is none or
    // it did not fit.
    static bool GetEntryName(const LZipDirectory& directory, LShortString& name);
    static void GetFolderStatistics(LZipFolderStatistics& statistics, const LZipDirectory& directory,
                                    const char* folder, bool prefixMode);

    // The listing's worker: fills the list with the archive's entries: Done,
    // Cancelled or Failed. hasPasswordOut is set when an entry is encrypted;
    // listedOut is the number of items listed.
    LTaskResult ReadContentsWorker(LWaitable& progress, const char* archivePath, LArchiveItem*& list,
                                   bool& hasPasswordOut, std::size_t& listedOut);

    // ---- Split archives ----
    // Joins the parts of the split archive at archivePath into one zip file.
    // Without useOutput that is a new private file in the caches folder
    // ("title.XXXXXX.tempzip"), which this object owns and deletes when it goes
    // away; a later call reuses it while the parts are unchanged. With
    // useOutput it is the file named by outputPath, replaced only when the
    // whole file is written. outputPath receives the combined file's path.
    // False on failure or cancel, with the reason in error ("Operation
    // canceled.", "Part %d of the mulitpart archive is missing. ...", ...);
    // no partial output is left behind.
    bool CombineSplitParts(LWaitable* progress, const char* archivePath, LShortString& outputPath,
                           LShortString& error, bool useOutput);
    // Deletes the combined file this object made, now.
    void DiscardCombinedFile();

    // The combined file of a split archive, made for extraction.
    LShortString combinedTemporaryFile;
    bool ownsCombinedTemporaryFile = false;

private:
    // One zipcloak run over the archive (see AddPassword).
    LArchiveResult RunZipcloak(LWaitable& progress, const char* password, bool decrypt);

    // The parts' identity when combinedTemporaryFile was made from them.
    std::string combinedSourceStamp_;
};
