#pragma once
// MainDialog: the archiver's main window, the one application object the
// application delegate creates and shows. It holds the open archive and shows
// it in a folder tree (3045) and a file list (3046) with the status details
// in part 2 of the status bar; its menus and tool bar follow what the archive
// allows. Everything of the window itself (menu bar, closing, placement, the
// desktop's events) is its base's, LMainWindow.
//
// An archive is opened in two steps: a new archive object is made and read
// (the password asked first when the archive needs one); only when that
// succeeds does it replace the current one and the views are filled again.
// A failed or cancelled open leaves the window as it was.
//
// The views keep no pointer into the archive's items: tree items carry the
// index of their folder record, list rows the index of their entry in the
// folder shown. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/window/LFolderHistory.h"
#include "app/start/LLaunchWizard.h"
#include "app/window/LMainWindow.h"
#include "app/start/QXStartScreen.h"
#include "app/headless/LFolderRecords.h"
#include "app/window/QXStatusBarDetails.h"
#include "app/start/QXStartView.h"
#include "app/window/QXWatermarkPaintControl.h"
#include "foundation/files/LPrivateCacheFolder.h"
#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LTimerOwner.h"
#include "platform/cocoa/controls/LCustomButtonDrawer.h"
#include "ui/drawn/LTabbedToolBar.h"
#include "ui/framework/LDragDrop.h"
#include "ui/framework/LListViewHandlers.h"
#include "ui/framework/LVMoveBar.h"

class LArchiveBase;
class LArchiveItem;
class LCloudStorage;
struct LSiblingRun;
struct LExtractOptions;
enum class LArchiveResult : int;
class LLVFileExtensionImageList;
struct LTreeNode;

// Ids of the main window's controls and commands.
inline constexpr std::int32_t kMainFolderTree = 3045;
inline constexpr std::int32_t kMainFileList = 3046;
inline constexpr std::int32_t kMainStartView = 3047;  // the plain view behind the panes
inline constexpr std::int32_t kMainArchiveFolderField = 3050;
inline constexpr std::int32_t kMainTreeSelection = 3057;
inline constexpr std::int32_t kMainListDoubleClick = 3059;
inline constexpr std::int32_t kMainListActivate = 3062;
inline constexpr std::int32_t kMainListRightClick = 3063;
inline constexpr std::int32_t kMainTreeRightClick = 3081;
inline constexpr std::int32_t kMainExtractToLabel = 3109;
inline constexpr std::int32_t kMainExtractToField = 3110;
inline constexpr std::int32_t kMainLargeExtract = 3140;
inline constexpr std::int32_t kMainTreeHeader = 3141;
inline constexpr std::int32_t kMainWatermark = 3155;
inline constexpr std::int32_t kOpenCountTimer = 3180;  // the open's usage count, written after its frame
inline constexpr std::int32_t kInstanceRequestsTimer = 3181;  // a hand-off looks again after a menu or drag
inline constexpr std::int32_t kMainDivider = 3190;  // the bar between the tree and the list
// The tool bar's two tabs. Selecting a tab sends its id; the window only
// shows the tab, so these ids are apart from every command.
inline constexpr std::int32_t kMainHomeTab = 3191;
inline constexpr std::int32_t kMainToolsTab = 3192;

// The answer of the free-space check before an add.
enum class LSpaceCheck : int {
    GoOn = 0,
    Cancelled = 1,
    NoSpace = 2,
};

// The texts the window shows on its own.
inline constexpr const char* kMainWindowTitle = "Tessary File Compression";
inline constexpr const char* kListingCutText =
    "Only the first 250,000 entries of this archive are listed; it opens read-only.";

class MainDialog;

// The painter of the window's own buttons: each paints through the window.
class MainDialogButtonDrawer : public LCustomButtonDrawer {
public:
    void DrawButton(LPaintContext& context, std::int32_t id) override;
    MainDialog* owner = nullptr;
};

