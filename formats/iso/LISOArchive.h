#pragma once
// Disc images (.iso, .img): the program reads ISO 9660 (with Rock Ridge and
// Joliet names), UDF and HFS+ volumes itself (LUdfImageReader), lists their
// folders and files and extracts them by copying their data straight out of
// the image (LImageExtraction). Nothing is mounted.
//
// Images are read-only: adding, moving, renaming and deleting items, and
// passwords, are refused with a text naming the format.

#include <memory>
#include <string>

#include "archive/LArchiveBase.h"
#include "formats/iso/LDiscImageReader.h"

class LISOArchive : public LArchiveBase {
public:
    LISOArchive();
    ~LISOArchive() override = default;

    // Lists the image in a "Reading Contents ..." task over the owner view:
    // 1 done, 2 failed (errorText says why; the list is empty), 3 cancelled.
    int ReadContents(const char* archivePath, void* ownerView) override;
    // Extract the named items (folders with everything below them), or every
    // item, in an "Extracting" task: 1 done, 2 failed (errorText names the
    // first problem), 3 cancelled.
    int ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                     const LExtractOptions& options) override;
    int ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) override;
    // Extracts the item into the working folder and opens it in its default
    // application: 0 opened, 1 not.
    int OpenItem(LArchiveItem* item, void* owner) override;
    // The properties text of the item (a folder's path ends in '/'), read
    // from the image anew; the "not found" text when it names nothing.
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    const char* GetClassName() override { return "LISOArchive"; }

    bool HasZipCapabilityA() override { return false; }
    bool HasZipCapabilityB() override { return false; }
    bool HasZipCapabilityC() override { return false; }
    bool IsEditable() override { return false; }
    bool AddFile(LWaitable*, const char*, const char*, LArchiveItem*, int) override;
    bool AddFileToFolder(const char*, LWaitable*) override;
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override;
    bool MoveItems(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override;
    bool RenameItem(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override;
    bool DeleteItems(LWaitable*, const char*, LArchiveItem*) override;
    bool DeleteFolder(LWaitable*, const char*, LArchiveItem*) override;
    bool CleanUpOpenedItem(const char*) override { return false; }
    bool TestPassword(const char*, void*) override;
    void RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) override {}

protected:
    // formatName as users know it: "ISO and IMG", "DMG".
    explicit LISOArchive(const char* formatName);

    // The listing worker on the image; with convert, the image is first
    // made from the archive file (dmg). A task code.
    int ListImage(const std::string& imagePath, void* ownerView);
    // The extraction workers on the image: a result code.
    int ExtractImage(const std::string& imagePath, const char* destinationFolder, const LStringList* names,
                     const LExtractOptions& options);
    // The step a subclass puts in front of the listing inside its task (the
    // dmg conversion): a task code.
    virtual int PrepareImage(LWaitable& progress, const std::string& imagePath);

    // The tree of the last listing and the image it came from.
    std::unique_ptr<LUdfImageReader> tree_;
    std::string treeImagePath_;

private:
    bool Refuse();
    std::string formatName_;
};
