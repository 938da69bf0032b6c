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
// 7z, tar, wim and zip archives are changed through the tool as well:
// adding files and folders, replacing, moving, renaming and deleting items,
// adding and removing a password (7z and zip); a ".tgz" takes additions. The
// tool never works on the archive file itself but on a second name of it in
// a private folder beside it (LSiblingRewrite): a change that fails, is
// cancelled or is killed leaves the archive as it was, and a change that
// succeeds replaces it in one rename. What is added is first placed, under
// the names it takes, in a private staging folder (L7ZipStagedSources).
// Other formats are read-only: their changes are refused with errorText
// naming the format.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/sevenzip/L7ZipExtractJob.h"
#include "formats/sevenzip/L7ZipListJob.h"

class LWaitable;
class L7ZipStagedSources;

class L7ZipArchive : public LArchiveBase {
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

    // ---- Editing (L7ZipArchiveEdit.cpp) ----
    bool HasZipCapabilityA() override { return false; }
    bool HasZipCapabilityB() override { return false; }
    bool HasZipCapabilityC() override { return false; }
    // 7z, tar and wim archives, and a ".zip" the listing found to be zip,
    // unless the listing was cut at its limit or the archive has parts.
    bool IsEditable() override;
    // 7z archives, and a ".zip" the listing found to be zip (as IsEditable).
    bool SupportsPassword() override;
    // Adds the file or folder at sourcePath into targetFolder (a folder
    // inside the archive, '/' between folders, "" for the top) under its own
    // name. Unless flags is non-zero (replace), an entry of that name asks
    // AskReplaceInArchive: replace, cancel, or add under a copy name
    // ("photo - Copy.jpg"). The item gets the entry's name, folder, time and
    // size. False on failure (errorText says why) or cancel.
    bool AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                 int flags) override;
    // Adds every source in one run under its path relative to baseFolder
    // (sources outside it under their file names) inside targetFolder; a
    // folder source adds the folder itself (its contents come as sources of
    // their own). Entries of the same names are replaced. For 7z, wim, tar,
    // zip and tgz archives; any other gives false without running the tool.
    bool AddFiles(LWaitable* progress, const LStringList* sources, int options, const char* baseFolder,
                  const char* targetFolder) override;
    // As AddFiles: names reach the tool as UTF-8 whatever they hold.
    bool AddFilesWithRename(LWaitable* progress, const LStringList* sources, int options, const char* baseFolder,
                            const char* targetFolder) override;
    bool AddFileToFolder(const char*, LWaitable*) override { return false; }
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override { return false; }
    // Adds (or replaces) the file that lies in the working folder under its
    // path relative to it (an opened item the user changed, say). False when
    // it lies elsewhere.
    bool AddStagedFile(const char* stagedPath, const char* baseFolder, LWaitable* progress);
    // Moves the item (a folder with everything in it) into the destination
    // folder item (null: the top), or gives it the renamed item's name, in
    // one run of the tool's rename command. Refused when the new name is
    // taken (a folder may join a folder of the same name) or a folder would
    // go into itself.
    bool MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                   LArchiveItem* destinationFolderItem) override;
    bool RenameItem(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                    LArchiveItem* renamedItem) override;
    // Deletes the items (folders with everything in them) in one run.
    bool DeleteItems(LWaitable* progress, const char* archivePath, LArchiveItem* items) override;
    bool DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) override;
    // Each change is whole or not at all: there is nothing to take back.
    void RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) override {}
    // Makes the archive anew from its extracted contents, encrypted with the
    // new password (7z: the names too), or without encryption; the new archive
    // is checked with the tool's technical listing (the same entries, every
    // file encrypted or none) before it replaces the old one. The extracted
    // contents lie in a private folder that is removed on every way out.
    // Cancel leaves "Encryption Canceled" in errorText.
    LArchiveResult AddPassword(LWaitable* progress, const char* newPassword) override;
    LArchiveResult RemovePassword(LWaitable* progress, const char* currentPassword) override;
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
    // At most this many entries are listed; an archive with more opens
    // read-only, with a warning.
    std::size_t listingLimit = defaultListingLimit;
    // The limit new objects start with; tests lower it to see a cut listing.
    static inline std::size_t defaultListingLimit = k7ZipMaxListedEntries;

