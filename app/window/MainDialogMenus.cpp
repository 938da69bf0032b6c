// The context menus of the file list and the folder tree, the menu of the
// notification-area icon, and the window's timers.
#include <cstring>
#include <string>

#include "app/LMediaFileTypes.h"
#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "foundation/settings/LSplitTest.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "platform/cocoa/desktop/LMainMenuBar.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LKey.h"

namespace {

// The enabled state is set by command number, so the item must already be in the menu. A key
// without a text gives a null shortcut instead of an empty one.
void AddItem(LNativeMenu* menu, std::int32_t command, const char* title, std::uint32_t key, bool enabled) {
    // The shortcut reads as it does in the menu bar ("Ctrl+T").
    const std::string shortcut = LMainMenuBarKeyText(key);
    LNativeMenuAddItem(menu, command, title, shortcut.empty() ? nullptr : shortcut.c_str());
    LNativeMenuEnableItem(menu, command, enabled);
}

}  // namespace

void MainDialog::ShowListContextMenu() {
    // Also decides what a Copy does: CopySelection copies text while the Extract-To field is the
    // active pane, and files otherwise.
    activePane = kMainFileList;
    const int rows = LListViewGetCount(this, kMainFileList);
    const int selected = LListViewGetSelectedCount(this, kMainFileList);
    const bool canEdit = archive && archive->IsEditable();

    // The converter items need every selected row to be of their kind.
    bool allVideo = selected > 0, allImage = selected > 0, allSound = selected > 0;
    // With nothing selected the three flags start as false and stay so. One selected row of
    // another kind is enough to clear a flag: two videos and a text file leave allVideo false.
    for (int row = 0; row < rows; ++row) {
        if (!LListViewIsRowSelected(this, kMainFileList, row)) continue;
        const QXFolderEntry* entry = EntryOfRow(row);
        // A selected row without an entry is tested with an empty name, not skipped.
        const char* name = entry != nullptr ? entry->name.c_str() : "";
        allVideo = allVideo && LIsVideoFile(name);
        allImage = allImage && LIsImageFile(name);
        allSound = allSound && LIsSoundFile(name);
    }

    LNativeMenu* menu = LNativeMenuCreate();
    AddItem(menu, 3072, "Open", AcceleratorKeyFor(3072), selected == 1);
    LNativeMenu* extract = LNativeMenuAddSubmenu(menu, "Extract");
    // Extracting everything needs only a loaded archive, while the next item also needs a selected
    // row.
    AddItem(extract, 3032, "Extract All", kLKeyCommand | 'E', IsArchiveLoaded());
    AddItem(extract, 3033, "Extract Selected", kLKeyCommand | kLKeyShift | 'E', selected > 0);
    AddItem(menu, 3125, "Compress Video Files with Vidmorrow", AcceleratorKeyFor(3125), allVideo);
    AddItem(menu, 3126, "Compress Image Files with Lumbrant", AcceleratorKeyFor(3126), allImage);
    AddItem(menu, 3127, "Compress Audio Files with Tonevault", AcceleratorKeyFor(3127), allSound);
    AddItem(menu, 3073, "Add Files", kLKeyCommand | 'T', canEdit);
    AddItem(menu, 3074, "Add Folder", kLKeyCommand | 'F', canEdit);
    AddItem(menu, 3076, "Remove", LKeyCodeOfHardwareKey(0x75), selected > 0 && canEdit);
    AddItem(menu, 3090, "Copy", kLKeyCommand | 'C', selected > 0);
    // The clipboard is looked at only if the archive can be edited.
    AddItem(menu, 3088, "Paste", kLKeyCommand | 'V', canEdit && LClipboardHasFiles());
    LNativeMenuAddSeparator(menu);
    // Greyed out in an empty list and when there is nothing left to select, as with 5 of 5 rows.
    AddItem(menu, 3077, "Select All", kLKeyCommand | 'A', rows > 0 && selected < rows);
    LNativeMenuAddSeparator(menu);
    AddItem(menu, 3079, "Properties", AcceleratorKeyFor(3079), selected == 1);
    PopUpMenuAtMouse(menu, false);
    LNativeMenuDestroy(menu);
}

