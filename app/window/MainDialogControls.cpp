// The main window's controls: making them, laying them out, their states
// after every command, the menus and the tool bar, the title and the status
// details, renaming in the folder tree.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/Settings.h"
#include "graphics/LGuiImage.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LScreenFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "ui/drawn/LTabbedToolBar.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LLVFileExtensionImageList.h"
#include "ui/framework/LPixelRounding.h"

namespace {

// The two buttons beside the archive's folder.
constexpr const char* kOpenArchiveFolderText = "Open Archive Folder";
// LayoutControls measures this same text to size the button, so title and width stay in step as
// long as both use the constant.
constexpr const char* kChangeArchiveFolderText = "Change Archive Folder";

// The file list's columns in creation order.
const LListViewColumn kFileListColumns[] = {
    {"Name", 30, kLTextAlignLeft, false},
    {"Compressed", 13, kLTextAlignLeft, false},
    {"Original Size", 15, kLTextAlignLeft, false},
    {"%", 10, kLTextAlignRight, false},
    {"Path", 30, kLTextAlignLeft, false},
    {"Date", 15, kLTextAlignLeft, false},
    {"Type", 15, kLTextAlignLeft, false},
    {"SubFolderCount", 30, kLTextAlignLeft, false},
    {"SubFileCount", 30, kLTextAlignLeft, false},
    {nullptr, 0, kLTextAlignLeft, false},
};

// The archiver's menus, inserted before the Window and Help menus.
const LMenuBarItem kMainMenus[] = {
    {-1, "File", 0},
    {3001, "&Open Archive...", 0},
    {3002, "Open Archive in a New Window...", 0},
    {3000, "Create &New Archive...", 0},
    {3093, "Rename Archive", 0},
    {0, nullptr, 0},
    {3007, "Add &Files...", 0},
    {3006, "&Add Folder...", 0},
    {3008, "New Folder", 0},
    {3012, "&Remove", 0},
    {0, nullptr, 0},
    {3072, "Open selected file", 0},
    {-1, "Extract", 0},
    {3032, "Extract All", 0},
    {3033, "Extract Selected", 0},
    {-1, nullptr, 0},
    {0, nullptr, 0},
    {-1, "Compression Level", 0},
    {3023, "Fastest", 0},
    {3024, "Fast", 0},
    {3025, "Normal", 0},
    {3026, "Small", 0},
    {3027, "Smallest", 0},
    {-1, nullptr, 0},
    {0, nullptr, 0},
    {-1, "Upload to Cloud", 0},
    {3147, "Upload to Dropbox", 0},
    {3148, "Upload to Google Drive", 0},
    {-1, nullptr, 0},
    {3020, "&Burn...", 0},
    {0, nullptr, 0},
    {-1, "Launch", 0},
    {3100, "Launch Flintdisc Disc Burning Software", 0},
    {3101, "Launch Paperune Document File Format Converter", 0},
    {3102, "Launch Lumbrant Image File Format Converter", 0},
    {3103, "Launch Vidmorrow Video File Format Converter", 0},
    {3104, "Launch Tonevault Sound File Format Converter", 0},
    {-1, nullptr, 0},
    {-1, nullptr, 0},
    {-1, "Edit", 0},
    {3009, "&Select All", 0},
    {0, nullptr, 0},
    {3089, "Copy", 0},
    {3087, "Paste", 0},
    {3041, "&Remove", 0},
    {0, nullptr, 0},
    {3013, "Re&name", 0},
    {-1, nullptr, 0},
    {-1, "Tools", 0},
    {-1, "Quick Zip", 0},
    {3015, "&Documents", 0},
    {3016, "&Music", 0},
    {3017, "&Pictures", 0},
    {3018, "&Videos", 0},
    {-1, nullptr, 0},
    {0, nullptr, 0},
    {3021, "Encrypt...", 0},
    {3019, "&Email...", 0},
    {3022, "Split...", 0},
    {0, nullptr, 0},
    {3133, "Par2...", 0},
    {0, nullptr, 0},
    {3028, "Convert to Zip Archive (editable)...", 0},
    {3105, "Convert to 7z Archive (editable)...", 0},
    {3106, "Convert to Tgz Archive...", 0},
    {3107, "Convert to Wim Archive...", 0},
    {3108, "Convert to Tar Archive...", 0},
    {0, nullptr, 0},
    {3014, "Settings...", 0},
    {-1, nullptr, 0},
};

// The tool bar: the main tab and the tools tab.
const LToolBarButtonDef kMainTabButtons[] = {
    {0, 3035, 420, nullptr, "Open", "Open an existing archive file"},
    {0, 3000, 421, nullptr, "New", "Create New Archive"},
    {0, 3036, 402, nullptr, "Add Files", "Add files to the current archive"},
    {0, 3037, 403, nullptr, "Add Folder", "Add a folder to the current archive"},
    {0, 3041, 419, nullptr, "Remove", "Remove the selected folder or file from the archive"},
    {0, 3072, 422, nullptr, "Open File", "Open selected file"},
    {0, 3124, 418, nullptr, "Convert", "Convert current archive to another type"},
    {0, 3134, 424, nullptr, "Split", "Split selected ZIP archive"},
    {0, 3031, 414, nullptr, "Extract", "Extract selected files to disk"},
    {0, 3021, 415, nullptr, "Encrypt", "Add/Remove password protection"},
    {0, 3039, 409, nullptr, "Burn", "Burn the archive to CD or DVD with Flintdisc"},
    {0, 3043, 408, nullptr, "Email", "Email this archive"},
    {0, 3014, 339, nullptr, "Preferences", "Access the program preferences"},
};
// Commands 3124, 3134, 3021, 3043 and 3014 also stand on the main tab, here with other picture
// numbers. A change to one of these commands has to be made in both tables.
const LToolBarButtonDef kToolsTabButtons[] = {
    {0, 3124, 368, nullptr, "Convert", "Convert current archive to another type"},
    {0, 3134, 375, nullptr, "Split", "Split selected ZIP archive"},
    {0, 3164, 385, nullptr, "Quick Zip", "Quickly zip the contents of common folders"},
    {0, 3163, 386, nullptr, "SFX", "Create a self-extracting zip file"},
    {0, 3021, 369, nullptr, "Encrypt", "Add/Remove password protection"},
    {0, 3135, 377, nullptr, "Repair", "Create PAR2 recovery file to repair selected archive"},
    {0, 3043, 371, nullptr, "Email", "Email this archive"},
    {0, 3014, 373, nullptr, "Settings", "Adjust settings and options"},
};
// Each tab carries its own button count, taken from its array, so adding a button needs no change
// here. The tab list itself is passed to Create without a count, and the row of nulls closes it.
const LToolBarTabDef kToolBarTabs[] = {
    {kMainHomeTab, "Home", kMainTabButtons, static_cast<std::int32_t>(std::size(kMainTabButtons))},
    {kMainToolsTab, "Tools", kToolsTabButtons, static_cast<std::int32_t>(std::size(kToolsTabButtons))},
    {0, nullptr, nullptr, 0},
};

// The key table of the menus, the tool bar and the window's keys: framework
// key codes (character, modifiers, hardware key) and their commands.
constexpr std::uint32_t kCmd = kLKeyCommand, kShift = kLKeyShift, kOpt = kLKeyOption;
// One key and the command it gives. The code packs the character or hardware key together with its
// modifier bits, and the command is wide enough for the four-character code of the close command
// as well as the numeric ids.
struct MainKey {
    std::uint32_t code;
    std::uint32_t command;
};
// Row order matters, because the first row of a command supplies its menu shortcut and the answer
// of AcceleratorKeyFor. Some keys stand twice with different commands: Command-F gives 3037, a
// tool bar button, and 3006, its menu counterpart. The same holds for Command-T (3036 and 3007)
// and Command-L (3035 and 3001).
constexpr MainKey kMainKeyCodes[] = {
    {kCmd | ',', 3014},
    {LKeyCodeOfHardwareKey(0x33, kCmd), 3041},
    {LKeyCodeOfHardwareKey(0x75), 3012},
    {kCmd | 'F', 3037},
    {kCmd | 'F', 3006},
    {kCmd | 'N', 3000},
    {kCmd | 'T', 3036},
    {kCmd | 'T', 3007},
    {kCmd | 'L', 3035},
    {kCmd | 'L', 3001},
    {kCmd | kShift | 'E', 3033},
    {kCmd | 'E', 3032},
    {kCmd | 'A', 3009},
    {LKeyCodeOfHardwareKey(0x78), 3013},
    {LKeyCodeOfHardwareKey(0x78, kOpt), 3093},
    {kCmd | 'W', static_cast<std::uint32_t>(LFourCC("clos"))},
    {kCmd | 'V', 3087},
    {kCmd | 'C', 3089},
    {LKeyCodeOfHardwareKey(0x7B, kOpt), 3048},
    {LKeyCodeOfHardwareKey(0x7C, kOpt), 3049},
    {kCmd | 'X', 3132},
};
// This one count is also passed along with the accelerator and shortcut tables. It fits them
// because each is built with exactly one entry per row; a builder that skipped rows would leave
// the count too large and the reader running past the end.
constexpr int kMainKeyCount = static_cast<int>(std::size(kMainKeyCodes));

// Converts the key table to the tool bar's entry type on the first call and keeps the result in a
// static. The tool bar is given a bare pointer to the data, which stays valid because the vector
// is neither changed nor freed while the program runs.
const std::vector<LAcceleratorEntry>& MainAccelerators() {
    static const std::vector<LAcceleratorEntry> table = [] {
        std::vector<LAcceleratorEntry> entries;
        for (const MainKey& key : kMainKeyCodes) {
            // The second argument tells whether the code has a modifier bit: true for Command-N,
            // false for the plain hardware key 0x75.
            entries.push_back({LKey(key.code, (key.code & kLKeyModifierMask) != 0), key.command});
        }
        return entries;
    }();
    return table;
}

// The same rows in the form OnKeyDown passes to the shortcut helper, also built once on first use.
// Since both forms come from kMainKeyCodes, a key added there reaches the tool bar, the menus and
// the window's key handling together.
const std::vector<LShortcutEntry>& MainShortcuts() {
    static const std::vector<LShortcutEntry> table = [] {
        std::vector<LShortcutEntry> entries;
        for (const MainKey& key : kMainKeyCodes) {
            entries.push_back({static_cast<std::int32_t>(key.code), 0, static_cast<std::int32_t>(key.command)});
        }
        return entries;
    }();
    return table;
}


}  // namespace