class MainDialog : public LMainWindow, public LListViewSorter, public LTreeViewLabelEditHandler,
                   public LTreeViewDragHandler, public LTimerOwner, public LDragDropHandler {
public:
    MainDialog();
    ~MainDialog() override;

    // ---- Window operations ----
    void OnInitDialog() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void UpdateControls() override;
    // The window's keys (its table of 21) before the standard shortcuts.
    bool OnKeyDown(std::uint64_t key) override;
    bool OnCancel() override;
    void OnDestroy() override;
    void LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    // A switch of the look: the controls are laid out again for what the
    // new look measures (the archive folder's buttons keep their whole titles).
    void OnDarkThemeChanged() override;

    // The program's arguments at start-up, and {"", path} for each document.
    void ProcessStartupArguments(char** argv, int argc) override;
    // Opens the document when the file exists; a missing path is ignored.
    void OpenDocument(const char* path) override;
    bool ReadyForInstanceRequests() override;
    // ---- Start-up forms (MainDialogStartupForms.cpp) ----
    // Zips the paths of a list file (tab-separated) into a new archive
    // named after them, or adds them to the open archive. The list file is
    // the caller's and stays.
    bool ZipListedFiles(const char* listFile, bool createNew);
    // "-extract"/"-extractip": extracts the archive beside itself (into a
    // folder named after it when asked).
    void ExtractAtStartup(const char* path, bool intoArchiveFolder);

    // ---- Drops on the window (MainDialogDrop.cpp) ----
    // Files dropped anywhere on the window that no view of it takes.
    void PerformDrop(const LDragInfo& drag) override;
    // The dropped paths (absolute): files for an archive that takes them go
    // to the adding of dropped files; else a lone archive opens. True when
    // something was done with them.
    bool HandleDroppedPaths(const LStringList& paths);

    // ---- The archive ----
    // Replaces the archive object by a new one of the class for the
    // extension (a 7-Zip one only when its tool is there).
    void SetArchiveType(const char* extension);
    // The archive (the current one when null) works in the caches folder
    // under the file name of the path.
    void SetArchiveWorkPath(const char* path, LArchiveBase* target = nullptr);
    // Makes a new archive object for the path current and resets the views
    // for it; false (lastError says why, nothing changed) when no archive
    // class serves it.
    bool LoadArchiveFile(const char* path, bool keepWorkFolder);
    // Reads the archive at the path and shows it; true when it is shown.
    // Reload reads the current archive again.
    bool OpenArchive(const char* path, bool reload);
    // The open of an archive that arrives from outside (the command line, a
    // second start, a dropped file).
    bool OpenArchiveAtStartup(const char* path);
    // After an archive was opened from outside or from the Open panel: the
    // tree's root selected, the extract bubble (the first eight times), the
    // Extract-To field pointed at the archive's folder (or the user's own
    // extraction folder) and new archives offered beside it.
    void SettleOpenedArchive();
    // Fills the file list with the folder of the tree item (the root for null).
    // Given a number of rows, a big folder sorted by name gets only the rows
    // it shows first, in their place, and the rest is held back until
    // ShowHeldBackRows.
    void FillFileList(LTreeNode* item, std::size_t rowsFirst = 0);
    // The frame painted with the rows shown first, then the whole folder and
    // the records below the root; nothing when neither is held back.
    void ShowHeldBackRows();
    // Waits for the records below the root (a start's big archive fills them
    // on after its root's); the status figures and the list follow when
    // their sums were not the listing's.
    void CompleteFolderRecords();
    // The status bar's figures of the archive at the path with those totals.
    void ShowArchiveTotals(const char* path, const QXFolderTotals& totals);
    // The password gate: true when the archive at the path needs none, or a
    // stored or newly typed one is accepted.
    bool EnsurePassword(const char* path);
    // Asks until the archive (the current one when null) accepts a password.
    bool PromptForPassword(LArchiveBase* target = nullptr);
    // After a failed extraction of a ".zip": reads it with the other zip
    // engine, which becomes the current archive when it can read it (the
    // Extract command then tries again).
    bool ReopenZipWithOtherEngine();

    // ---- Tree and list ----
    // "a/b/c" of a tree item; empty for the root.
    void GetTreeItemPath(LTreeNode* item, LShortString& path);
    // Appends the full name of every entry of the tree folder and, for each
    // sub-folder, of everything below it.
    void CollectFolderItemPaths(LTreeNode* item, LStringList& list);
    bool OnTreeLabelEdited(LTreeNode* item, const char* newText);
    bool RenameTreeItem(LTreeNode* item, const char* newName);
    // -1, 0 or 1 for two rows of the file list: folders first whatever the
    // direction, then by the sort column.
    int CompareListRows(int rowA, int rowB);
    int Compare(const char* textA, const char* textB) override;
    // The key that orders a row as Compare does, made once per sort.
    bool MakeSortKey(std::uint64_t row, const char* text, LListViewSortKey& key) override;
    void OnLabelEdited(std::int32_t id, LTreeNode* item, const char* text) override;
    void ClearFolderInfo();
    bool HasHorizontalScroller(std::int32_t id);

    // ---- Changing the archive: adding, new folder, removing, moving, handing on ----
    // The "Ignore Files" filter: ".db" files with "HideExtensions" on, hidden
    // files with "HiddenFiles" on and hiddenTest.
    static bool ShouldIncludeFile(const char* path, bool hiddenTest);
    // The folder inside the archive that the selected tree item (the root
    // when none) stands for: "a/b", "" for the root.
    void GetCurrentFolderPath(LShortString& path);
    // Adds up the archive's size and the sizes of the paths (folders with
    // their contents) in "Calculating" and compares them with the free space
    // of the archive's volume; when short, offers to delete the program's old
    // temporary files and compares again.
    LSpaceCheck CheckSpaceForFiles(const LStringList& paths, std::uint64_t& total);
    // Dropped paths (files and folders) go into the current folder of the
    // archive; a single archive asks "Add or Open?" first. Answers 0.
    int AddDroppedFiles(const LStringList& dropped);
    // After a cancelled add: "Discard Changes" puts the archive back as it
    // was before the add (from the backup), "Keep Changes" keeps what was
    // added. True when it was put back.
    bool ConfirmDiscardAfterCancel(const char* backupPath);
    // Moves the folder selected in the tree (source 3045) under the target;
    // a row of the tree dragged onto another row comes here.
    void MoveTreeItem(std::int32_t source, LTreeNode* target) override;
    void RunVidmorrow(const std::vector<std::string>& files);
    void RunLumbrant(const std::vector<std::string>& files);
    void RunTonevault(const std::vector<std::string>& files);
    // Offers the converters for the media files: true when an offer was
    // taken; toAdd receives the files that are still to be added, handled
    // (may be null) the extensions of the files handed to a converter.
    bool OfferConverters(const std::vector<std::string>& files, std::vector<std::string>& toAdd,
                         std::vector<std::string>* handled);

    // ---- Other operations ----
    void ShowAddSuccess();
    void SetVersionStatusText();
    void SetCompressionLevel(std::int32_t command);
    // The status details for the selection and the room there is.
    void RefreshStatusDetails(bool selectionOnly);
    // The folder record the file list shows; null when it shows none.
    const QXFolderInfo* ShownFolder() const;
    // The entry of the shown folder a file-list row stands for, by the data
    // the row keeps, never by its text (a name that is not UTF-8 shows
    // otherwise than it is stored); null for a row of no entry.
    const QXFolderEntry* EntryOfRow(int row);
    // The window's title for the current archive.
    void UpdateTitle();

    // ---- Settings, start screen and launch wizard ----
    // The settings command (3014, and the application menu's settings item):
    // the "Tessary Settings" sheet; what the user changed takes effect at once.
    // True when the sheet was confirmed.
    bool RunSettingsDialog();
    void ShowSettings(std::int32_t id, std::int32_t detail) override;
    // The new, not yet saved archive's path from "DefaultSaveName" and
    // "DefaultSavePath" (a free numbered name in that folder).
    void PlaceNewArchive();
    // At the first readiness after a plain start (no documents, no command
    // word, no options) with "ShowLaunchWizard" not "0": the start-up timer
    // 3054, whose PlaceStartScreen shows the start screen while
    // "ShowStartScreen" is not "0", else the launch wizard.
    void OnWindowReady() override;
    bool IsPlainStart();
    bool startupWindowDecided = false;
    QXStartScreenWindow startScreen;
    LauncWizEmbeddedWindow launchWizard;

    // ---- Commands (MainDialogCommands.cpp and the files it names) ----
    // Whether an archive's contents are shown in the tree and the list.
    bool IsArchiveLoaded() const;
    // The guards of several commands: each answers true when the command may
    // go on, else shows its notice in the info bar.
    bool CheckEditable();
    bool CheckSplittable();
    bool CheckEncryptable();
    // Explains in the info bar why the tool of the command cannot run yet.
    void ShowToolHint(std::int32_t id);
    // Opens a help topic of the program's help.
    void OpenHelpTopic(const char* topic);
    // A pop-up menu at the mouse; its chosen command is sent to the window.
    void PopUpMenuAtMouse(struct LNativeMenu* menu, bool rightAligned);
    void ShowCreatedNotice();
    void OnTimer(int id) override;
    void RefreshWatermark();
    void PlaceStartScreen();

    // New, open, convert menu and quick zip (MainDialogNewOpen.cpp).
    void NewArchive();
    bool ChooseArchiveAndOpen(bool newWindow);
    void ShowConvertMenu();
    void QuickZipSpecialFolder(std::int32_t id);

    // Extraction (MainDialogExtract.cpp).
    void Extract(bool all, bool direct);
    void ShowExtractMenu();
    // The bytes the extraction will write, rounded up per file to whole
    // 4096-byte blocks.
    std::uint64_t EstimateExtractSize(bool all);
    // True when the archive's file is still there; else says it is missing.
    bool CheckArchiveExists();
    // The report of an extraction: success, cancel or failure (a failure
    // removes the folder the Extract command made, when it is still empty).
    void ShowExtractionResult(LArchiveResult result, bool severalPaths, bool direct, const LExtractOptions& options,
                              const char* destination);
    void ShowExtractionComplete(bool twoButtons, bool direct, const char* destination);
    // For an item that is itself an archive: asks whether to unpack it into
    // the destination, and does; true when it was unpacked.
    bool OfferInflateInnerArchive(const char* item, const char* destination, bool direct, const LExtractOptions& options);
    // Removes the folders the last Extract made, each only when empty.
    void RemoveCreatedExtractFolder();
    std::string extractCreatedFolder;  // the first folder the last Extract made ("": none)
    std::string extractTarget;         // where the last Extract wrote

    // Items, navigation and locations (MainDialogNavigation.cpp).
    void OpenItem();
    void ShowItemProperties();
    void CopySelection();
    void GoBack(std::int32_t sender);
    void GoForward(std::int32_t sender);
    void OnTreeSelectionChanged();
    void OnListSelectionChanged();
    void ShowLocationMenu();
    bool ChangeArchiveLocation();
    void BrowseExtractLocation();
    void OpenExtractFolder(const char* folder);
    void StoreExtractFolder(bool validate);
    bool ExtractToWorkFolder();
    void RunRepairTool();
    // The tree item of the current folder path (the root when it is gone).
    LTreeNode* FindTreeItemForCurrentFolder();

    // Context menus (MainDialogMenus.cpp).
    // The key of the window's key table that gives the command (0: none).
    std::uint32_t AcceleratorKeyFor(std::int32_t command) const;
    void ShowListContextMenu();
    void ShowTreeContextMenu();
    // The notification-area icon's menu: the window comes to the front and
    // the menu pops up at the mouse.
    void ShowNotificationAreaMenu() override;

    // Changing the archive's contents (MainDialogChange.cpp).
    void AddFiles();
    void AddFolder();
    void NewFolder();
    void SelectAll();
    void RemoveItems();
    void RemoveFolder();
    // A new item that hands the archive the stored entry of a shown item
    // (MainDialogRemove.cpp); the caller owns it.
    static LArchiveItem* ItemOfLinks(const QXItemLinks& links);
    // True, after telling the user which stored entries the shown item
    // stands for, when it stands for several: a change must not pick one.
    bool RefuseAmbiguous(const QXItemLinks& links, const std::string& shown, const char* title);
    void BeginRenameTreeItem();
    void PasteFiles(std::int32_t id, std::int32_t detail);
    // Adds the folder on disk with everything below it that the "Ignore
    // Files" settings take into the tree item's folder (the root for null):
    // "Scanning", the converter offer on the files found, then "Building
    // archive ..." without the extensions of the offers taken. Answers the
    // folder's tree item (selected), or null (lastAddResult_ says whether it
    // failed, was cancelled or had nothing to add); with reopen the archive
    // is read again after a success, with showError a failure says "Error
    // adding folders to archive.".
    LTreeNode* AddFolderToArchive(const char* folder, LTreeNode* parent, bool reopen, bool showError);
    // Each folder the "Ignore Files" settings take, in order, through
    // AddFolderToArchive under the parent; false at the first failure or
    // cancel. added (may be null) counts the folders added.
    bool AddFolders(const std::vector<std::string>& folders, LTreeNode* parent, std::size_t* added = nullptr);
    void EmailArchive();
    void BurnArchive();
    // 3125-3127: the selected files extracted, then handed to the converter.
    void CompressSelectedWith(std::int32_t id);
    // A sibling program by command id (3095, 3100-3104).
    void RunSiblingProgram(std::int32_t id);

    // Convert, split, encryption and self-extracting archives
    // (MainDialogConvert.cpp).
    // The Convert dialog to the extension (".zip", ".7z", ...), then the new
    // archive in the window.
    void ConvertArchive(const char* extension);
    void RunSplitCommand();
    void RunEncryptionCommand();
    // The Encryption Manager over the archive (a split zip joined first and
    // cut again with its part size afterwards).
    void EncryptArchive();
    // The Split Zip dialog, then the new set in the window.
    void SplitArchive();
    // 3091 or 3092: says that self-extracting archives cannot be made here.
    void CreateSelfExtractingArchive(std::int32_t command);
    void MakeSelfExtracting(bool forApple);

    // Cloud storage (MainDialogCloud.cpp).
    void UploadToCloud(std::int32_t id);
    // Uploads the archive to Dropbox under its full path (signing in first
    // when needed) and says how it went.
    void UploadToDropbox();
    // The same for Google Drive.
    void UploadToGoogleDrive();
    // Signs in and uploads the archive in the progress window; Failed at once
    // when the archive file is missing.
    LTaskResult RunCloudUpload(LCloudStorage& client, const char* providerName);

    LFolderHistory history;
    LShortString selectedFolderText;  // the text of the selected tree item
    LShortString currentFolderPath;   // "a/b/" of the folder shown; empty for the root
    bool extractButtonPressed = false;
    bool watermarkShown = false;
    bool startedWithArguments = false;
    // The archive the "created successfully" notice speaks of (empty while
    // it is not shown): another archive made current hides the notice.
    LShortString createdNoticeArchive;

    // ---- Members ----
    std::unique_ptr<LArchiveBase> archive;
    std::int32_t activePane = kMainFolderTree;
    LShortString currentArchiveFileName;
    LShortString currentArchivePath;
    LShortString currentArchiveExtension;
    LShortString renameLabel;  // the tree item's label before renaming
    LShortString lastError;
    QXFolderRecords folderInfo;
    QXStatusBarDetails statusDetails;
    bool opening = false;
    bool renaming = false;
    bool quiet = false;           // no warnings (command-line work)
    bool listReady = false;       // the file list exists
    bool editable = false;
    bool archiveValid = false;    // the last open read the archive
    bool listingCut = false;      // the last listing stopped at its limit
    std::int32_t shownRecord = -1;  // the folder record the list shows
    std::int32_t screensWidth = 0;
    std::int32_t screensHeight = 0;

    // Changing the archive.
    bool adding = false;  // an add runs

    // ---- The window's own buttons (MainDialogButtons.cpp) ----
    // Paints the large Extract button and the tree's header: a two-colour
    // gradient of the look (blue under its split test while enabled) in a
    // frame, the Extract picture above the title.
    void DrawButton(LPaintContext& context, std::int32_t id);

private:
    // The list shows only the rows first in its order, the rest held back.
    bool rowsHeldBack_ = false;
    // The records below the root, filled on by threads after a start's open
    // until CompleteFolderRecords.
    std::unique_ptr<QXFolderRecordsRest> recordsRest_;
    // OpenArchiveAtStartup's open, which shows held-back rows once settled.
    bool startupOpen_ = false;
    void AttachDrawnButtons();
    void DetachDrawnButtons();
    MainDialogButtonDrawer buttonDrawer_;
    LGuiStateImage extractPicture_;
    bool blueButtons_ = false;

    // ---- Changing the archive (MainDialogAdd.cpp, MainDialogRemove.cpp) ----
    // The add of files and folders into the archive folder, with the space
    // check, the 4 GB warning, the folders through AddFolders, the converter
    // offer on the files and the discard prompt after a cancel; the archive
    // is read again at the end. True when something was added.
    bool AddPathsToArchive(const std::vector<std::string>& paths, const std::string& archiveFolder);
    // The chosen, dropped or pasted paths that the "Ignore Files" settings
    // take, through AddPathsToArchive into the folder shown.
    void AddGatheredPaths(const LStringList& gathered);
    // The space check and the 4 GB warning of an add: true to go on.
    bool CheckAddSize(const LStringList& paths);
    void ReloadAfterAdd();
    class AddSession;                        // the copy a cancelled add goes back to
    AddSession* addSession_ = nullptr;       // the add under way
    LTaskResult lastAddResult_ = LTaskResult::Done;  // of the last AddFolderToArchive
    LShortString heldPassword_;  // tried on the archive OpenArchive reads next (a conversion's)
    // The password gate of a change: true when the archive needs none or
    // holds one it accepts (asked for when not).
    bool EnsureChangePassword();
    // Deletes the items (copies; folder = the folder holding each) in the
    // "Removing ..." task and reads the archive again.
    void DeleteArchiveItems(LArchiveItem* items);
    // Starts a sibling program (installed on demand when missing); true
    // when it runs. Otherwise says so, with the note after the message.
    // During an add, a converter that does not start is told of once the
    // add has run (with the note only when the files went in): the note
    // speaks of the add.
    bool RunSibling(LSiblingRun& run, const char* note = nullptr);
    struct SiblingNotice {
        std::string text, note, title;
    };
    std::vector<SiblingNotice> noticesAfterAdd_;
    void TellNoticesAfterAdd(bool added);
    bool RunConverter(const char* programName, const std::vector<std::string>& files, const char* note = nullptr);

    // Makes an archive object for the path and gives it the path; null (and
    // lastError) when no class serves it.
    std::unique_ptr<LArchiveBase> MakeArchiveFor(const char* path);
    // Makes the object current and resets the views for its path.
    void AdoptArchive(std::unique_ptr<LArchiveBase> made, const char* path, bool keepWorkFolder);
    // Fills the tree from the folder records.
    void BuildTree();
    void ShowOpenFailure(LArchiveBase& failed, const char* path);
    void ShowOpenCanceled();
    // An open's reading of the archive: the password asked for when its
    // contents need one, the file's presence checked, the contents read (with
    // the other engine for a zip or 7z the first cannot read). False, with
    // the reason shown, when the open ends there.
    bool ReadArchiveForOpen(std::unique_ptr<LArchiveBase>& reading, const char* absolute, LArchiveBase*& subject);
    LTreeNode* NodeOfRecord(std::int32_t record) const;
    void CreateControls();
    // Joins the parts of the split zip in "Combining Multipart Archive";
    // false after "Combine Failed".
    bool CombineForDialog(LShortString& combined);
    // Before Extract and Open Item: a zip in parts is joined into the
    // archive's private copy, which its extractions read and which goes with
    // the archive. True for any other archive; false after "Combine Failed".
    bool JoinSplitZipFirst();
    void RefreshModificationTimeOfArchive();
    void EnableCommand(std::int32_t id, bool enabled);
    // The file list's icon of a file type (its lower-case extension), loaded
    // once per type; -1 without one.
    int IconForExtension(const char* extension, const char* fileName);

    // The watermark (MainDialogWatermark.cpp): made with the controls,
    // placed by the layout in the tree pane's lower right corner.
    void CreateWatermark();
    bool WatermarkFits();
    void PlaceWatermark(std::int32_t divider, std::int32_t top, std::int32_t paneHeight);
    QXWatermarkPaintControl watermark_;
    // The start view behind the panes (MainDialogWatermark.cpp as well): the
    // first control made, so every other one lies over it.
    void CreateStartView();
    QXStartView startView_{*this};
    std::int32_t treePaneWidth_ = 0;
    std::int32_t treePaneHeight_ = 0;
    bool watermarkTreeScroller_ = false;

    // ---- The divider between the tree and the list (MainDialogDivider.cpp) ----
    // Made with the controls, at the position kept in "Settings"/"HDividerY".
    void CreateDivider();
    // The divider's position for the window's width W: the first layout
    // starts from the kept position (else a quarter of the width, at least
    // startWidth); later ones keep the divider's share of the width.
    std::int32_t PlaceDivider(std::int32_t W, std::int32_t startWidth);
    // Keeps the position for the next start.
    void StoreDivider();

public:
    LVMoveBar divider;

private:
    std::int32_t storedDivider_ = 0;

    // ---- Drag-out extraction (MainDialogDragOut.cpp) ----
public:
    // What is dragged out of the window (the rows selected in the file list,
    // else the folder selected in the tree) extracted into the drag folder,
    // the archive's working folder with ".drag" appended, which is emptied
    // first. Says what went wrong unless silent; a failed or cancelled run
    // leaves no drag folder.
    LArchiveResult ExtractForDrag(bool silent);
    // The dragged items' paths inside the drag folder, after ExtractForDrag.
    void PrepareDragFiles(std::vector<std::string>& files) const;
    LShortString dragFolder;  // the drag folder of the last drag
    LShortString dragPath;    // the first dragged item, once extracted
    // The entries the selection stands for, as one extraction takes them
    // (names), the selected items' own names (tops) and the folder inside the
    // archive they are extracted relative to (base). False when nothing is
    // selected or the selected folder is empty (said unless silent).
    bool CollectSelectedEntries(LStringList& names, std::vector<std::string>& tops, LShortString& base, bool silent);
    // Extracts the selection (after the password, when the archive needs
    // one) into the folder, emptied first: tops gets the extracted items'
    // names. Copying and dragging out both go through it. Says what went
    // wrong unless silent; a failed or cancelled run leaves no folder.
    LArchiveResult ExtractSelectionInto(const char* folder, std::vector<std::string>& tops, bool silent);
    LPrivateCacheFolder clipboardFolder_;  // where copied items wait for a paste

private:
    // A drag of rows out of the file list extracts them and offers the
    // extracted files to the drop target.
    struct DragOutHandler final : LListViewDragHandler {
        MainDialog* owner = nullptr;
        void OnDragBegin(std::int32_t id) override;
    };
    DragOutHandler dragOut_;
    std::vector<std::string> dragNames_;  // the dragged items' names

    // ---- Path limits of a folder moved inside the archive (MainDialogMovePaths.cpp) ----
public:
    // True when the folder item, moved into newFolder ("" the root) under
    // newName, still fits the archive's path limits with everything below
    // it: the folders by the folder test, the files by the item test.
    bool ValidateMovePaths(LTreeNode* item, const char* newFolder, const char* newName);

private:
    // ---- Renaming a folder of the archive (MainDialogRename.cpp) ----
    // The folder item of the tree (not the root) gets the new name in the
    // archive, with everything below it, in the "Rebuilding ..." task.
    bool RenameArchiveFolder(LTreeNode* item, const char* newName);
    // The tree item of the folder "a/b" inside the archive ("" the root); null
    // when there is none.
    LTreeNode* TreeItemOfPath(const char* path);

    // ---- The count of opens (MainDialogOpen.cpp) ----
    // The count of opens of a kind ("op.zip" under "UsageStats") grows once
    // the window has drawn the archive: a settings write waits for the disk,
    // and the user waits for the archive. Pending counts are written at the
    // latest when the program ends or the window goes.
    void CountOpenAfterFrame(const char* usageKey);
    void WritePendingOpenCounts();
    void WritePendingRecords() override { WritePendingOpenCounts(); }
    std::vector<std::string> pendingOpenCounts_;

    // Runs the rename typed in the tree once its edit has ended; true for
    // the rename's timer.
    bool HandleRenameTimer(int id);
    struct PendingRename {
        LShortString path;     // the item's folder inside the archive
        LShortString label;    // its label when the edit ended
        LShortString newName;
        bool isRoot = false;
        bool waiting = false;
    } pendingRename_;

    LTabbedToolBar toolBarStore_;
    std::vector<LTreeNode*> recordNodes_;  // the tree item of each folder record
    std::unique_ptr<LLVFileExtensionImageList> icons_;
    std::unordered_map<std::string, int> iconIndexes_;
    std::int32_t folderImage_ = -1;
    bool hasTreeScroller_ = false;
};