private:
    static constexpr const char* kLongPasswordText = "The password is too long.";
    // From the last listing: the entries stored under "./" (shown without
    // it), and whether every entry was stored so.
    std::unordered_set<std::string> dottedNames_;
    bool allDotted_ = false;
    bool IsDotted(const std::string& shown) const;
    // What the tool is given for a shown name: its stored name for a rename,
    // a pattern for a delete or an extraction ("?/" in front of an entry
    // stored under "./", which the tool's matching never finds by that name).
    std::string StoredName(const std::string& shown) const;
    std::string ToolPattern(const std::string& shown) const;
    // The shown names of every entry of the tool's archive, from a fresh
    // listing; false (errorText set) when it cannot be listed.
    bool ListShownNames(LWaitable& progress, const std::string& toolArchive, std::vector<std::string>& names);
    // Checks a change against a fresh listing: the names before, with the
    // renamed ones (pairs of shown names) under their new names and the
    // deleted ones (with everything below them) gone, must be the names
    // after. False with errorText set when they are not.
    bool CheckChange(LWaitable& progress, const std::string& toolArchive, const std::vector<std::string>& before,
                     const std::vector<std::string>& pairs, const std::vector<std::string>& deletions);
    // Leaves the refusal text of a format that cannot be changed; false.
    bool RefuseChange();
    // Runs one change: the tool works on a second name of the archive beside
    // it, `runs` gives it its commands, and on success the result takes the
    // archive's place. False on failure (errorText says why) or cancel.
    bool ChangeArchive(LWaitable& progress, bool fresh,
                       const std::function<bool(LWaitable&, const std::string& toolArchive)>& runs);
    // One command on the tool's archive, from the folder (names relative to
    // it): true when it succeeded; errorText gets the tool's words otherwise.
    bool RunChange(LWaitable& progress, int code, const std::string& toolArchive,
                   const std::vector<std::string>& extra, bool listFlag, const std::string& folder,
                   const std::string& runPassword);
    // Adds the staged names (a list file) in one run, replacing entries of
    // the same names; a ".tgz" takes them into its inner tar, which is then
    // compressed anew.
    bool AddStaged(LWaitable& progress, const L7ZipStagedSources& staged, const std::vector<std::string>& names);
    // An item whose stored name is not its shown one (LArchiveItem::
    // storedName), renamed: its shown name and its stored names before and
    // after.
    struct StoredPair {
        std::string shown, stored, storedNew;
    };
    // The stored names of the item moved from oldPath to newPath (into the
    // folder of that stored name when it leaves its folder); empty when the
    // item's stored name is its shown one.
    StoredPair ExactPair(const LArchiveItem* item, const std::string& oldPath, const std::string& newPath,
                         const std::string& storedFolder) const;
    // The name that names the item's entry to the tool.
    std::string StoredNameOfItem(const LArchiveItem* item) const;
    // The item as the listing gives it: one named by its stored spelling
    // ("./a.txt") becomes the shown item ("a.txt") with that stored name.
    static LArchiveItem ListedItem(const LArchiveItem* item);
    // Renames (pairs of old and new names) and then deletes entries, in one
    // change; the pair of `exact` is renamed by its stored names.
    bool RenameEntries(LWaitable& progress, const std::vector<std::string>& pairs,
                       const std::vector<std::string>& deletions, const StoredPair* exact = nullptr);
    // The password change: a new archive from the extracted contents.
    LArchiveResult Recreate(LWaitable* progress, const char* oldPassword, const char* newPassword);
    // The working folder's copies no longer match the archive.
    void DropWorkingCopies();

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