// Builds the window's contents once, from OnInitDialog. The menus come first because the key loop
// assigns shortcuts to their items by command id. The frames given to the controls here are just
// starting values; LayoutControls computes the real ones.
void MainDialog::CreateControls() {
    BuildMenus(kMainMenus, static_cast<int>(std::size(kMainMenus)));
    toolBarStore_.Construct();
    // Menu items take the shortcut of the first key that gives their command.
    // Command-, belongs to the application menu's "Settings...": a key owned
    // by two items would run neither, so Tools > "Settings..." shows none.
    for (int index = kMainKeyCount - 1; index >= 0; --index) {
        if (kMainKeyCodes[index].command == 3014) continue;
        // The loop runs from the last row to the first, so if a command had two keys the earlier
        // row would be written last and would stay.
        LMainMenuBarSetItemKey(static_cast<std::int32_t>(kMainKeyCodes[index].command), kMainKeyCodes[index].code);
    }
    // toolBar points at the member toolBarStore_ and is set just when creation succeeds.
    // EnableCommand and UpdateControls test it for null, so the window still works from its menus
    // without a tool bar.
    if (toolBarStore_.Create(this, kToolBarTabs, MainAccelerators().data(), kMainKeyCount, 2000)) {
        toolBar = &toolBarStore_;
        toolBar->SetDropDownCommand(3031);
        toolBar->SetDropDownCommand(3124);
    }

    CreateStartView();
    LTreeViewCreate(this, kMainFolderTree, 0);
    LTreeViewAttachManager(this, kMainFolderTree);
    // The zero closes the list, as the call takes no count. Picture 398 is loaded again below for
    // the folder rows of the file list.
    const std::int32_t treeImages[] = {398, 401, 399, 0};
    LTreeViewSetImages(this, kMainFolderTree, treeImages);
    LTreeViewSetSelectionChangeCommand(this, kMainFolderTree, kMainTreeSelection);
    LTreeViewSetRightClickCommand(this, kMainFolderTree, kMainTreeRightClick);
    // The window itself receives the finished label edits, in OnTreeLabelEdited. OnDestroy takes
    // this handler and the drag, drop and sort attachments off again, so each one added here needs
    // its counterpart there.
    LTreeViewSetEditHandler(this, kMainFolderTree, this);
    LTreeViewDragHandlerAttach(this, this, kMainFolderTree);
    // Files dropped on the window: archives to open, files to add.
    LDragDropHandler::Attach(this, this);

    LListFlags flags;
    flags.sortableHeader = true;
    LListViewCreateWithFlags(this, kMainFileList, flags);
    LListViewAttachManagerNoSettings(this, kMainFileList, kFileListColumns);
    // The folder rows' counts are data for the window, not columns to read.
    LListViewShowColumn(this, kMainFileList, kColumnSubFolderCount, false);
    LListViewShowColumn(this, kMainFileList, kColumnSubFileCount, false);
    // The owner is set before the handler is attached, so a drag cannot reach dragOut_ without its
    // window.
    dragOut_.owner = this;
    LListViewDragHandlerAttach(&dragOut_, this, kMainFileList);
    LListViewSetDefaultText(this, kMainFileList, "\nClick 'Add Files' or 'Add Folder' to add to this zip file");
    LListViewSetClickCommand(this, kMainFileList, kMainListActivate);
    LListViewSetRightClickCommand(this, kMainFileList, kMainListRightClick);
    LListViewSetDoubleClickCommand(this, kMainFileList, kMainListDoubleClick);
    LListViewSorterAttach(this, this, kMainFileList);
    icons_ = std::make_unique<LLVFileExtensionImageList>(this, kMainFileList);
    LGuiIcon folder;
    folder.LoadNumber(398);
    // The folder picture is stored under a key of its own. A file name cannot contain a slash, so
    // "/folder" cannot be the extension of a real file.
    const std::uint32_t folderIndex = icons_->GetImageIndex(&folder.image, "/folder");
    // A failed registration becomes -1, since folderImage_ is signed and the list's own "no image"
    // value is not carried further.
    folderImage_ = folderIndex == LLVFileExtensionImageList::kNoImage ? -1 : static_cast<std::int32_t>(folderIndex);
    // The tree, the list and its icons now exist. UpdateControls, RefreshStatusDetails,
    // LayoutControls and the relayout on a theme change do nothing while this flag is false, so
    // calls that arrive during creation are harmless to missing controls.
    listReady = true;

    LTextInputFormat readOnly;
    readOnly.readOnly = 1;
    LTextInputCreate(this, kMainArchiveFolderField, readOnly, 0, 0, 100);
    // A click on the archive's folder pops up what can be done with it; the
    // two buttons beside the field do the same directly.
    LTextInputSetPopUpCommand(this, kMainArchiveFolderField, 3064);
    LButtonFormat imageAndText;
    imageAndText.imageMode = 1;
    imageAndText.textPlacement = 0;
    LButtonCreate(this, 3052, kOpenArchiveFolderText, imageAndText, 0, 0, 100, 21);
    LButtonSetImageResource(this, 3052, 416);
    LButtonCreate(this, 3051, kChangeArchiveFolderText, imageAndText, 0, 0, 100, 21);
    LButtonSetImageResource(this, 3051, 417);
    LTextStaticCreate(this, kMainExtractToLabel, "Extract To:", LTextStaticFormat{}, 0, 0, 80, 21);
    LTextInputCreate(this, kMainExtractToField, LTextInputFormat{}, 0, 0, 100);
    char extractTo[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", extractTo);
    // When the settings yield an empty text, the user's Documents folder is shown as the place to
    // extract to.
    if (extractTo[0] == 0) {
        LShortString documents;
        GetDocumentsFolder(documents);
        std::strcpy(extractTo, documents.c_str());
    }
    SetControlText(kMainExtractToField, extractTo);
    LButtonCreatePush(this, 3111, "Change Output Folder...", 0, 0, 100, 21);
    LButtonCreatePush(this, 3114, "Open Output Folder...", 0, 0, 100, 21);
    LButtonCreateRadio(this, 3115, "Overwrite All Files", 0, 0, 100, 21);
    LButtonCreateRadio(this, 3116, "Don't Overwrite Any Files", 0, 0, 100, 21);
    LButtonCreateRadio(this, 3117, "Prompt Before Overwriting", 0, 0, 100, 21);
    // The overwrite choice does not carry over from an earlier window. Each creation checks 3116
    // and sets the stored values for both extracting and converting back to "0".
    LButtonSetCheck(this, 3116, true);
    SettingsWriteStringCurrentUser("Extract", "Overwrite", "0");
    SettingsWriteStringCurrentUser("Convert", "Overwrite", "0");
    LButtonCreatePush(this, kMainLargeExtract, "Extract", 0, 0, 100, 42);
    LButtonCreatePush(this, kMainTreeHeader, "   Archive", 0, 0, 100, 21);
    // This has to follow the creation of the buttons it works on; OnDestroy undoes it with
    // DetachDrawnButtons.
    AttachDrawnButtons();

    // The first part holds the version line, the second the status details.
    const float unit = charWidthPixels > 0 ? charWidthPixels : baseUnitX;
    // The edges are measured in character widths: with a unit of 8 pixels they fall at 40 * 8 =
    // 320 and 227.5 * 8 = 1820. Parts count from 0, so the status details go to part 1.
    const std::int32_t edges[] = {LRoundToPixels(40 * unit), LRoundToPixels((40 + 187.5f) * unit), -1, -1};
    SetPartCount(4, edges);
    CreateWatermark();
    CreateDivider();
    SetVersionStatusText();
    LTreeNode* root = LTreeViewAddItemLastUnsorted(this, kMainFolderTree, currentArchiveFileName.c_str(), 0, 0, nullptr);
    // Entry 0 of recordNodes_ is the archive's root node. UpdateControls compares the selection
    // with it to rule out removing the root, and RenameTreeItem uses it to tell renaming the
    // archive file from renaming a folder inside it.
    recordNodes_.assign(1, root);
    LTreeViewSelectItem(this, kMainFolderTree, root);
    SetPartText(statusDetails.GetText(), 1);
}

// Looks the key up in the table the menus and tool bar were built from, and passes on the helper's
// answer as to whether the key was handled.
bool MainDialog::OnKeyDown(std::uint64_t key) {
    return LHandleStandardShortcut(this, key, MainShortcuts().data(), kMainKeyCount);
}

// Returns the code of the first row with this command, or 0 when it has no key: 3006 gives
// Command-F, 3031 gives 0. For 3014 it gives Command-comma although the Tools menu item shows no
// shortcut.
std::uint32_t MainDialog::AcceleratorKeyFor(std::int32_t command) const {
    for (const MainKey& key : kMainKeyCodes) {
        if (static_cast<std::int32_t>(key.command) == command) return key.code;
    }
    return 0;
}

void MainDialog::OnInitDialog() {
    CreateControls();
    // The stored level is itself a menu command id. Without a stored value 3025 is taken, the item
    // "Normal". The call follows CreateControls so that the menu items exist.
    SetCompressionLevel(SettingsReadInt("Settings", "LastCompressionLevel", 3025));
    UpdateTitle();
}

// Takes the window apart in the reverse sense of CreateControls: handlers are detached while their
// controls still exist, and the base class runs last. The divider is stored before that for the
// same reason.
void MainDialog::OnDestroy() {
    LTreeViewSetEditHandler(this, kMainFolderTree, nullptr);
    LTreeViewDragHandlerDetach(this, this, kMainFolderTree);
    LListViewDragHandlerDetach(&dragOut_, this, kMainFileList);
    LDragDropHandler::Detach(this, this);
    LListViewSorterAttach(this, nullptr, kMainFileList);
    DetachDrawnButtons();
    // From here on a late layout or state update returns at once instead of touching controls that
    // are going away.
    listReady = false;
    if (archive) archive->CleanUpOpenedItem(currentArchivePath.c_str());
    StoreDivider();
    LMainWindow::OnDestroy();
}

void MainDialog::OnDarkThemeChanged() {
    LMainWindow::OnDarkThemeChanged();
    // The base can report a theme change before the list exists, and there is nothing to lay out
    // then.
    if (listReady) LWindowRelayoutControls(this);
}

// Puts the archive's file name after the program's title, so an archive at /tmp/photos.zip gives a
// title ending in " - photos.zip". Without an archive or a path the present title stays.
void MainDialog::UpdateTitle() {
    if (!archive || archive->path.IsEmpty()) return;
    LShortString name;
    PathGetFileName(name, archive->path.c_str());
    LShortString title;
    title.Format("%s - %s", kMainWindowTitle, name.c_str());
    SetWindowText(title.c_str());
}

// Sets the state of a command in the menu and on the tool bar together, so the two cannot drift
// apart. Where they are meant to differ, as for 3021, UpdateControls sets them separately.
void MainDialog::EnableCommand(std::int32_t id, bool enabled) {
    EnableMenuItem(id, enabled);
    if (toolBar != nullptr) toolBar->EnableButton(static_cast<std::uint32_t>(id), enabled);
}

// Works out every state afresh from the archive, the folder records, the selection and the
// clipboard, so it can be called at any time and in any number. It needs a valid archive and a
// finished list; otherwise the states stay as they were.
void MainDialog::UpdateControls() {
    if (!archive || !archiveValid || !listReady) return;
    // The member is refreshed here and read elsewhere, for instance by RenameTreeItem, so it is as
    // current as the last call of this method.
    editable = archive->IsEditable();
    // True when the archive's file is on disk and its first folder record has at least one entry.
    // A new archive that has not been written yet, or one with an empty root, counts as not
    // loaded, which turns off extracting, splitting, emailing and the like.
    const bool loaded = LFileExists(currentArchivePath.c_str()) && !folderInfo.empty() && !folderInfo[0].entries.empty();
    LTreeNode* selectedItem = LTreeViewGetSelection(this, kMainFolderTree);
    // No selection counts as the root here, so nothing can be removed from the tree without
    // picking a folder. For somethingSelected below it counts as nothing selected, while a
    // selected root does count.
    const bool rootSelected = selectedItem == nullptr || (!recordNodes_.empty() && selectedItem == recordNodes_[0]);
    const int selectedRows = LListViewGetSelectedCount(this, kMainFileList);
    const int rows = LListViewGetCount(this, kMainFileList);
    const bool somethingSelected = selectedRows > 0 || selectedItem != nullptr;

    EnableCommand(3112, loaded);
    EnableCommand(3113, loaded);
    LViewSetEnabled(LFindControlView(view, kMainLargeExtract), loaded);
    // Its picture shows in colour once the list has rows.
    LViewSetNeedsDisplay(LFindControlView(view, kMainLargeExtract));
    EnableCommand(3013, editable && activePane == kMainFolderTree);
    EnableCommand(3093, editable);
    EnableCommand(3089, loaded && somethingSelected);
    // The clipboard is looked at during this call, so files copied later enable Paste at the next
    // update.
    EnableCommand(3087, editable && LClipboardHasFiles());
    for (std::int32_t id : {3006, 3007, 3036, 3037}) EnableCommand(id, editable);
    // The menu item asks only whether the archive takes a password; the tool
    // bar's button also needs contents to protect.
    EnableMenuItem(3021, archive->SupportsPassword());
    if (toolBar != nullptr) toolBar->EnableButton(3021, archive->SupportsPassword() && loaded);
    // Either sign is enough: the archive reports a password, or one is held in memory for it.
    // Command 3021 stays the same in both cases; just its texts change.
    const bool decrypt = archive->HasPassword() || !archive->password.IsEmpty();
    SetMenuItemTitle(3021, decrypt ? "Decrypt..." : "Encrypt...");
    if (toolBar != nullptr) toolBar->SetButtonText(3021, decrypt ? "Decrypt" : "Encrypt");
    for (std::int32_t id : {3133, 3135, 3019, 3020, 3032}) EnableCommand(id, loaded);
    EnableCommand(3010, loaded && editable);
    EnableCommand(3033, loaded && somethingSelected);
    // Off once all rows are selected (5 of 5), and off for an empty list, where 0 < 0 fails.
    EnableCommand(3009, loaded && selectedRows < rows);
    for (std::int32_t id = 3015; id <= 3018; ++id) EnableCommand(id, editable);
    EnableCommand(3011, selectedRows > 0);
    EnableCommand(3008, editable && archive->CanAddEmptyFolder());
    EnableCommand(3022, archive->IsZipFormat() && loaded);
    // The active pane decides what would be removed. With the list active at least one row must be
    // selected; with the tree active the selection must be a folder below the root, since the root
    // stands for the archive itself.
    const bool removable = editable && ((activePane == kMainFileList && selectedRows > 0) ||
                                        (activePane == kMainFolderTree && !rootSelected));
    for (std::int32_t id : {3012, 3041}) EnableCommand(id, removable);
    EnableMenuItemRange(3023, 3027, editable);
    EnableCommand(3043, loaded);
    EnableCommand(3031, loaded);
    EnableCommand(3039, loaded);
    EnableCommand(3072, selectedRows == 1);
    EnableCommand(3134, archive->IsZipFormat() && loaded);
    // The cloud services are not set up: their commands answer so when used.
    for (std::int32_t id : {3147, 3148, 3150, 3166}) EnableCommand(id, loaded);

    // The convert item and the new-archive types.
    const bool zipPath = strcasecmp(currentArchiveExtension.c_str(), ".zip") == 0 ||
                         strcasecmp(currentArchiveExtension.c_str(), ".tempzip") == 0;
    // The multi-volume test comes first, because a split zip that is not editable would otherwise
    // get the title of the second case. The title is set on each update, so it returns to normal
    // when another archive is opened.
    if (zipPath && archive->multiVolume) {
        SetMenuItemTitle(3028, "Merge...");
    } else if (zipPath && !editable) {
        SetMenuItemTitle(3028, "Convert to standard Zip Archive...");
    } else {
        SetMenuItemTitle(3028, "Convert to Zip Archive (editable)...");
    }
    const struct {
        std::int32_t id;
        const char* extension;
    } types[] = {{3028, ".zip"}, {3105, ".7z"}, {3106, ".tgz"}, {3107, ".wim"}, {3108, ".tar"}, {3129, ".arj"}};
    for (const auto& type : types) {
        // Converting an archive to the type it already has is switched off: for a .7z archive 3105
        // is disabled and the other types stay enabled. A multi-volume .zip is the exception, as
        // 3028 then merges its volumes into one.
        const bool own = strcasecmp(type.extension, currentArchiveExtension.c_str()) == 0 &&
                         !(type.id == 3028 && archive->multiVolume);
        EnableMenuItem(type.id, archiveValid && !own);
    }
}

// Returns the record whose contents the list shows, or null when shownRecord is negative or past
// the end. The sign is tested before the cast, which would turn -1 into a huge index. The pointer
// leads into folderInfo and must not be kept once that vector changes.
const QXFolderInfo* MainDialog::ShownFolder() const {
    if (shownRecord < 0 || static_cast<std::size_t>(shownRecord) >= folderInfo.size()) return nullptr;
    return &folderInfo[static_cast<std::size_t>(shownRecord)];
}

// Finds the entry through the data stored with the row, not through the row number, because
// sorting the list moves rows away from the order of the entries.
const QXFolderEntry* MainDialog::EntryOfRow(int row) {
    const QXFolderInfo* shown = ShownFolder();
    if (shown == nullptr || row < 0) return nullptr;
    // FillFileList gives each row its entry's position + 1.
    const std::uint64_t data = LListViewGetRowData(this, kMainFileList, row);
    // Zero means that a row carries no entry, which is why positions are stored plus one: 3 stands
    // for entries[2]. The upper bound catches a value that no longer fits the shown folder.
    if (data == 0 || data > shown->entries.size()) return nullptr;
    return &shown->entries[static_cast<std::size_t>(data - 1)];
}

// Counts the selected files and folders, stores both in statusDetails and then formats the line.
// The counts must be set before Format, which builds the text that goes into the status part.
void MainDialog::RefreshStatusDetails(bool selectionOnly) {
    if (!listReady) return;
    // Until an archive's figures are set the line keeps the empty zip's texts.
    if (statusDetails.type.IsEmpty()) {
        SetPartText(statusDetails.GetText(), 1);
        return;
    }
    std::uint64_t files = 0, folders = 0;
    LListViewSelectedRowsIterator rows;
    rows.Begin(this, kMainFileList);
    // The iterator already stands on the first selected row after Begin, so Next is called at the
    // end of each pass; a negative result ends the loop.
    for (bool more = rows.HasItems(); more; more = rows.Next() >= 0) {
        const int row = rows.GetRow();
        if (row < 0) break;
        const QXFolderEntry* entry = EntryOfRow(row);
        // A row without an entry is counted as a file, so the sum of the two counts still equals
        // the number of rows visited.
        if (entry != nullptr && entry->isFolder) {
            ++folders;
        } else {
            ++files;
        }
    }
    rows.End();
    statusDetails.selectedFiles = files;
    statusDetails.selectedFolders = folders;
    statusDetails.Format(selectionOnly);
    SetPartText(statusDetails.GetText(), 1);
}

// Places everything from the outside in: the archive-folder row at the top, the extract area
// measured up from the bottom, then the tree and list in the space left between. All distances
// derive from the dialog units, so the layout scales with the font. It runs on each resize and
// must not depend on earlier frames.
void MainDialog::LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    (void)x;
    if (!listReady) return;
    const float h = dialogUnitX, v = dialogUnitY;
    // Integer division drops the remainder: with v = 15 the steps are a = 15, b = 7 and q = 3. The
    // worked numbers below assume b = c = 8, q = 4 and rh = 20.
    const std::int32_t a = LRoundToPixels(v), b = a / 2, q = a / 4, c = LRoundToPixels(h);
    const std::int32_t rh = LRoundToPixels(1.23f * v);
    const std::int32_t T = y;  // the tool bar's height: the base lays the rest out below it
    // A window larger than its screen lays its controls out within the
    // screen's width, and its height within the screen's less 42 pixels.
    std::int32_t screenWidth = 0, screenHeight = 0;
    LGetScreenSizeForView(view, &screenWidth, &screenHeight);
    const std::int32_t W = screenWidth > 0 ? std::min(width, screenWidth) : width;
    // The base has taken the status strip and the info bar off the height.
    std::int32_t H = y + height;
    if (screenHeight > 42) {
        // What lies below H (the info bar) and the status strip count
        // against the screen too.
        std::int32_t content = 0, unused = 0;
        LWindowGetSize(this, &unused, &content);
        // With a screen height of 800, a strip of 22, a content height of 900 and H = 870, the
        // limit is 800 - 42 - 22 - 30 = 706, and H becomes 706. T is the lower bound, so the
        // bottom cannot rise above the tool bar's edge.
        H = std::max(T, std::min(H, screenHeight - 42 - LWindowGetStripHeight(view) - (content - H)));
    }

    // The start view takes the whole space between the tool bar and the
    // status strip, behind the other controls.
    PlaceControl(kMainStartView, 0, T, W, std::max(0, H - T));
    // The start view covers the same area as the other controls and would hide them if it were in
    // front.
    LControlSendToBack(this, kMainStartView);

    // The archive-folder row: the folder, then its open and change buttons
    // (no back and forward buttons, no label before the field).
    const std::int32_t y0 = T + b;
    const std::int32_t L = c - 1;
    // For W = 1000 this gives 1000 - 48 + 6 - 96 = 862. The folder field takes half of it, 431
    // pixels from x = 7, and the open button follows at 445.
    const std::int32_t P = W - 6 * c + 6 - 12 * b;
    const std::int32_t wOAF = MeasureLabelText(kOpenArchiveFolderText);
    const std::int32_t wCAF = MeasureLabelText(kChangeArchiveFolderText);
    PlaceControl(kMainArchiveFolderField, L, y0 + 1, std::max(10, P / 2), rh);
    // Each button is as wide as its picture and whole title need, where the
    // label-text rule would cut the title's end.
    const std::int32_t w52 = std::max(wOAF + 3 * b + 2 * c, LButtonGetFittingWidth(this, 3052));
    const std::int32_t w51 = std::max(wCAF + 3 * b + 2 * c, LButtonGetFittingWidth(this, 3051));
    const std::int32_t x52 = L + P / 2 + c - 1;
    PlaceControl(3052, x52, y0, w52, rh);
    // The change button stands to the right of the open button, but the outer limit takes
    // precedence and keeps it 2 * c short of the right edge. With w52 = 150 and w51 = 160 at W =
    // 1000 it lands at 603, well under the limit of 824.
    const std::int32_t x51 = std::min(std::max(x52 + w52 + c, L + P / 2 + w51 - 2), W - w51 - 2 * c);
    PlaceControl(3051, x51, y0, w51, rh);

    // The extract area along the bottom.
    const std::int32_t R =
        std::max({MeasureLabelText("Overwrite All Files"), MeasureLabelText("Don't Overwrite Any Files"),
                  MeasureLabelText("Prompt Before Overwriting")}) +
        LRoundToPixels(2.63f * h) + LRoundToPixels(2 * h);
    const std::int32_t wCOF = LButtonGetIdealWidth(this, "Change Output Folder...");
    const std::int32_t wET = MeasureControlText(kMainExtractToLabel);
    // The field gets what the label and two columns of width R leave over, one for the radio
    // buttons and one for the large button. With W = 1000, wET = 60, R = 170 and wCOF = 150 that
    // is 552. At W = 700 the remainder is 252, and the minimum of 308 applies, the room for the
    // two buttons beneath.
    const std::int32_t FW = std::max(W - 6 * c - wET - 2 * R, c + 2 * wCOF);
    const std::int32_t X = wET + 2 * c + 1;
    // Counted up from the bottom: for H = 700 the field's row is at 632 and the buttons' row at
    // 656, ending at 680.
    const std::int32_t Y1 = H - 11 * b + rh;
    const std::int32_t Y2 = Y1 + 3 * b;
    PlaceControl(kMainExtractToLabel, c, Y1 + q, wET, 3 * b);
    PlaceControl(kMainExtractToField, X, Y1 + 1, FW, rh);
    PlaceControl(3111, X, Y2, wCOF + c, 3 * b);
    PlaceControl(3114, X + wCOF + c / 2 + c, Y2, wCOF + 1, 3 * b);
    const std::int32_t XR = X + FW + c;
    const std::int32_t RX = W - c - R;
    // The radio buttons show just when their column fits in front of the large button. In the
    // example for W = 1000, 637 + 170 = 807 is below RX = 822 and they appear; at W = 700, 393 +
    // 170 = 563 exceeds 522 and they are hidden.
    const bool radios = XR + R < RX;
    for (std::int32_t id : {3115, 3116, 3117}) ShowControl(id, radios);
    if (radios) {
        PlaceControl(3115, XR, Y1 - q, R, rh);
        PlaceControl(3116, XR, Y1 + rh - q - q, R, rh);
        PlaceControl(3117, XR, Y1 + 2 * rh - b - q, R, rh);
    }
    // E is the left limit for the large button at full width. With the figures above and FW at its
    // minimum, E is 484. W = 700 gives RX = 522, the full button. W = 650 gives 472, still right
    // of the field's end at 385, so it starts c further right and is c narrower. W = 540 gives
    // 362, so it starts just after the field, at 389, and is cut to 147 pixels.
    const std::int32_t E = wCOF / 2 + c + std::max(X + wCOF + c - 1, X + FW + 2 * c);
    if (RX > E) {
        PlaceControl(kMainLargeExtract, RX, Y1, R, 6 * b);
    } else if (RX > X + FW) {
        PlaceControl(kMainLargeExtract, RX + c, Y1, R - c, 6 * b);
    } else {
        const std::int32_t left = X + FW + c / 2;
        PlaceControl(kMainLargeExtract, left, Y1, std::min(R, W - left) - c / 2, 6 * b);
    }
    std::int32_t statusWidth = 0, statusHeight = 0;
    GetWindowSize(&statusWidth, &statusHeight);
    statusDetails.ChooseLevel(this, X + wCOF, R, statusWidth, c - 1);
    // The level chosen for the available room can alter the wording of the details, and the status
    // part is rewritten just when it did.
    if (statusDetails.changed) SetPartText(statusDetails.GetText(), 1);

    // The tree and the list between the two.
    std::int32_t header[4] = {};
    LListViewGetHeaderItemRect(this, kMainFileList, header);
    // The list's header height is given to the button above the tree, and the tree starts that far
    // down, so its top lines up with the first row of the list.
    const std::int32_t hh = std::max(0, header[3] - header[1]);
    const std::int32_t Yt = T + 2 * b + rh;
    // For T = 100 and H = 700 the panes start at 136 and are 484 high, ending at 620, 12 pixels
    // above the extract area. A very low window keeps a minimum of four row heights.
    const std::int32_t LH = std::max(4 * rh, H - T - 15 * b + q);
    // d is the divider's position as PlaceDivider settles it. The tree spans 5 to d and the list d
    // + 5 to W - 5: with d = 240 and W = 1000 that is 235 and 750 pixels.
    const std::int32_t d = PlaceDivider(W, LRoundToPixels(30 * h));
    PlaceControl(kMainTreeHeader, 5, Yt, d - 5, hh + 1);
    PlaceControl(kMainFolderTree, 5, Yt + hh, d - 5, LH - hh);
    hasTreeScroller_ = HasHorizontalScroller(kMainFolderTree);
    treePaneWidth_ = d - 5;
    treePaneHeight_ = LH - hh;
    PlaceWatermark(d, Yt, LH);
    PlaceControl(kMainFileList, d + 5, Yt, W - d - 10, LH);
    // This follows the placing of the list, so the columns are adjusted to its new width and not
    // the previous one.
    LListViewAdjustColumns(this, kMainFileList, kFileListColumns);
    // An empty list (the window's first, new archive) has nothing to scroll
    // to: its header shows where the names will be.
    if (LListViewGetCount(this, kMainFileList) == 0) LListViewScrollToColumn(this, kMainFileList, kColumnName);
    divider.SetSpan(Yt, LH);
}

