#pragma once
// The zip archive class: every extension the factory does not give to another
// class, with ".zip" for new archives.
//
// It lists an archive with its own central-directory reader (no library is
// needed for that) and extracts with the same reader (LZipExtractor.h;
// LZipArchiveExtract.cpp holds extracting, opening items, the password checks
// and the path-length checks). Adding, moving, renaming, deleting and
// changing passwords are not available yet: those operations answer failure
// and leave errorText saying so.

#include <cstdint>
#include <string>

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

    int ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                     const LExtractOptions& options) override;
    int ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) override;
    bool HasZipCapabilityA() override { return true; }
    // Lists the archive inside a "Reading Contents ..." progress task: 1 done,
    // 2 failed (errorText says why), 3 cancelled.
    int ReadContents(const char* archivePath, void* ownerView) override;
    bool AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                 int flags) override;
    bool AddFiles(LWaitable* progress, const LStringList* sources, int options, const char* basePath,
                  const char* targetFolder) override;
    bool AddFileToFolder(const char* targetFolder, LWaitable* progress) override;
    bool AddFolderWithZipTool(const char* sourcePath, LArchiveItem* folderItem) override;
    bool HasZipCapabilityB() override { return true; }
    bool MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                   LArchiveItem* destinationFolderItem) override;
    bool RenameItem(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                    LArchiveItem* renamedItem) override;
    bool DeleteItems(LWaitable* progress, const char* archivePath, LArchiveItem* items) override;
    bool DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) override;
    int OpenItem(LArchiveItem* item, void* owner) override;
    bool CleanUpOpenedItem(const char* itemName) override;
    bool TestPassword(const char* password, void* owner) override;
    bool CheckPassword(const char* password) override;
    bool CheckStoredPassword() override;
    char GetCompressionLevel() override { return compressionLevel; }
    void SetCompressionLevel(char level) override { compressionLevel = level; }
    // Always true; the text describes the entry, or the folder, of that name.
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    // Reads the archive's directory: an entry of that name (ignoring case)?
    bool ContainsEntry(const char* name) override;
    // The same over a directory already read; the cursor is left on the match.
    bool FindEntryInDirectory(LZipDirectory* directory, const char* name) override;
    void RevertChanges(LWaitable* progress, const char* archivePath, const char* baseFolder,
                       LArchiveItem* items) override;
    int AddPassword(LWaitable* progress, const char* password) override;
    int RemovePassword(LWaitable* progress, const char* password) override;
    int AddPasswordSilently(const char* password) override;
    int RemovePasswordSilently(const char* password) override;
    // As the base; the working folder counts as ready when it exists already.
    bool SetArchivePath(const char* path) override;
    bool SupportsPassword() override { return true; }
    bool IsZipFormat() override { return true; }
    bool IsItemPathLengthValid(const char* folder, const char* name) override;
    bool IsFolderPathLengthValid(const char* folder, const char* name) override;
    // The split parts (".z01", ...) and then the archive itself.
    void CollectVolumeNames() override;
    const char* GetClassName() override { return "LZipArchive"; }

    // ---- The central directory ----
    // The end record's 22 bytes; false (record untouched) without one.
    static bool ReadEndOfCentralDirectory(const char* path, std::uint8_t (&record)[kZipEndRecordSize]);
    static bool IsSplitZip(const char* path);
    static bool FindSplitPart(LShortString& destination, const char* base, std::uint32_t partNumber);
    static bool ReadCentralDirectory(LZipDirectory& directory, const char* archivePath);
    // Writes '/' for '\' in the stored names: 0 finished, 1 cancelled.
    static int RepairEntryNames(LWaitable* progress, const char* archivePath, bool* zip64);
    // The name at the cursor, '\' turned to '/'; false when there is none or
    // it did not fit.
    static bool GetEntryName(const LZipDirectory& directory, LShortString& name);
    static void GetFolderStatistics(LZipFolderStatistics& statistics, const LZipDirectory& directory,
                                    const char* folder, bool prefixMode);

    // The listing's worker: fills the list with the archive's entries. 0 done,
    // 1 cancelled, 2 failed. hasPasswordOut is set when an entry is encrypted.
    int ReadContentsWorker(LWaitable& progress, const char* archivePath, LArchiveItem*& list, bool& hasPasswordOut);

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
    // Leaves the "not available yet" text for the main window.
    void NotAvailable();

    // The parts' identity when combinedTemporaryFile was made from them.
    std::string combinedSourceStamp_;
};
