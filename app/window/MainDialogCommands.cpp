// The main window's command handler: every id of 3000-3175 goes through the
// table below to its handler (or on to the base handler), and everything else
// goes to LMainWindow, whose web pages (LOpenWebPageForCommand) are those of
// the Help menu's ids.
//
// Commands of other areas of the window reach the member function the table
// names (MainDialogChange.cpp, MainDialogConvert.cpp, MainDialogCloud.cpp);
// the guards they share run here first.
#include "app/window/MainDialogCommands.h"

#include <sys/stat.h>

#include <cstring>

#include "app/headless/LSaveLocation.h"
#include "app/LWebPages.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LScreenFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "ui/drawn/LTabbedToolBar.h"
#include "ui/framework/LHelpTopic.h"

namespace {

using W = MainDialog;

// ---- Handlers ------------------------------------------------------------------

void NewArchive(W& w, std::int32_t, std::int32_t) { w.NewArchive(); }

// The argument of ChooseArchiveAndOpen says whether a new window is wanted. Only this command
// moves the active pane to the start view beforehand.
void OpenArchive(W& w, std::int32_t, std::int32_t) {
    w.activePane = kMainStartView;
    w.ChooseArchiveAndOpen(false);
}

void OpenArchiveInNewWindow(W& w, std::int32_t, std::int32_t) { w.ChooseArchiveAndOpen(true); }

// Chooses among three outcomes: extract at once, offer the menu, or explain that an archive is
// needed.
void ExtractButton(W& w, std::int32_t, std::int32_t) {
    // With a single row in the list there is nothing to choose, so the menu is skipped, provided
    // the list is the active pane.
    if (LListViewGetCount(&w, kMainFileList) == 1 && w.activePane == kMainFileList) {
        // Extract(false, ...) works on the selection, so the lone row is selected first if it is
        // not already.
        if (LListViewGetSelectedCount(&w, kMainFileList) == 0) LListViewSetRowSelected(&w, kMainFileList, 0, true);
        w.Extract(false, false);
    } else if (w.IsArchiveLoaded()) {
        w.ShowExtractMenu();
    } else {
        // Command 3005 comes here too, but the hint is always asked for under 3031, the id
        // ShowToolHint knows.
        w.ShowToolHint(3031);
    }
}

// Without an archive nothing happens at all; with one that cannot be changed, CheckEditable shows
// its notice and stops the command.
void AddFolder(W& w, std::int32_t, std::int32_t) {
    if (w.archive && w.CheckEditable()) w.AddFolder();
}

// Guarded in the same way as AddFolder; ids 3007, 3036, 3073 and 3082 all arrive here.
void AddFiles(W& w, std::int32_t, std::int32_t) {
    if (w.archive && w.CheckEditable()) w.AddFiles();
}

void NewFolder(W& w, std::int32_t, std::int32_t) { w.NewFolder(); }
void SelectAll(W& w, std::int32_t, std::int32_t) { w.SelectAll(); }
void ExtractToWorkFolder(W& w, std::int32_t, std::int32_t) { w.ExtractToWorkFolder(); }

void DeselectAll(W& w, std::int32_t, std::int32_t) {
    // Row -1 means no row, which clears the selection.
    LListViewSelectRow(&w, kMainFileList, -1);
    w.activePane = kMainFileList;
}

// Acts on the active pane when there is something to remove; failing that, it tells the user why.
void Remove(W& w, std::int32_t, std::int32_t) {
    LTreeNode* selected = LTreeViewGetSelection(&w, kMainFolderTree);
    LTreeNode* root = LTreeViewGetRoot(&w, kMainFolderTree);
    // The root stands for the whole archive, so having it selected does not count as something to
    // remove.
    const bool something = LListViewGetSelectedCount(&w, kMainFileList) > 0 || (selected != nullptr && selected != root);
    if (w.archive && w.archive->IsEditable() && w.IsArchiveLoaded() && something) {
        // Neither branch runs when another pane is active, for example the extract-to field; the
        // command then ends quietly.
        if (w.activePane == kMainFileList) {
            w.RemoveItems();
        } else if (w.activePane == kMainFolderTree) {
            w.RemoveFolder();
        }
        return;
    }
    if (w.archive && !w.archive->IsEditable()) {
        // Called for the notice it shows; its answer is already known to be false.
        w.CheckEditable();
    } else {
        // All the Remove ids (3012, 3041, 3076 and 3085) share the hint of 3041.
        w.ShowToolHint(3041);
    }
}

// Keeps the label of the selected folder. The buffer starts empty, so with no selection the old
// text is cleared and does not linger.
void RememberSelectedFolderText(W& w) {
    char text[kLShortStringSize] = {};
    if (LTreeNode* item = LTreeViewGetSelection(&w, kMainFolderTree)) {
        LTreeViewGetItemText(&w, kMainFolderTree, item, text);
    }
    w.selectedFolderText.Set(text);
}

void Rename(W& w, std::int32_t, std::int32_t) {
    if (!w.archive) return;
    // The label must be recorded before editing begins, as it would be the old name afterwards. It
    // is recorded even when the next line starts no edit.
    RememberSelectedFolderText(w);
    if (w.archive->IsEditable() && w.activePane == kMainFolderTree) w.BeginRenameTreeItem();
}

void Settings(W& w, std::int32_t id, std::int32_t detail) { w.ShowSettings(id, detail); }
void QuickZip(W& w, std::int32_t id, std::int32_t) { w.QuickZipSpecialFolder(id); }
void Email(W& w, std::int32_t, std::int32_t) { w.EmailArchive(); }
void Burn(W& w, std::int32_t, std::int32_t) { w.BurnArchive(); }

// Needs an archive that supports passwords and a file with bytes in it; each missing condition has
// its own answer.
void Encrypt(W& w, std::int32_t, std::int32_t) {
    const bool exists = LFileExists(w.currentArchivePath.c_str());
    // The folder check is left out only for a new archive whose file is already there.
    if (!(exists && w.archive && w.archive->IsNewArchive())) {
        // Tells the user when the folder is not writable; the command goes on.
        LCheckZipWritePermission(w.view, w.currentArchivePath.c_str());
    }
    if (!w.archive) return;
    // CheckEncryptable has shown its notice by the time it returns false, so there is nothing to
    // add here.
    if (!w.CheckEncryptable()) return;
    struct stat info = {};
    // The size is looked at only after stat succeeds. A missing file, a failed stat and a file of
    // zero bytes all lead to the message below.
    if (exists && stat(w.currentArchivePath.c_str(), &info) == 0 && info.st_size != 0) {
        w.RunEncryptionCommand();
        return;
    }
    LMessageBoxParams box;
    box.Init(w.view, "Can't encrypt empty archive. Please make sure to add file(s)/folder(s)", "Empty Archive.");
    LMessageBox(box);
}

// Only an open archive that cannot be split is stopped. With no archive the command still goes to
// RunSplitCommand, unlike in OpenThenSplit.
void Split(W& w, std::int32_t, std::int32_t) {
    if (w.archive && !w.CheckSplittable()) return;
    w.RunSplitCommand();
}

void CompressionLevel(W& w, std::int32_t id, std::int32_t) { w.SetCompressionLevel(id); }
// The target format is given as a file suffix with its dot. Menu and button ids share these
// handlers, as 3028 and 3119 do here.
void ConvertToZip(W& w, std::int32_t, std::int32_t) { w.ConvertArchive(".zip"); }
void ConvertTo7z(W& w, std::int32_t, std::int32_t) { w.ConvertArchive(".7z"); }
void ConvertToTgz(W& w, std::int32_t, std::int32_t) { w.ConvertArchive(".tgz"); }
void ConvertToWim(W& w, std::int32_t, std::int32_t) { w.ConvertArchive(".wim"); }
void ConvertToTar(W& w, std::int32_t, std::int32_t) { w.ConvertArchive(".tar"); }
void ConvertToArj(W& w, std::int32_t, std::int32_t) { w.ConvertArchive(".arj"); }

// The first argument of Extract chooses everything (true) or the selection (false). The second is
// false here and true in the Direct handlers below.
void ExtractAll(W& w, std::int32_t, std::int32_t) {
    if (w.IsArchiveLoaded()) w.Extract(true, false);
}

void ExtractSelected(W& w, std::int32_t, std::int32_t) {
    if (w.IsArchiveLoaded()) w.Extract(false, false);
}

void HelpIndex(W& w, std::int32_t, std::int32_t) { w.OpenHelpTopic("index"); }

// The text is stored before the fallback to the root, so losing the selection leaves it empty at
// this point.
void TreeSelectionChanged(W& w, std::int32_t, std::int32_t) {
    RememberSelectedFolderText(w);
    if (LTreeViewGetSelection(&w, kMainFolderTree) == nullptr) {
        if (LTreeNode* root = LTreeViewGetRoot(&w, kMainFolderTree)) LTreeViewSelectItem(&w, kMainFolderTree, root);
    }
}

// Focus changes keep activePane current; Remove, Rename, Paste and Cut depend on it to know what
// they act on.
void ListFocused(W& w, std::int32_t, std::int32_t) { w.activePane = kMainFileList; }
void GoBack(W& w, std::int32_t id, std::int32_t) { w.GoBack(id); }
void GoForward(W& w, std::int32_t id, std::int32_t) { w.GoForward(id); }
void ChangeLocation(W& w, std::int32_t, std::int32_t) { w.ChangeArchiveLocation(); }

void RevealArchive(W& w, std::int32_t, std::int32_t) {
    // The path is the only condition: the archive need not be loaded to be shown in Finder.
    if (!w.currentArchivePath.IsEmpty()) LRevealInFinder(w.currentArchivePath.c_str());
}

void TreeSelection(W& w, std::int32_t, std::int32_t) { w.OnTreeSelectionChanged(); }
void OpenItem(W& w, std::int32_t, std::int32_t) { w.OpenItem(); }
void TreeFocused(W& w, std::int32_t, std::int32_t) { w.activePane = kMainFolderTree; }
void ListActivated(W& w, std::int32_t, std::int32_t) { w.OnListSelectionChanged(); }

void ListRightClick(W& w, std::int32_t, std::int32_t) {
    // Set before the menu opens, so that a command chosen from it which goes by activePane acts on
    // the list even if the tree was active until now.
    w.activePane = kMainFileList;
    w.UpdateControls();
    w.ShowListContextMenu();
}

void LocationMenu(W& w, std::int32_t, std::int32_t) { w.ShowLocationMenu(); }
void Properties(W& w, std::int32_t, std::int32_t) { w.ShowItemProperties(); }
void Ignored(W&, std::int32_t, std::int32_t) {}

void TreeRightClick(W& w, std::int32_t, std::int32_t) {
    // The counterpart for the tree: commands such as Rename and Remove must find the tree active
    // when the menu sends them.
    w.activePane = kMainFolderTree;
    w.UpdateControls();
    w.ShowTreeContextMenu();
}

// In the extract-to field this is an ordinary text paste. Elsewhere it pastes files, and the id is
// passed on because 3086, 3087 and 3088 share this handler.
void Paste(W& w, std::int32_t id, std::int32_t detail) {
    if (w.activePane == kMainExtractToField) {
        LControlPaste(&w, kMainExtractToField);
    } else {
        w.PasteFiles(id, detail);
    }
}

void Copy(W& w, std::int32_t, std::int32_t) { w.CopySelection(); }
void SelfExtractingForWindows(W& w, std::int32_t, std::int32_t) { w.MakeSelfExtracting(false); }
void SelfExtractingForApple(W& w, std::int32_t, std::int32_t) { w.MakeSelfExtracting(true); }

// Edits the label of the root node, which stands for the archive itself.
void RenameArchive(W& w, std::int32_t, std::int32_t) {
    if (!w.archive || !w.archive->IsEditable()) return;
    if (LTreeNode* root = LTreeViewGetRoot(&w, kMainFolderTree)) LTreeViewSelectItem(&w, kMainFolderTree, root);
    LWindowMakeFirstResponder(&w, LWindowGetControlView(&w, kMainFolderTree));
    // Set directly as well as moving the focus, so that the right pane is recorded without waiting
    // for the focus command 3060.
    w.activePane = kMainFolderTree;
    // Goes straight to the edit and not through Rename, so selectedFolderText is not updated here.
    w.BeginRenameTreeItem();
}

void Sibling(W& w, std::int32_t id, std::int32_t) { w.RunSiblingProgram(id); }
void HideInfoBar(W& w, std::int32_t, std::int32_t) { w.infoBar.Hide(); }
void ConvertMenu(W& w, std::int32_t, std::int32_t) { w.ShowConvertMenu(); }
void StoreExtractFolder(W& w, std::int32_t, std::int32_t) { w.StoreExtractFolder(true); }
void BrowseExtractLocation(W& w, std::int32_t, std::int32_t) { w.BrowseExtractLocation(); }
void ExtractSelectedDirect(W& w, std::int32_t, std::int32_t) { w.Extract(false, true); }
void ExtractAllDirect(W& w, std::int32_t, std::int32_t) { w.Extract(true, true); }
void OpenExtractFolder(W& w, std::int32_t, std::int32_t) { w.OpenExtractFolder(nullptr); }

// Extracting and converting read the choice from separate sections, so both are written together
// to stay alike. The stored values are "3" for all, "0" for none and "2" for prompt.
void WriteOverwrite(const char* value) {
    SettingsWriteStringCurrentUser("Extract", "Overwrite", value);
    SettingsWriteStringCurrentUser("Convert", "Overwrite", value);
}
void OverwriteAll(W&, std::int32_t, std::int32_t) { WriteOverwrite("3"); }
void OverwriteNone(W&, std::int32_t, std::int32_t) { WriteOverwrite("0"); }
void OverwritePrompt(W&, std::int32_t, std::int32_t) { WriteOverwrite("2"); }

void CompressWithSibling(W& w, std::int32_t id, std::int32_t) { w.CompressSelectedWith(id); }

// Cutting applies to text only; with any other pane active the command does nothing, as files are
// not cut from an archive.
void Cut(W& w, std::int32_t, std::int32_t) {
    if (w.activePane == kMainExtractToField) LControlCut(&w, kMainExtractToField);
}

void Repair(W& w, std::int32_t, std::int32_t) { w.RunRepairTool(); }

void OverwriteListChanged(W& w, std::int32_t, std::int32_t) {
    // The list 3118 must keep the order all, none, prompt, matching 3136 to 3138. Index 1 sends
    // 3137, which stores "0".
    const std::int32_t index = w.GetComboBoxSelection(3118);
    // A negative index, as when nothing is chosen, and one past the third item are ignored.
    if (index >= 0 && index <= 2) w.SendCommand(3136 + index);
}

// Decides between selection and everything for the large Extract button.
bool AnyRowSelected(W& w) { return LListViewGetSelectedCount(&w, kMainFileList) > 0; }

void LargeExtractClick(W& w, std::int32_t, std::int32_t) {
    // The release (3153) runs the extraction itself; its click must not run
    // it a second time.
    if (w.activePane == 3153) return;
    // No row selected means the whole archive; with three rows selected only those are extracted.
    w.Extract(!AnyRowSelected(w), true);
}

void Cloud(W& w, std::int32_t id, std::int32_t) { w.UploadToCloud(id); }

void OpenThenConvert(W& w, std::int32_t, std::int32_t) {
    w.ChooseArchiveAndOpen(false);
    // The Tools tab (tab 2; tab 0 is the hidden File tab) holds the Convert
    // button.
    if (w.toolBar != nullptr) {
        // The tab is switched first because a bubble can point only at a button of the active tab.
        w.toolBar->SelectTab(2);
        w.toolBar->ShowBubbleTip(3124, "Click here to convert archive to another", "Convert Archive");
    }
}

void OpenThenEncrypt(W& w, std::int32_t, std::int32_t) {
    w.ChooseArchiveAndOpen(false);
    w.RunEncryptionCommand();
}

void LargeExtractReleased(W& w, std::int32_t, std::int32_t) {
    // Cleared before the extraction starts, so a repaint while it runs no longer shows the pressed
    // colours.
    w.extractButtonPressed = false;
    w.Extract(!AnyRowSelected(w), true);
    // Tells LargeExtractClick that this press has been dealt with. It comes after Extract, which
    // therefore still sees the pane that was really active.
    w.activePane = 3153;
}

// Only raises the flag that DrawButton reads; the extraction waits for the release.
void LargeExtractPressed(W& w, std::int32_t, std::int32_t) { w.extractButtonPressed = true; }

// Unlike AddFiles, this stays silent when the archive cannot be changed.
void AddFilesFromStart(W& w, std::int32_t, std::int32_t) {
    if (!w.archive || !w.archive->IsEditable()) return;
    w.AddFiles();
    // Goes through the table like any command, so the created notice appears once AddFiles has
    // returned.
    w.OnCommand(3157, 0);
}

void CreatedNotice(W& w, std::int32_t, std::int32_t) { w.ShowCreatedNotice(); }

// Opens first and checks afterwards, since the archive is not known until the chooser is done.
void OpenThenSplit(W& w, std::int32_t, std::int32_t) {
    w.ChooseArchiveAndOpen(false);
    if (!w.archive) {
        // With no archive this is bound to fail; it is called for its notice.
        w.CheckSplittable();
        return;
    }
    if (w.CheckSplittable()) w.RunSplitCommand();
}

void ForumPage(W&, std::int32_t, std::int32_t) { LOpenWebPageForCommand(kLCommandForumPage); }
void FaqPage(W&, std::int32_t, std::int32_t) { LOpenFaqPage(); }
void SupportPage(W&, std::int32_t, std::int32_t) { LOpenWebPageForCommand(kLCommandSupportPage); }

void SelfExtractingMenu(W& w, std::int32_t, std::int32_t) {
    // The menu belongs to this function, which must destroy it after the pop-up. A chosen item
    // carries its id, 3091 or 3092, whose table entries do the work.
    LNativeMenu* menu = LNativeMenuCreate();
    LNativeMenuAddItem(menu, 3091, "For Windows...", nullptr);
    LNativeMenuAddItem(menu, 3092, "For Apple...", nullptr);
    w.PopUpMenuAtMouse(menu, false);
    LNativeMenuDestroy(menu);
}

void QuickZipMenu(W& w, std::int32_t, std::int32_t) {
    LNativeMenu* menu = LNativeMenuCreate();
    // The four ids share one handler, QuickZip, which passes the id on so that the folder can be
    // told apart.
    LNativeMenuAddItem(menu, 3015, "&Documents", nullptr);
    LNativeMenuAddItem(menu, 3016, "&Music", nullptr);
    LNativeMenuAddItem(menu, 3017, "&Pictures", nullptr);
    LNativeMenuAddItem(menu, 3018, "&Videos", nullptr);
    w.PopUpMenuAtMouse(menu, false);
    LNativeMenuDestroy(menu);
}

// Checks for a loaded archive before UploadToCloud, so an empty window gets a hint about the
// button and not the message that the service is not set up.
void DropboxButton(W& w, std::int32_t id, std::int32_t) {
    if (w.IsArchiveLoaded()) {
        w.UploadToCloud(id);
    } else {
        w.ShowToolHint(3166);
    }
}

// Opens nothing itself: it starts timer 3176, whose number lies just past the last command in the
// table.
void OpenTabArchiveSoon(W& w, std::int32_t, std::int32_t) { w.SetTimer(3176, 500); }
void ArchiveTabs(W&, std::int32_t, std::int32_t) {}  // the window shows no archive tabs
void HelpEncryption(W& w, std::int32_t, std::int32_t) { w.OpenHelpTopic("encryption"); }
void HelpSplitZip(W& w, std::int32_t, std::int32_t) { w.OpenHelpTopic("splitzip"); }
void HelpManageNew(W& w, std::int32_t, std::int32_t) { w.OpenHelpTopic("managenew"); }

// ---- The table ---------------------------------------------------------------------

struct Entry {
    // Must equal the first command's id plus the entry's position, since the lookup goes by
    // position and never compares ids.
    std::int32_t id;
    MainCommandHandler handler;  // null: passed on
};

// Named so that an entry left to the base handler reads as a decision and not as a gap.
constexpr MainCommandHandler kPassedOn = nullptr;

// In id order, every id of 3000-3175 once.
constexpr Entry kEntries[] = {
    {3000, NewArchive}, {3001, OpenArchive}, {3002, OpenArchiveInNewWindow}, {3003, kPassedOn},
    {3004, kPassedOn}, {3005, ExtractButton}, {3006, AddFolder}, {3007, AddFiles},
    {3008, NewFolder}, {3009, SelectAll}, {3010, ExtractToWorkFolder}, {3011, DeselectAll},
    {3012, Remove}, {3013, Rename}, {3014, Settings}, {3015, QuickZip},
    {3016, QuickZip}, {3017, QuickZip}, {3018, QuickZip}, {3019, Email},
    {3020, Burn}, {3021, Encrypt}, {3022, Split}, {3023, CompressionLevel},
    {3024, CompressionLevel}, {3025, CompressionLevel}, {3026, CompressionLevel}, {3027, CompressionLevel},
    {3028, ConvertToZip}, {3029, kPassedOn}, {3030, kPassedOn}, {3031, ExtractButton},
    {3032, ExtractAll}, {3033, ExtractSelected}, {3034, kPassedOn}, {3035, OpenArchive},
    {3036, AddFiles}, {3037, AddFolder}, {3038, kPassedOn}, {3039, Burn},
    {3040, kPassedOn}, {3041, Remove}, {3042, kPassedOn}, {3043, Email},
    {3044, HelpIndex}, {3045, TreeSelectionChanged}, {3046, ListFocused}, {3047, kPassedOn},
    {3048, GoBack}, {3049, GoForward}, {3050, kPassedOn}, {3051, ChangeLocation},
    {3052, RevealArchive}, {3053, kPassedOn}, {3054, kPassedOn}, {3055, kPassedOn},
    {3056, kPassedOn}, {3057, TreeSelection}, {3058, kPassedOn}, {3059, OpenItem},
    {3060, TreeFocused}, {3061, kPassedOn}, {3062, ListActivated}, {3063, ListRightClick},
    {3064, LocationMenu}, {3065, kPassedOn}, {3066, kPassedOn}, {3067, kPassedOn},
    {3068, kPassedOn}, {3069, kPassedOn}, {3070, kPassedOn}, {3071, kPassedOn},
    {3072, OpenItem}, {3073, AddFiles}, {3074, AddFolder}, {3075, kPassedOn},
    {3076, Remove}, {3077, SelectAll}, {3078, DeselectAll}, {3079, Properties},
    {3080, Ignored}, {3081, TreeRightClick}, {3082, AddFiles}, {3083, AddFolder},
    {3084, Rename}, {3085, Remove}, {3086, Paste}, {3087, Paste},
    {3088, Paste}, {3089, Copy}, {3090, Copy}, {3091, SelfExtractingForWindows},
    {3092, SelfExtractingForApple}, {3093, RenameArchive}, {3094, kPassedOn}, {3095, Sibling},
    {3096, kPassedOn}, {3097, kPassedOn}, {3098, HideInfoBar}, {3099, kPassedOn},
    {3100, Sibling}, {3101, Sibling}, {3102, Sibling}, {3103, Sibling},
    {3104, Sibling}, {3105, ConvertTo7z}, {3106, ConvertToTgz}, {3107, ConvertToWim},
    {3108, ConvertToTar}, {3109, kPassedOn}, {3110, StoreExtractFolder}, {3111, BrowseExtractLocation},
    {3112, ExtractSelectedDirect}, {3113, ExtractAllDirect}, {3114, OpenExtractFolder}, {3115, OverwriteAll},
    {3116, OverwriteNone}, {3117, OverwritePrompt}, {3118, kPassedOn}, {3119, ConvertToZip},
    {3120, ConvertTo7z}, {3121, ConvertToTar}, {3122, ConvertToTgz}, {3123, ConvertToWim},
    {3124, ConvertMenu}, {3125, CompressWithSibling}, {3126, CompressWithSibling}, {3127, CompressWithSibling},
    {3128, ConvertToArj}, {3129, ConvertToArj}, {3130, kPassedOn}, {3131, kPassedOn},
    {3132, Cut}, {3133, Repair}, {3134, Split}, {3135, Repair},
    {3136, OverwriteAll}, {3137, OverwriteNone}, {3138, OverwritePrompt}, {3139, OverwriteListChanged},
    {3140, LargeExtractClick}, {3141, kPassedOn}, {3142, kPassedOn}, {3143, kPassedOn},
    {3144, kPassedOn}, {3145, kPassedOn}, {3146, kPassedOn}, {3147, Cloud},
    {3148, Cloud}, {3149, kPassedOn}, {3150, Cloud}, {3151, OpenThenConvert},
    {3152, OpenThenEncrypt}, {3153, LargeExtractReleased}, {3154, LargeExtractPressed}, {3155, kPassedOn},
    {3156, AddFilesFromStart}, {3157, CreatedNotice}, {3158, RevealArchive}, {3159, OpenThenSplit},
    {3160, ForumPage}, {3161, FaqPage}, {3162, SupportPage}, {3163, SelfExtractingMenu},
    {3164, QuickZipMenu}, {3165, kPassedOn}, {3166, DropboxButton}, {3167, kPassedOn},
    {3168, OpenTabArchiveSoon}, {3169, ArchiveTabs}, {3170, ArchiveTabs}, {3171, ArchiveTabs},
    {3172, kPassedOn}, {3173, HelpEncryption}, {3174, HelpSplitZip}, {3175, HelpManageNew},
};

// Run by the compiler. A wrong length fails at once; otherwise each entry must sit at its own
// place, so position 12 must hold 3012. Leaving out an id or swapping two stops the build.
constexpr bool TableIsComplete() {
    if (std::size(kEntries) != kMainCommandCount) return false;
    for (std::size_t index = 0; index < std::size(kEntries); ++index) {
        if (kEntries[index].id != kMainFirstCommand + static_cast<std::int32_t>(index)) return false;
    }
    return true;
}
static_assert(TableIsComplete(), "the command table holds each id of 3000-3175 once, in order");

}  // namespace

