// Making a new archive, choosing one to open, the Convert pop-up and quick
// zip of the user's special folders.
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/headless/LSaveLocation.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LBundle.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LNumberedPath.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/process/LShellCommandJob.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "ui/drawn/LTabbedToolBar.h"
#include "ui/framework/LFilePanels.h"

namespace {

// A new archive could not be made: the window's last error says why.
void ShowSetUpFailure(void* view, const char* reason) {
    LShortString text;
    text.Format("The archive could not be processed.\r\n%s", reason);
    LMessageBoxParams box;
    box.Init(view, text.c_str(), "Error setting up the archive");
    box.alertStyle = kLAlertStyleCritical;
    LMessageBox(box);
}

// A boolean setting: set when its text is not empty and does not begin
// with '0'.
bool SettingIsOn(const char* section, const char* key) {
    // An unset key reads as the empty default and counts as off. Only the first character is
    // looked at, so "1" and "yes" are on, while "0" and "01" are off.
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, key, "", value);
    return value[0] != 0 && value[0] != '0';
}

// Hands back a string of its own, so a caller can keep it or add to it after the buffer is gone.
// An unset key gives an empty string, for which NewArchive and ChooseArchiveAndOpen put in their
// own default.
std::string SettingText(const char* section, const char* key) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, key, "", value);
    return value;
}

// Shows the bubble while its count is below 8, and counts it.
void CountedBubble(LTabbedToolBar* toolBar, const char* countKey, std::uint32_t button, const char* text,
                   const char* title = nullptr) {
    const int count = SettingsReadInt("Settings", countKey, 0);
    // An unset count reads as 0, so the calls that find 0 to 7 go on and the ninth, which finds 8,
    // stops here without writing.
    if (count >= 8) return;
    if (toolBar != nullptr) toolBar->ShowBubbleTip(button, text, title);
    SettingsWriteStringCurrentUser("Settings", countKey, std::to_string(count + 1).c_str());
}

// The archive types the open panel lists.
const char kArchiveFilter[] =
    "Archive Files\0*.zip;*.zipx;*.7z;*.rar;*.tar;*.tgz;*.gz;*.gzip;*.bz2;*.xz;*.z;*.arj;*.lzh;*.iso;*.img;*.dmg;"
    "*.wim;*.cab;*.cpio;*.deb;*.jar;*.apk;*.qcow2;*.001\0All Files\0*.*\0";

}  // namespace

