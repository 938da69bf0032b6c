#pragma once
// Tar archives, plain or in a gzip stream (".tgz", ".tar.gz"), read with our
// own tar reader in one streaming pass (LTarListContents, LTarExtractWorker).
//
// Adding, moving, renaming and deleting items rebuild the whole archive: its
// entries are extracted into a private folder of the object, changed there
// and packed again with the 7-Zip tool (LTarRebuildArchive), and the new
// archive replaces the old one only once it is complete. An archive whose
// entries cannot all be extracted as they are (names that climb out of the
// folder, devices, sparse files) is not rebuilt, so no entry is ever lost.

#include <cstdint>
#include <functional>
#include <string>

#include "archive/gzip/LZlibArchiveBase.h"
#include "foundation/text/LString.h"

class LTarArchive : public LZlibArchiveBase {
public:
    LTarArchive();

    // Lists the archive in the "Reading Contents ..." task: 1 done, 2 failed
    // (errorText says why), 3 cancelled.
    LArchiveResult ReadContents(const char* archivePath, void* ownerView) override;
    // Extract every entry, or the named ones (names as listed; a folder takes
    // what is below it), in the "Extracting" task: 1 done (errorText names the
    // first entry that was refused, if any), 2 failed, 3 cancelled.
    LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                     const LExtractOptions& options) override;
    LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) override;
    // Rebuilds: false (errorText says why) when the archive is unchanged.
    bool AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                 int flags) override;
    bool AddFiles(LWaitable* progress, const LStringList* sources, int options, const char* basePath,
                  const char* targetFolder) override;
    bool MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                   LArchiveItem* destinationFolderItem) override;
    bool RenameItem(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                    LArchiveItem* renamedItem) override;
    bool DeleteItems(LWaitable* progress, const char* archivePath, LArchiveItem* items) override;
    bool DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) override;
    // Takes the items just added out again.
    void RevertChanges(LWaitable* progress, const char* archivePath, const char* baseFolder,
                       LArchiveItem* items) override;
    bool AddFileToFolder(const char*, LWaitable*) override { return false; }
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override { return false; }
    bool HasZipCapabilityA() override { return false; }
    bool HasZipCapabilityB() override { return false; }
    bool HasZipCapabilityC() override { return false; }
    // Extracts the item into the working folder and opens it in its default
    // application: 0 opened, 1 not.
    int OpenItem(LArchiveItem* item, void* owner) override;
    bool CleanUpOpenedItem(const char*) override { return true; }
    // Tar archives have no password.
    bool TestPassword(const char*, void*) override { return true; }
    // The properties text of the item (its full name; a folder's ends in '/').
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    // True when the editable flag is set and the 7-Zip tool that rebuilds
    // the archive is installed.
    bool IsEditable() override;
    const char* GetClassName() override { return "LTarArchive"; }

    // The tool that adds files to the archive ("7zip").
    LShortString addingToolName;
    // The last listing's path ended in ".tgz".
    bool isTgz = false;
    // Entries found by the last listing (the progress total of extractions).
    std::uint64_t entryCount = 0;

private:
    // Runs the extraction job in the "Extracting" task: a result code.
    LArchiveResult RunExtraction(const char* archivePath, const char* destinationFolder, const LExtractOptions& options,
                      bool everything, const LStringList* names);
    // Extracts every entry into a private folder, lets `change` work on that
    // tree (false: it failed and set errorText) and packs the tree into the
    // archive again.
    // A change that sets *unchanged (when given) leaves the archive as it was,
    // byte for byte, and answers true.
    bool Rebuild(LWaitable* progress, const std::function<bool(LWaitable& progress, const std::string& tree)>& change,
                 const bool* unchanged = nullptr);
    // True (errorText set) when the path is the archive itself.
    bool IsArchiveItself(const char* sourcePath);
};
