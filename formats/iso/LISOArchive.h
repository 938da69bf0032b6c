#pragma once
// Disc images (.iso, .img): the program reads ISO 9660 (with Rock Ridge and
// Joliet names), UDF and HFS+ volumes itself (LUdfImageReader), lists their
// folders and files and extracts them by copying their data straight out of
// the image (LImageExtraction). Nothing is mounted.
//
// Images are read-only (LReadOnlyArchive): every change is refused with a
// text naming the format.

#include <memory>
#include <string>

#include "archive/LReadOnlyArchive.h"
#include "formats/iso/LDiscImageReader.h"
#include "foundation/threads/LTaskResult.h"

class LISOArchive : public LReadOnlyArchive {
public:
    LISOArchive();
    ~LISOArchive() override = default;

    // Lists the image in a "Reading Contents ..." task over the owner view:
    // 1 done, 2 failed (errorText says why; the list is empty), 3 cancelled.
    LArchiveResult ReadContents(const char* archivePath, void* ownerView) override;
    // Extract the named items (folders with everything below them), or every
    // item, in an "Extracting" task: 1 done, 2 failed (errorText names the
    // first problem), 3 cancelled.
    LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                                const LExtractOptions& options) override;
    LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder,
                              const LExtractOptions& options) override;
    // Extracts the item into the working folder and opens it in its default
    // application: 0 opened, 1 not.
    int OpenItem(LArchiveItem* item, void* owner) override;
    // The properties text of the item (a folder's path ends in '/'), read
    // from the image anew; the "not found" text when it names nothing.
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    const char* GetClassName() override { return "LISOArchive"; }

protected:
    // formatName as users know it: "ISO and IMG", "DMG".
    explicit LISOArchive(const char* formatName);

    // The "Reading Contents ..." task on the image: fills the item list and
    // keeps the tree.
    LTaskResult ListImage(const std::string& imagePath, void* ownerView);
    // The "Extracting" task on the image.
    LArchiveResult ExtractImage(const std::string& imagePath, const char* destinationFolder, const LStringList* names,
                                const LExtractOptions& options);
    // The step a subclass puts in front of the listing inside its task (the
    // dmg conversion).
    virtual LTaskResult PrepareImage(LWaitable& progress, const std::string& imagePath);

    // The tree of the last listing and the image it came from.
    std::unique_ptr<LUdfImageReader> tree_;
    std::string treeImagePath_;

};