// Reads the item's present label before anything is changed and keeps it in renameLabel.
// RenameTreeItem puts that text back when it refuses a name, so any other caller has to set
// renameLabel first.
bool MainDialog::OnTreeLabelEdited(LTreeNode* item, const char* newText) {
    char label[kLShortStringSize] = {};
    LTreeViewGetItemText(this, kMainFolderTree, item, label);
    renameLabel.Set(label);
    return RenameTreeItem(item, newText);
}

// Handles two kinds of rename: the root item stands for the archive file and is renamed on disk,
// any other item is a folder inside the archive and goes to RenameArchiveFolder. False means the
// new name was not taken.
bool MainDialog::RenameTreeItem(LTreeNode* item, const char* newName) {
    if (!archive || item == nullptr) return false;
    if (!LIsValidFolderName(newName)) {
        LMessageBoxParams box;
        box.Init(view,
                 "The folder name you entered is not valid.  Folder names must not be blank or contain the following "
                 "characters: \\ / : * ? < > or |\r\n\r\nPlease try again with another name.",
                 "Invalid Name");
        LMessageBox(box);
        LTreeViewSetItemText(this, kMainFolderTree, item, renameLabel.c_str());
        return false;
    }
    if (strcasecmp(newName, "New Folder") == 0) return true;
    const bool root = !recordNodes_.empty() && item == recordNodes_[0];
    if (!root) {
        // A sibling of the new name refuses it; else the archive renames the
        // folder with everything below it.
        LTreeNode* parent = LTreeViewGetParent(this, kMainFolderTree, item);
        for (LTreeNode* sibling = LTreeViewGetFirstChild(this, kMainFolderTree, parent); sibling != nullptr;
             sibling = LTreeViewGetNextSibling(this, kMainFolderTree, sibling)) {
            // The item must not be compared with itself; otherwise a change of case alone, "docs"
            // to "Docs", would be refused as a duplicate.
            if (sibling == item) continue;
            char text[kLShortStringSize] = {};
            LTreeViewGetItemText(this, kMainFolderTree, sibling, text);
            // Letter case is ignored, so "Photos" is refused next to an existing "photos".
            if (strcasecmp(text, newName) == 0) {
                LMessageBoxParams box;
                box.Init(view, "The name you entered already exists in this folder. Please try again with another name.",
                         "Name Exists");
                LMessageBox(box);
                LTreeViewSetItemText(this, kMainFolderTree, item, renameLabel.c_str());
                return false;
            }
        }
        return RenameArchiveFolder(item, newName);
    }
    if (!editable) return false;
    LShortString fileName;
    // fileName, not the typed text, is used from here on for the path, the members and the label.
    if (!LArchiveRootRenameName(newName, fileName)) return false;
    LShortString folder, target;
    PathGetFolder(folder, currentArchivePath.c_str());
    if (!PathJoin(target, folder.c_str(), fileName.c_str())) {
        LMessageBoxParams box;
        box.Init(view, "The folder cannot be renamed because the path will be too long.\r\nType a shorter name for the folder.",
                 "Path Too Long");
        LMessageBox(box);
        return false;
    }
    // Checked before the move, so that an archive already lying in the folder is not the target of
    // the rename.
    if (LFileExists(target.c_str())) {
        LMessageBoxParams box;
        box.Init(view,
                 "The name you entered matches the name of an archive already in the current location. Please choose a "
                 "different name.",
                 "Archive Already Exists");
        LMessageBox(box);
        return false;
    }
    // The members below change after the move has succeeded. If it fails they still name the old
    // file, which is where the archive remains.
    if (!archive->MoveArchiveFile(currentArchivePath.c_str(), target.c_str(), true)) return false;
    currentArchivePath = target;
    currentArchiveFileName = fileName;
    // The extension comes from the archive's format and not from the typed name; UpdateControls
    // compares it to choose the convert commands.
    currentArchiveExtension.Set(archive->FormatExtension());
    LTreeViewSetItemText(this, kMainFolderTree, item, fileName.c_str());
    // UpdateTitle takes the name from archive->path, not from currentArchivePath, so it has to run
    // after MoveArchiveFile.
    UpdateTitle();
    return true;
}