// Settles a path with the user, then makes an archive object for it current through
// LoadArchiveFile, which does not read a listing as OpenArchive does. Every return before that
// call leaves the current archive object in place.
void MainDialog::NewArchive() {
    LShortString documents;
    GetDocumentsFolder(documents);
    // SettleOpenedArchive writes this setting with the opened archive's folder, unless the user
    // keeps a separate extract folder, so a new archive is offered beside the last one opened.
    std::string folder = SettingText("Settings", "DefaultSavePath");
    if (folder.empty()) folder = documents.c_str();
    std::string name = SettingText("Settings", "DefaultSaveName");
    if (name.empty()) name = "New";
    LShortString extension;
    PathGetExtension(extension, name.c_str());
    // A saved name of "Backup" becomes "Backup.zip", while "Backup.zip" stays as it is.
    if (extension.IsEmpty()) name += ".zip";
    char path[kLShortStringSize] = {};
    LShortString proposed;
    // When the join fails, path stays empty and the panel opens without a proposed name.
    if (PathJoin(proposed, folder.c_str(), name.c_str())) std::snprintf(path, sizeof path, "%s", proposed.c_str());
    char panelFolder[kLShortStringSize] = {};
    std::snprintf(panelFolder, sizeof panelFolder, "%s", folder.c_str());
    // Shared by the two ends of this method that show no figures: a cancelled panel with no
    // archive loaded, and a new archive just made. The tree may have no root yet, hence the test.
    auto resetStatus = [this] {
        if (LTreeNode* root = LTreeViewGetRoot(this, kMainFolderTree)) LTreeViewSelectItem(this, kMainFolderTree, root);
        statusDetails.SetDefaults();
        SetPartText(statusDetails.GetText(), 1);
    };
    static const char kZipFilter[] = "Zip file (*.zip)\0*.zip\0";
    if (!LGetSaveFileName(view, path, "Create New Archive", panelFolder, kZipFilter, "zip")) {
        // The open archive stays, and so do its figures.
        if (!IsArchiveLoaded()) resetStatus();
        return;
    }
    if (LFileExists(path)) {
        if (!LMessageBoxAsk(view,
                            "The archive name you selected already exists in this folder.  Would you like to overwrite "
                            "this file?",
                            "Overwrite Warning", "Overwrite", "Cancel")) {
            return;
        }
        // The old file has to go first, so that the new archive does not start from its contents.
        // If it cannot be removed, the command ends here and the current archive stays loaded.
        if (unlink(path) != 0) {
            LMessageBoxParams box;
            box.Init(view,
                     "The file could not created at this time.  Check that the original file is not in use by another "
                     "application and try again.",
                     "File Error");
            box.alertStyle = kLAlertStyleCritical;
            LMessageBox(box);
            return;
        }
    }
    // Asks again until a location is accepted. The panel works on a copy, and path changes only
    // when the user confirms; cancelling ends the whole command.
    while (!LValidateSaveLocation(view, path, true)) {
        char moved[kLShortStringSize] = {};
        std::snprintf(moved, sizeof moved, "%s", path);
        char movedFolder[kLShortStringSize] = {};
        if (!LGetSaveFileName(view, moved, "Change Archive Location", movedFolder, kZipFilter, "zip")) return;
        std::snprintf(path, sizeof path, "%s", moved);
    }
    if (!LoadArchiveFile(path, false)) {
        ShowSetUpFailure(view, lastError.c_str());
        return;
    }
    // Reset only after success: a failed LoadArchiveFile returns before AdoptArchive, so the
    // earlier archive is still open and keeps its history.
    history.Reset();
    CountedBubble(toolBar, "AddFilesBubbleCount", 3036,
                  "Use the 'Add Files' and 'Add Folders' buttons to add files to this archive", "Add Files/Folders");
    resetStatus();
}

// The result says whether a file was chosen, not whether it opened: false comes only from a
// cancelled panel, and a failed open still gives true.
bool MainDialog::ChooseArchiveAndOpen(bool newWindow) {
    std::string start = SettingText("Settings", "LoadFromFolder");
    if (start.empty()) {
        LShortString documents;
        GetDocumentsFolder(documents);
        start = documents.c_str();
    }
    char folder[kLShortStringSize] = {};
    std::snprintf(folder, sizeof folder, "%s", start.c_str());
    char chosen[kLShortStringSize] = {};
    std::int32_t group = 0;
    if (!LGetOpenFileName(view, chosen, "Select Archive", folder, kArchiveFilter, nullptr, "Open", &group)) return false;
    // Written before the open, so the folder is kept even if the archive cannot be read.
    // OpenArchiveAtStartup uses the same setting.
    SettingsWriteStringCurrentUser("Settings", "LoadFromFolder", folder);

    if (newWindow) {
        // This window keeps its archive: the chosen path goes to a second process of the same
        // program, as an argument of its own.
        LShortString self;
        if (!LGetExecutablePath(self)) return true;
        LToolCommand command;
        command.argv = {self.c_str(), "-unzip", chosen};
        command.captureOutput = false;
        int error = 0;
        LStartCommandDetached(command, &error);
        return true;
    }
    LShortString path(chosen);
    NormalizeNumberedPartPath(path);
    // With reload false, choosing the valid archive that is already current reads that same object
    // again; another file is read into a new object, which replaces the current one only once it
    // is read.
    if (!OpenArchive(path.c_str(), false)) return true;
    history.Reset();
    // Has to follow the open, because it takes the Extract-To folder from currentArchivePath,
    // which AdoptArchive sets.
    SettleOpenedArchive();
    return true;
}