// Null has two meanings, an id outside the table and an entry that is passed on; OnCommand treats
// them alike.
MainCommandHandler MainCommandHandlerOf(std::int32_t id) {
    if (id < kMainFirstCommand || id > kMainLastCommand) return nullptr;
    // The range test above is what keeps this index inside the table: 3139 reads position 139.
    return kEntries[id - kMainFirstCommand].handler;
}

// A handler found in the table has the last word, and the base class does not see that command
// unless the handler sends it on.
void MainDialog::OnCommand(std::int32_t id, std::int32_t detail) {
    if (MainCommandHandler handler = MainCommandHandlerOf(id)) {
        handler(*this, id, detail);
        return;
    }
    // OK is dropped here, so the base handler never gets it from this window.
    if (id == kLCommandOK) return;
    // A tab switch: the tool bar has shown the tab, nothing more happens.
    if (id == kMainHomeTab || id == kMainToolsTab) return;
    LMainWindow::OnCommand(id, detail);
}

// ---- Guards and notices ------------------------------------------------------------

bool MainDialog::IsArchiveLoaded() const {
    // The order matters: folderInfo is tested for being empty before its first record is read.
    // That record must have entries, so an archive with nothing at its top level counts as not
    // loaded. The file is looked for last, and one deleted since opening gives false.
    return archive && archiveValid && !folderInfo.empty() && !folderInfo[0].entries.empty() &&
           LFileExists(currentArchivePath.c_str());
}

