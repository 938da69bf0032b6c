#pragma once
// The base of the archive classes that list and extract an archive but never
// change it: disc and disk images, rar archives, and formats whose editing is
// not built.
//
// Every changing operation (adding, moving, renaming, deleting items, adding
// or removing a password) refuses without touching anything: it answers
// failure and leaves the refusal text, which names the format, in errorText
// for the main window to show. The capability queries answer false, so the
// main window does not offer what would be refused.

#include <string>

#include "archive/LArchiveBase.h"

class LReadOnlyArchive : public LArchiveBase {
public:
    // refusal: the text a refused change leaves in errorText; see
    // ReadOnlyRefusal for the usual one.
    explicit LReadOnlyArchive(std::string refusal);

    // "<format> archives cannot be changed." ("RAR archives cannot be changed.")
    static std::string ReadOnlyRefusal(const char* formatName);

    bool HasZipCapabilityA() override { return false; }
    bool HasZipCapabilityB() override { return false; }
    bool HasZipCapabilityC() override { return false; }
    bool IsEditable() override { return false; }
    bool SupportsPassword() override { return false; }

    bool AddFile(LWaitable*, const char*, const char*, LArchiveItem*, int) override { return Refuse(); }
    bool AddFiles(LWaitable*, const LStringList*, int, const char*, const char*) override { return Refuse(); }
    bool AddFilesWithRename(LWaitable*, const LStringList*, int, const char*, const char*) override { return Refuse(); }
    bool AddFileToFolder(const char*, LWaitable*) override { return Refuse(); }
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override { return Refuse(); }
    bool MoveItems(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override { return Refuse(); }
    bool RenameItem(LWaitable*, const char*, LArchiveItem*, LArchiveItem*) override { return Refuse(); }
    bool DeleteItems(LWaitable*, const char*, LArchiveItem*) override { return Refuse(); }
    bool DeleteFolder(LWaitable*, const char*, LArchiveItem*) override { return Refuse(); }
    LArchiveResult AddPassword(LWaitable*, const char*) override { return RefuseResult(); }
    LArchiveResult RemovePassword(LWaitable*, const char*) override { return RefuseResult(); }
    LArchiveResult AddPasswordSilently(const char*) override { return RefuseResult(); }
    LArchiveResult RemovePasswordSilently(const char*) override { return RefuseResult(); }
    // Nothing was added, so there is nothing to take back.
    void RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) override {}
    // Nothing is kept for an opened item; classes that open items override it.
    bool CleanUpOpenedItem(const char*) override { return false; }
    // No password to test; classes that read encrypted archives override it.
    bool TestPassword(const char*, void*) override { return false; }

    const std::string& RefusalText() const { return refusal_; }

protected:
    // Leaves the refusal text in errorText; false.
    bool Refuse();
    LArchiveResult RefuseResult() {
        Refuse();
        return LArchiveResult::Failed;
    }

private:
    std::string refusal_;
};