void MainDialog::ShowConvertMenu() {
    if (!archive) return;
    static const struct {
        std::int32_t id;
        const char* title;
        const char* extension;
    } kItems[] = {
        {3119, "Convert to Zip (Editable)", ".zip"}, {3120, "Convert to 7zip (Editable)", ".7z"},
        {3121, "Convert to Tar", ".tar"},            {3122, "Convert to Tgz", ".tgz"},
        {3123, "Convert to Wim", ".wim"},
    };
    // This is the format's extension as AdoptArchive stored it, not the file name's, so a zip
    // under another name still counts as a zip.
    const LShortString& extension = currentArchiveExtension;
    LNativeMenu* menu = LNativeMenuCreate();
    for (const auto& item : kItems) {
        LNativeMenuAddItem(menu, item.id, item.title, nullptr);
        const bool own = strcasecmp(extension.c_str(), item.extension) == 0;
        const bool splitZip = item.id == 3119 && own && archive->multiVolume;
        // A plain zip disables only the zip item, and a tar only the tar item. A split zip keeps
        // the zip item too, as converting it gives a different archive. If the last read failed,
        // archiveValid is false and all items are disabled.
        LNativeMenuEnableItem(menu, item.id, archiveValid && (!own || splitZip));
    }
    PopUpMenuAtMouse(menu, toolBar == nullptr || toolBar->GetActiveTab() != 2);
    LNativeMenuDestroy(menu);
}

void MainDialog::QuickZipSpecialFolder(std::int32_t id) {
    LShortString folder;
    const char* label = nullptr;
    switch (id) {
    case 3015: GetDocumentsFolder(folder); label = "MyDocuments"; break;
    case 3016: GetMusicFolder(folder); label = "MyMusic"; break;
    case 3017: GetPicturesFolder(folder); label = "MyPictures"; break;
    case 3018: GetMoviesFolder(folder); label = "MyVideos"; break;
    // An unknown id ends here, before label, still null, could reach the question or the file
    // name.
    default: return;
    }
    bool createNew = true;
    if (SettingIsOn("Settings", "ZelvoDontPrompt")) {
        // Only the exact text "0" means the current archive; an unset key makes a new one.
        createNew = SettingText("Settings", "ZelvoCreateNew") != "0";
    } else {
        LShortString question;
        question.Format("Would you like to create a new archive for the %s folder or add it to the current archive?",
                        label);
        LMessageBoxParams box;
        box.Init(view, question.c_str(), "Create New Archive?");
        box.button1.Set("Create New Archive");
        box.button2.Set("Cancel");
        box.button3.Set("Use Current Archive");
        const int answer = LMessageBox(box);
        if (answer == 2) return;
        // Button 3 leaves createNew false and so adds to the current archive.
        createNew = answer == 1;
    }
    LTreeNode* target = nullptr;
    if (!createNew) {
        if (!archive) return;
        target = LTreeViewGetSelection(this, kMainFolderTree);
        // The user is asked only when the stored password is missing or does not fit. Declining
        // ends the command before anything is added.
        if (archive->HasPassword() && !archive->CheckStoredPassword() && !PromptForPassword()) return;
    } else {
        LShortString path;
        // The archive is placed in the folder being zipped, under a numbered name not yet taken,
        // so no overwrite question is needed as in NewArchive.
        if (!LMakeUniqueNumberedPath(path, folder.c_str(), label, ".zip") || !LoadArchiveFile(path.c_str(), false)) {
            LUsageStatsSetLastFailed("quickzip", lastError.c_str());
            ShowSetUpFailure(view, lastError.c_str());
            return;
        }
        LUsageStatsIncrement("quickzip");
        history.Reset();
        // The root is fetched only now because AdoptArchive, called by LoadArchiveFile, deletes
        // every tree item; a node taken earlier would be gone.
        target = LTreeViewGetRoot(this, kMainFolderTree);
    }
    // The whole folder, as Add Folder takes it, without its own messages.
    if (AddFolderToArchive(folder.c_str(), target, true, false) == nullptr) {
        ReloadAfterAdd();
        // No node came back, but that alone is not an error: only a Failed result shows the box,
        // and any other ends quietly after the reload.
        if (lastAddResult_ != LTaskResult::Failed) return;
        LShortString text;
        text.Format("Error quick zipping %s folder. Please check if disk space is still sufficient", folder.c_str());
        LMessageBoxParams box;
        box.Init(view, text.c_str(), "Error");
        box.alertStyle = kLAlertStyleCritical;
        LMessageBox(box);
    }
}