// Not a plain question: a false answer also puts a notice in the info bar. Use
// archive->IsEditable() where no notice is wanted, as Remove does.
bool MainDialog::CheckEditable() {
    if (archive && archive->IsEditable()) return true;
    // Each button is a label with the command it sends; null with -1 leaves that button out. Here
    // 3175 opens the help topic on managing new archives.
    infoBar.Show(kNotEditableNotice, "Open help", 3175, nullptr, -1, nullptr, -1, -1);
    return false;
}

// Splitting is limited to the zip format. A missing archive gives the same notice, which
// OpenThenSplit relies on.
bool MainDialog::CheckSplittable() {
    if (archive && archive->IsZipFormat()) return true;
    infoBar.Show(kNotSplittableNotice, "Open help", 3174, nullptr, -1, nullptr, -1, -1);
    return false;
}

// Works like the two checks above, with help command 3173.
bool MainDialog::CheckEncryptable() {
    if (archive && archive->SupportsPassword()) return true;
    infoBar.Show(kNotEncryptableNotice, "Open help", 3173, nullptr, -1, nullptr, -1, -1);
    return false;
}

void MainDialog::OpenHelpTopic(const char* topic) { LOpenHelpTopic(view, topic); }

void MainDialog::ShowCreatedNotice() {
    LShortString name, text;
    PathGetFileName(name, currentArchivePath.c_str());
    text.Format("%s created successfully.", name.c_str());
    // The buttons send ordinary commands: 3007 adds files, 3093 edits the root's label and 3014
    // opens the settings.
    infoBar.Show(text.c_str(), "Add Files", 3007, "Rename Archive", 3093, "Choose Archive Location", 3014, -1);
    // Records which archive the notice is about, so it can be told from one opened later.
    createdNoticeArchive = currentArchivePath;
}

