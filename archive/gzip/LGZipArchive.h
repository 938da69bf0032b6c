#pragma once
// A ".gz" file that is not a compressed tar archive, shown as an archive
// holding exactly one item: the file it decompresses to, named after the
// archive without its last extension (a.b.gz holds a.b). The archive lists,
// extracts and opens its item; it is never changed.

#include "archive/gzip/LZlibArchiveBase.h"

class LGZipArchive : public LZlibArchiveBase {
public:
    LGZipArchive();

    // Decompress the item into the destination in the "Extracting" progress
    // task (LGZipExtractWorker): 1 done, 2 failed (errorText says why), 3
    // cancelled. The selection does not matter: there is one item.
    LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                     const LExtractOptions& options) override;
    LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) override;
    // The one item: name, the archive file's size and time. A file that is
    // not gzip or cannot be read fails (2) with a text.
    LArchiveResult ReadContents(const char* archivePath, void* ownerView) override;
    // Decompresses the item into the working folder and opens it in its
    // default application: 0 opened, 2 the extraction failed, 1 otherwise.
    int OpenItem(LArchiveItem* item, void* owner) override;
    bool CleanUpOpenedItem(const char*) override { return true; }
    bool TestPassword(const char*, void*) override { return true; }
    bool CheckPassword(const char*) override { return true; }
    void RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) override {}
    const char* GetClassName() override { return "LGZipArchive"; }

    // Never changed: every change is refused with a text.
    bool IsEditable() override { return false; }
    bool HasZipCapabilityA() override { return false; }
    bool HasZipCapabilityB() override { return false; }
    bool HasZipCapabilityC() override { return false; }
    bool AddFile(LWaitable*, const char*, const char*, LArchiveItem*, int) override { return Refuse(); }
    bool AddFiles(LWaitable*, const LStringList*, int, const char*, const char*) override { return Refuse(); }
    bool AddFilesWithRename(LWaitable*, const LStringList*, int, const char*, const char*) override {
        return Refuse();
    }
    bool AddFileToFolder(const char*, LWaitable*) override { return Refuse(); }
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override { return Refuse(); }
    bool MoveItems(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override { return Refuse(); }
    bool RenameItem(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override { return Refuse(); }
    bool DeleteItems(LWaitable*, const char*, LArchiveItem*) override { return Refuse(); }
    bool DeleteFolder(LWaitable*, const char*, LArchiveItem*) override { return Refuse(); }

    // Set once the contents were read.
    bool contentsRead = false;

private:
    // Extracts the item in the "Extracting" task: a result code.
    LArchiveResult Extract(const char* archivePath, const char* destinationFolder, const LExtractOptions& options);
    bool Refuse();
};
