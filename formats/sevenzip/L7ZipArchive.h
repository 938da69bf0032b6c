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
// password) is not built yet: those operations are refused as for a read-only
// archive, with errorText saying so, and the capability queries answer false.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/LReadOnlyArchive.h"
#include "formats/sevenzip/L7ZipExtractJob.h"
#include "formats/sevenzip/L7ZipListJob.h"

class LWaitable;

class L7ZipArchive : public LReadOnlyArchive {
public:
    // Looks the tool up: ready is false (and errorText names the missing
    // Debian package) when it is not installed.
    L7ZipArchive();
    ~L7ZipArchive() override = default;

    // Extracts the named entries (full names inside the archive, folders with
    // what they hold) into the destination: Done, Failed (errorText says
    // why) or Cancelled. With an owner the work runs in the "Extracting"
    // progress task over it.
    LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                                const LExtractOptions& options) override;
    // Extracts every entry (only the listed ones when the listing left hidden
    // entries out).
    LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder,
                              const LExtractOptions& options) override;
    // Lists the archive inside "Reading Contents ..." progress tasks: Done,
    // Failed (errorText says why; hasPassword is set when the names are
    // encrypted and no or a wrong password was known) or Cancelled.
    LArchiveResult ReadContents(const char* archivePath, void* ownerView) override;
    // Extracts the item into the working folder (an existing copy there is
    // kept) and opens it in its default application: 0 opened, 1 not.
    int OpenItem(LArchiveItem* item, void* owner) override;
    bool CleanUpOpenedItem(const char*) override { return true; }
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
    bool HasPassword() override { return hasPassword; }
    // A ".zip" that the listing found to be a zip archive.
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
    static LTaskResult ListContents(LWaitable& progress, L7ZipListJob& job);
    static bool ParseListing(LWaitable* progress, L7ZipListJob& job, std::string_view output);
    static bool FormatItemProperties(LString& text, std::string_view technicalListing, const char* itemPath,
                                     bool notZip);
    // The "Extracting" worker (L7ZipExtractItems).
    static LTaskResult ExtractItems(LWaitable& progress, L7ZipExtractJob& job);
    // A job for this archive: its password, tool, owner, unsafe names and
    // private list folder, and the arguments.
    void InitExtractJob(L7ZipExtractJob& job, const char* archivePath, const char* destinationFolder,
                        const LExtractOptions& options);

    // Unpacks the outer stream of a compressed tar into a new private folder
    // of the object; innerTarPath names the inner tar afterwards (the file of
    // that name, or with an empty name the one file the tool wrote). Done,
    // Failed or Cancelled.
    LArchiveResult UnpackOuterLayer(const char* archivePath, const char* innerName);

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
    LTaskResult RunExtractJob(L7ZipExtractJob& job);
    // Points the job at the file the tool reads (unpacking a compressed tar
    // again when its inner tar is gone) and runs it: a result code.
    LArchiveResult RunExtraction(L7ZipExtractJob& job);
    // One listing in a "Reading Contents ..." task into list: a task code.
    LTaskResult RunListing(L7ZipListJob& job, const char* archivePath, LArchiveItem*& list, void* ownerView);
    // The test run of CheckPassword and TestPassword.
    bool RunPasswordTest(LWaitable& progress, const char* password);
    // Deletes the unpacked inner tar and its folder.
    void DropInnerTar();
    // For a compressed tar whose inner tar is not unpacked (listed by our
    // reader, or deleted meanwhile): unpacks it.
    LArchiveResult EnsureInnerTar(const char* archivePath);

    LShortString innerTarFolder_;
};