// Says what a tool still needs before it can be used. Encrypt, Email, Split and Repair use the
// info bar unless tab 1 is active; the remaining hints are bubbles at the tool's button.
void MainDialog::ShowToolHint(std::int32_t id) {
    // Without a tool bar the tab counts as 0, so the info bar notices below still appear.
    const std::int32_t tab = toolBar != nullptr ? toolBar->GetActiveTab() : 0;
    const char* tool = "";
    switch (id) {
    case 3021:
        if (tab != 1) {
            infoBar.Show("Can't encrypt empty archive. Please make sure to add file(s)/folder(s)", nullptr, -1,
                         nullptr, -1, nullptr, -1, -1);
            return;
        }
        tool = "Encrypt";
        break;
    case 3043:
    case 3134:
        if (tab != 1) {
            // Email and Split differ only in the wording; both offer to add files or to open an
            // archive.
            infoBar.Show(id == 3043 ? "Open an archive or add files to the empty archive to use the Email tool"
                                    : "Open an archive or add files to the empty archive to use the Split tool",
                         "Add Files", 3007, "Open Archive", 3001, nullptr, -1, -1);
            return;
        }
        tool = id == 3043 ? "Email" : "Split";
        break;
    case 3135:
        if (tab != 1) {
            infoBar.Show("Open an existing archive to use the Repair tool", "Open Archive", 3001, nullptr, -1,
                         nullptr, -1, -1);
            return;
        }
        tool = "Repair";
        break;
    case 3031: tool = "Extract"; break;
    case 3039: tool = "Burn"; break;
    case 3041: tool = "Remove"; break;
    case 3072: tool = "Open File"; break;
    case 3150: tool = "Cloud"; break;
    case 3166: tool = "Dropbox"; break;
    default: break;
    }
    // Bubbles need a tool bar to point into. The info bar cases have already returned by now.
    if (toolBar == nullptr) return;
    // The tools of the Home tab get their hint where their buttons are: the
    // bubble points at a button of the active tab only.
    const bool homeTool = id == 3031 || id == 3039 || id == 3041 || id == 3072;
    // Away from tab 1 only the Home tools go on: 3166 with tab 2 active shows nothing, while 3041
    // still gets its bubble.
    if (tab != 1 && !homeTool) return;
    // A new archive or an empty list has nothing to select, so the text then asks for an existing
    // archive to be opened.
    const bool openWithRows = archive && !archive->IsNewArchive() && LListViewGetCount(this, kMainFileList) > 0;
    LShortString text;
    text.Format(openWithRows ? "Select a file in the archive to use the %s tool"
                             : "Open an existing archive to use the %s tool",
                tool);
    toolBar->ShowBubbleTip(static_cast<std::uint32_t>(id), text.c_str());
}

// Adds this window to the call. The menu stays the caller's, which destroys it afterwards, as
// QuickZipMenu does.
void MainDialog::PopUpMenuAtMouse(LNativeMenu* menu, bool rightAligned) {
    LNativeMenuPopUpAtMouse(menu, this, rightAligned);
}