void MainDialog::ShowTreeContextMenu() {
    activePane = kMainFolderTree;
    LTreeNode* selected = LTreeViewGetSelection(this, kMainFolderTree);
    const bool some = selected != nullptr;
    // The root stands for the archive itself, so it can't be removed, though it can be renamed,
    // copied and added to.
    const bool notRoot = some && selected != LTreeViewGetRoot(this, kMainFolderTree);
    const bool canEdit = archive && archive->IsEditable();
    LNativeMenu* menu = LNativeMenuCreate();
    AddItem(menu, 3082, "Add Files", kLKeyCommand | 'T', some && canEdit);
    AddItem(menu, 3083, "Add Folder", kLKeyCommand | 'F', some && canEdit);
    AddItem(menu, 3084, "Rename", LKeyCodeOfHardwareKey(0x78), some && canEdit);
    AddItem(menu, 3085, "Remove", LKeyCodeOfHardwareKey(0x75), notRoot && canEdit);
    AddItem(menu, 3090, "Copy", kLKeyCommand | 'C', some);
    AddItem(menu, 3086, "Paste", kLKeyCommand | 'V', some && canEdit && LClipboardHasFiles());
    // The item is left out, not greyed, for archives without password support. The split test is
    // asked only after that check. One command serves both titles, so its handler has to look at
    // the archive's state again.
    if (archive && archive->SupportsPassword() && LSplitTestVariant("TESSARYAddpwmenuon", "TESSARYAddpwmenuoff")) {
        LNativeMenuAddItem(menu, 3021, archive->HasPassword() ? "Remove Password..." : "Add Password...", nullptr);
    }
    PopUpMenuAtMouse(menu, false);
    LNativeMenuDestroy(menu);
}

void MainDialog::ShowNotificationAreaMenu() {
    // Built anew for each click and destroyed after use, as with the other menus here.
    LNativeMenu* menu = LNativeMenuCreate();
    LNativeMenuAddItem(menu, kLCommandNotificationAreaOpen, "&Open Tessary File Compression", nullptr);
    LNativeMenuSetDefaultItem(menu, kLCommandNotificationAreaOpen);
    LNativeMenuAddSeparator(menu);
    LNativeMenuAddItem(menu, kLCommandCloseToNotificationArea, "Exit (Close to Tray)", nullptr);
    LNativeMenuAddItem(menu, kLCommandTurnOff, "Exit (Turn Off)", nullptr);
    // A hidden window stays hidden until the user asks for it.
    if (LWindowIsVisible(this)) {
        // Brought forward before the menu opens, so that the window doesn't come up over it
        // afterwards.
        LWindowOrderFront(this);
        ActivateApplication(this);
    }
    PopUpMenuAtMouse(menu, false);
    LNativeMenuDestroy(menu);
}

// ---- Timers -------------------------------------------------------------------------

void MainDialog::OnTimer(int id) {
    // The rename code sees every timer first; an id it claims never reaches the switch.
    if (HandleRenameTimer(id)) return;
    switch (id) {
    case kOpenCountTimer:
        WritePendingOpenCounts();
        return;
    case kInstanceRequestsTimer:
        // Stopped before the requests run, so a tick that arrives meanwhile can't start them a
        // second time.
        KillTimer(kInstanceRequestsTimer);
        RunHeldInstanceRequests();
        return;
    case 3054:
        // The start screen needs an archive object. Until there is one, this timer stays alive and
        // asks again every 500 ms.
        if (!archive) {
            SetTimer(3054, 500);  // look again in half a second, not at once
            return;
        }
        KillTimer(3054);
        // The timer is already stopped here, so a window that was started with arguments or is
        // minimized skips this step for good rather than having it put off.
        if (!startedWithArguments && !LWindowIsMinimized(this)) {
            PlaceStartScreen();
            // An empty tree gets a root named after the archive. The root is then asked for again,
            // since it may have been there before or may not have been added.
            if (LTreeViewGetRoot(this, kMainFolderTree) == nullptr) {
                LTreeViewAddItemLastUnsorted(this, kMainFolderTree, currentArchiveFileName.c_str(), 0, 0, nullptr);
            }
            if (LTreeNode* root = LTreeViewGetRoot(this, kMainFolderTree)) LTreeViewSelectItem(this, kMainFolderTree, root);
        }
        return;
    case 3155:
        // Fires once per request. The selection handlers ask for it with a 50 ms delay while the
        // watermark is shown, so the redraw follows the change of selection.
        KillTimer(3155);
        RefreshWatermark();
        return;
    case 3165:
        KillTimer(3165);
        // 3155 is a control here, not the timer of the same number. OnTreeSelectionChanged then
        // brings the list, the status and the controls in line with the selection, and makes the
        // tree the active pane.
        ShowControl(3155, true);
        OnTreeSelectionChanged();
        return;
    case 3167:
    case 3176:
        // The window shows no archive tabs: nothing is marked, nothing to open.
        KillTimer(id);
        return;
    default:
        return;
    }
}
