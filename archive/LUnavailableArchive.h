#pragma once
// An archive class whose back-end this build does not have yet: its ready
// flag is false and its error text names the format, so the factory can hand
// out the class and the caller reports the text instead of using the object.
// Every operation fails.

#include "archive/LArchiveBase.h"

class LUnavailableArchive : public LArchiveBase {
public:
    // formatName as users know it ("RAR"): the error text becomes
    // "RAR archives are not supported yet."
    explicit LUnavailableArchive(const char* formatName);

    LArchiveResult ExtractFiles(const char*, const char*, const LStringList*, const LExtractOptions&) override;
    LArchiveResult ExtractAll(const char*, const char*, const LExtractOptions&) override;
    bool HasZipCapabilityA() override;
    LArchiveResult ReadContents(const char*, void*) override;
    bool AddFile(LWaitable*, const char*, const char*, LArchiveItem*, int) override;
    bool AddFileToFolder(const char*, LWaitable*) override;
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override;
    bool HasZipCapabilityB() override;
    bool HasZipCapabilityC() override;
    bool MoveItems(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override;
    bool RenameItem(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override;
    bool DeleteItems(LWaitable*, const char*, LArchiveItem*) override;
    bool DeleteFolder(LWaitable*, const char*, LArchiveItem*) override;
    int OpenItem(LArchiveItem*, void*) override;
    bool CleanUpOpenedItem(const char*) override;
    bool TestPassword(const char*, void*) override;
    void RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) override;
};
