#pragma once
// Arj archives through the arj tool (/usr/bin/arj, 3.10). The Convert dialog
// makes one for a new ".arj" path and adds the converted files to it; the
// class lists, extracts, adds, deletes, moves and renames entries, and adds,
// checks and removes the archive's password.
//
// Every change runs on a private copy of the archive and takes the archive's
// place only when the tool succeeded (LArjWorkArea): a failed or cancelled
// change leaves the archive as it was. Extraction goes through a private
// staging folder in the destination and the entry-path rules
// (LStagedExtraction). A run succeeded when the tool exited with 0 and
// reported no error; the tool prints "Archive created:" for any existing
// archive, so that text proves nothing.

#include <string>
#include <vector>

#include "archive/LArchiveBase.h"
#include "formats/arj/LArjCommandLine.h"
#include "formats/arj/LArjListing.h"

class LArjWorkArea;
class LWaitable;

class LArjArchive : public LArchiveBase {
public:
    // Finds the tool: ready is false (errorText names its Debian package)
    // without it.
    LArjArchive();
    ~LArjArchive() override;

    LArchiveResult ExtractFiles(const char* archivePath, const char* destinationFolder, const LStringList* names,
                                const LExtractOptions& options) override;
    // Extracts what the item list holds (LArjNamesToExtractAll).
    LArchiveResult ExtractAll(const char* archivePath, const char* destinationFolder,
                              const LExtractOptions& options) override;
    bool HasZipCapabilityA() override { return false; }
    bool HasZipCapabilityB() override { return false; }
    bool HasZipCapabilityC() override { return false; }
    bool AddFolderWithZipTool(const char*, LArchiveItem*) override { return false; }
    LArchiveResult ReadContents(const char* archivePath, void* ownerView) override;

    // targetFolder: "<archive name>/<folder inside the archive>" (the part
    // after the first '/' is the folder inside). flags: non-zero replaces a
    // stored entry of the same name without asking.
    bool AddFile(LWaitable* progress, const char* sourcePath, const char* targetFolder, LArchiveItem* item,
                 int flags) override;
    // The sources (files, and folders as folder entries) with their paths
    // relative to basePath, under the target folder, in runs of 80 names.
    bool AddFiles(LWaitable* progress, const LStringList* sources, int options, const char* basePath,
                  const char* targetFolder) override;
    // Adds the file or folder (with its whole tree) at path, which lies in
    // the working folder, under its path relative to the working folder.
    bool AddFileToFolder(const char* path, LWaitable* progress) override;
    bool DeleteItems(LWaitable* progress, const char* archivePath, LArchiveItem* items) override;
    bool DeleteFolder(LWaitable* progress, const char* archivePath, LArchiveItem* folderItem) override;
    // Moves the item (a folder with what it holds) into the destination
    // folder item (null: the archive's root).
    bool MoveItems(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                   LArchiveItem* destinationFolderItem) override;
    // Gives the item the renamed item's folder and name.
    bool RenameItem(LWaitable* progress, const char* archivePath, LArchiveItem* item,
                    LArchiveItem* renamedItem) override;
    void RevertChanges(LWaitable*, const char*, const char*, LArchiveItem*) override {}

    // 0 opened, 1 extracted but not opened, -1 cancelled, -2 failed.
    int OpenItem(LArchiveItem* item, void* owner) override;
    bool CleanUpOpenedItem(const char*) override { return true; }
    bool TestPassword(const char* password, void* owner) override;
    // Tests the archive with the password: true (and the password kept) when
    // the tool tests every entry fine with it.
    bool CheckPassword(const char* password) override;
    bool CheckStoredPassword() override;
    // True (and hasPassword set) when the listing shows encrypted entries.
    bool IsPasswordProtected(const char* path) override;
    bool GetItemPropertiesText(const char* itemPath, LString& text) override;
    LArchiveResult AddPassword(LWaitable* progress, const char* password) override;
    // Checks the password first, then builds the archive anew without
    // encryption; on failure or cancel the archive is unchanged.
    LArchiveResult RemovePassword(LWaitable* progress, const char* password) override;
    bool SetArchivePath(const char* path) override;
    bool IsEditable() override { return true; }
    // The arj tool stores files only: a folder with nothing in it is not kept.
    bool CanAddEmptyFolder() override { return false; }
    bool SupportsPassword() override { return true; }
    bool HasPassword() override { return hasPassword; }
    void SetHasPassword(bool value) override { hasPassword = value; }
    const char* GetClassName() override { return "LArjArchive"; }

    LShortString toolPath;
    // Set while the archive is being made by the Convert dialog (no listing yet).
    bool constructionFlag = true;
    // The Convert dialog's item list; freed with the object.
    LArchiveItem* convertItems = nullptr;

    // The outcome of one tool run.
    enum class RunOutcome { Done, Failed, Cancelled };
    // Runs the tool to its end and judges it; a failure leaves the reason in
    // errorText.
    RunOutcome RunTool(LWaitable& progress, LArjRunSpec spec, bool cancellable, LArjCommandLine* keep = nullptr);
    static LArchiveResult ResultOf(RunOutcome outcome);
    // The item's path in the archive as the tool names it: "folder/name".
    static std::string FullName(const LArchiveItem& item);

private:
    // The listing of the archive file at archivePath, run to its end.
    RunOutcome List(LWaitable& progress, const char* archivePath, bool cancellable, std::vector<LArjEntry>& entries);
    LTaskResult ExtractWork(LWaitable& progress, const char* archivePath, const char* destination,
                            const std::vector<std::string>* names, const LExtractOptions& options);
    bool CheckPasswordWork(LWaitable& progress, const char* password);
    // Names of a run of adds: files as they are; a folder as a pattern that
    // matches its own entry in the staging folder only.
    std::vector<std::string> AddNames(const std::string& stagingRoot, const std::vector<std::string>& relative,
                                      const std::vector<bool>& isFolder);
    // Runs the names through the tool in groups of 80 on the work area's copy.
    // The tool's add replaces a stored entry of the same name whatever the
    // times of the two (its update would keep a newer stored one).
    RunOutcome AddInGroups(LWaitable& progress, LArjWorkArea& area, const std::string& stagingRoot,
                           const std::vector<std::string>& names, const std::vector<bool>& isFolder);
    bool Relocate(LWaitable& progress, const std::string& from, const std::string& to);
    // Starts a change on a private copy (copyArchive: of the archive as it
    // is; otherwise the tool makes the archive anew); errorText on failure.
    bool BeginChange(LArjWorkArea& area, bool copyArchive);
    bool Commit(LArjWorkArea& area);
    // The tool's error, or a text of its own when the tool said nothing.
    void SetToolFailure(const LArjCommandLine& tool, const char* doing);
    const char* Password() const { return password.c_str(); }
};

// The names that extract every listed item: every file's full name, and
// every top-most folder under which no listed file lies (the tool brings what
// a folder holds).
std::vector<std::string> LArjNamesToExtractAll(const LArchiveItem* items);

// A pattern the tool matches against the folder entry at relativeFolder only:
// one character of its name replaced by '?' (by '*' for a character of several
// bytes) so that none of the other names in its parent folder (siblings)
// matches (compared without regard to case).
// "" when no such pattern exists.
std::string LArjFolderPattern(const std::string& relativeFolder, const std::vector<std::string>& siblings);
