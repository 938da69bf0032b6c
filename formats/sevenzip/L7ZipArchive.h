#pragma once
// The archive class of every format read through the 7-Zip tool: 7z (plain,
// solid, encrypted, header-encrypted, numbered parts ".001"), tar, tar in
// gzip, bzip2 or xz, bz2, xz, jar, cpio, deb, cab, wim, qcow2 and others.
//
// Every piece of work is one run of the tool (L7ZipCommandLine): listing
// (L7ZipListContents), extracting (L7ZipExtractItems, through a private
// staging folder), the properties text and the password checks. A compressed
// tar (gzip, bzip2 or xz) is listed in one streaming pass by our own tar
// reader; its inner tar is unpacked into a private folder of the object only
// when an extraction or the properties text needs it, and the tool works on
// it there.
//
// Editing (adding, moving, renaming, deleting items, adding and removing a
// password) is not available yet: those operations fail and leave errorText
// saying so.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/sevenzip/L7ZipExtractJob.h"
#include "formats/sevenzip/L7ZipListJob.h"

class LWaitable;

class L7ZipArchive : public LArchiveBase {
public:
    // Looks the tool up: ready is false (and errorText names the missing
    // Debian package) when it is not installed.
    L7ZipArchive();
    ~L7ZipArchive() override = default;

    // Extracts the named entries (full names inside the archive, folders with
    // what they hold) into the destination: 1 done, 2 failed (errorText says
    // why), 3 cancelled. With an owner the work runs in the "Extracting"
    // progress task over it.
    int ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                     const LExtractOptions& options) override;
    // Extracts every entry (only the listed ones when the listing left hidden
    // entries out).
    int ExtractAll(const char* archivePath, const char* destinationFolder, const LExtractOptions& options) override;
    bool HasZipCapabilityA() override { return false; }
    // Lists the archive inside "Reading Contents ..." progress tasks: 1 done,
    // 2 failed (errorText says why; hasPassword is set when the names are
    // encrypted and no or a wrong password was known), 3 cancelled.
    int ReadContents(const char* archivePath, void* ownerView) override;
    bool AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                 int flags) override;
    bool AddFiles(LWaitable* progress, const LStringList* sources, int options, const char* basePath,
                  const char* targetFolder) override;
    bool AddFilesWithRename(LWaitable* progress, const LStringList* sources, int options, const char* basePath,
                            const char* targetFolder) override;
    bool AddFileToFolder(const char*, LWaitable*) override { return false; }
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override { return false; }
    bool HasZipCapabilityB() override { return false; }
    bool MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                   LArchiveItem* destinationFolderItem) override;
    bool RenameItem(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                    LArchiveItem* renamedItem) override;
    bool DeleteItems(LWaitable* progress, const char* archivePath, LArchiveItem* items) override;
    bool DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) override;
    // Extracts the item into the working folder (an existing copy there is
    // kept) and opens it in its default application: 0 opened, 1 not.
    int OpenItem(LArchiveItem* item, void* owner) override;
    bool CleanUpOpenedItem(const char*) override { return true; }
    bool HasZipCapabilityC() override { return false; }
    // The password check in a "Testing password..." progress task over the
    // owner; a cancel answers false.
    bool TestPassword(const char* password, void* owner) override;
    // Tests the archive with the password: true when it opens and tests fine
    // with it; the password is then kept (hasPassword = it is not empty).
    bool CheckPassword(const char* password) override;
    // False without a kept password, else CheckPassword of it.
    bool CheckStoredPassword() override;
    char GetCompressionLevel() override { return compressionLevel; }
    void SetCompressionLevel(char level) override { compressionLevel = level; }
    // True (and hasPassword set) when the tool asks for a password just to
    // list the archive: its names are encrypted.
    bool IsPasswordProtected(const char* archivePath) override;
    // The properties text of the item (a folder's path ends in '/') from the
    // tool's technical listing; false when the tool fails or reports an error.
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    void RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) override {}
    int AddPassword(LWaitable* progress, const char* password) override;
    int RemovePassword(LWaitable* progress, const char* password) override;
    // ".zip": the editable flag; ".7z", ".tar", ".wim": true; others false.
    bool IsEditable() override;
    bool HasPassword() override { return hasPassword; }
    // ".zip": the editable flag; otherwise true for ".7z" only.
    bool SupportsPassword() override;
    bool IsZipFormat() override;
    void SetHasPassword(bool value) override { hasPassword = value; }
    // The parts of a split zip, then the archive itself; empty for other archives.
    void CollectVolumeNames() override;
    const char* GetClassName() override { return "L7ZipArchive"; }

    // ---- The tool and its workers ----
    // The tool's path: true when it is installed, else false with the message.
    static bool EnsureToolInstalled(LShortString& toolPath, LString* message = nullptr);
    // The "Reading Contents ..." worker, the parse of a listing and the
    // properties text (L7ZipListContents, L7ZipParseListing,
    // L7ZipFormatItemProperties).
    static int ListContents(LWaitable& progress, L7ZipListJob& job);
    static bool ParseListing(LWaitable* progress, L7ZipListJob& job, std::string_view output);
    static bool FormatItemProperties(LString& text, std::string_view technicalListing, const char* itemPath,
                                     bool notZip);
    // The "Extracting" worker (L7ZipExtractItems).
    static int ExtractItems(LWaitable& progress, L7ZipExtractJob& job);
    // A job for this archive: its password, tool, owner, unsafe names and
    // private list folder, and the arguments.
    void InitExtractJob(L7ZipExtractJob& job, const char* archivePath, const char* destinationFolder,
                        const LExtractOptions& options);

    // Unpacks the outer stream of a compressed tar into a new private folder
    // of the object; innerTarPath names the inner tar afterwards (the file of
    // that name, or with an empty name the one file the tool wrote). 1 done,
    // 2 failed, 3 cancelled.
    int UnpackOuterLayer(const char* archivePath, const char* innerName);

    LShortString toolPath;
    // A compressed tar whose inner tar lies unpacked at innerTarPath (inside
    // the object's temporary folder, removed with it). The path member keeps
    // naming the user's archive.
    bool compressedTar = false;
    LShortString innerTarPath;
    // From the last listing: names no extraction writes as they are, and
    // whether hidden entries were left out.
    std::vector<std::string> unsafeNames;
    bool leftOutHidden = false;

private:
    // The file the tool lists and extracts: the inner tar of a compressed
    // tar, else the given path.
    const char* ToolArchivePath(const char* archivePath) const;
    // Runs the job: in the "Extracting" task over the owner, or directly.
    int RunExtractJob(L7ZipExtractJob& job);
    // Points the job at the file the tool reads (unpacking a compressed tar
    // again when its inner tar is gone) and runs it: a result code.
    int RunExtraction(L7ZipExtractJob& job);
    // One listing in a "Reading Contents ..." task into list: a task code.
    int RunListing(L7ZipListJob& job, const char* archivePath, LArchiveItem*& list, void* ownerView);
    // The test run of CheckPassword and TestPassword.
    bool RunPasswordTest(LWaitable& progress, const char* password);
    // Leaves the "not available yet" text for the main window.
    void EditingNotAvailable();
    // Deletes the unpacked inner tar and its folder.
    void DropInnerTar();
    // For a compressed tar whose inner tar is not unpacked (listed by our
    // reader, or deleted meanwhile): unpacks it. A result code.
    int EnsureInnerTar(const char* archivePath);

    LShortString innerTarFolder_;
};
