// The main window's settings command: the "Tessary Settings" sheet with its
// General and Other pages, and what the window changes at once when the
// sheet is confirmed.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/dialogs/LSettingsPages.h"
#include "app/window/MainDialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LNumberedPath.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

namespace {

// An empty value counts as off, and otherwise only the first character decides: "1" is on, "0" and
// "05" are off. The start screen's switches treat an empty value the other way round, as on.
bool SwitchIsOn(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", name, "", value);
    return value[0] != 0 && value[0] != '0';
}

std::int32_t StoredLevel() { return SettingsReadInt("Settings", "LastCompressionLevel", kLevelNormal); }

}  // namespace

// The new path goes to the window's own path and file name, the archive object and the work path.
// These must agree, so a change to one belongs in all of them.
void MainDialog::PlaceNewArchive() {
    char folder[kSettingsTextSize] = {};
    char name[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "DefaultSavePath", "", folder);
    SettingsReadStringCurrentUser("Settings", "DefaultSaveName", "", name);
    LShortString documents;
    GetDocumentsFolder(documents);
    if (folder[0] == 0) std::snprintf(folder, sizeof folder, "%s", documents.c_str());
    if (name[0] == 0) std::strcpy(name, "New");
    // Without a unique path the file name, the archive and the work path stay as they were.
    if (!LMakeUniqueNumberedPath(currentArchivePath, folder, name, ".zip")) return;
    PathGetFileName(currentArchiveFileName, currentArchivePath.c_str());
    if (archive) archive->SetArchivePath(currentArchivePath.c_str());
    SetArchiveWorkPath(currentArchivePath.c_str());
}

void MainDialog::ShowSettings(std::int32_t, std::int32_t) { RunSettingsDialog(); }

bool MainDialog::RunSettingsDialog() {
    // These values must be read before the sheet runs: the same settings are read again
    // afterwards, and only the difference tells what the window has to change.
    const bool hiddenFiles = SwitchIsOn("HiddenFiles");
    const bool hideExtensions = SwitchIsOn("HideExtensions");
    const std::int32_t level = StoredLevel();
    char oldName[kSettingsTextSize] = {}, oldFolder[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "DefaultSaveName", "", oldName);
    SettingsReadStringCurrentUser("Settings", "DefaultSavePath", "", oldFolder);

    LPropertySheet sheet;
    LGeneralSettingsPage general;
    LOtherSettingsPage other;
    sheet.AddPage(&general, kGeneralPageWidth, kGeneralPageHeight, "General");
    sheet.AddPage(&other, kOtherPageWidth, kOtherPageHeight, "Other");
    // A sheet that is not confirmed ends here, before anything in the window is touched.
    if (!sheet.Run(view, "Tessary Settings", 0)) return false;

    // The new archive that is not saved yet moves to the new default name
    // and folder, as a new archive made now would.
    char name[kSettingsTextSize] = {}, folder[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "DefaultSaveName", "", name);
    SettingsReadStringCurrentUser("Settings", "DefaultSavePath", "", folder);
    const bool defaultsChanged = std::strcmp(name, oldName) != 0 || std::strcmp(folder, oldFolder) != 0;
    // Only an empty archive with no file on disk moves. One that has a file keeps its path,
    // whatever the new defaults say.
    if (defaultsChanged && archive && archive->isEmpty && !LFileExists(currentArchivePath.c_str())) {
        PlaceNewArchive();
        if (!recordNodes_.empty() && recordNodes_[0] != nullptr)
            LTreeViewSetItemText(this, kMainFolderTree, recordNodes_[0], currentArchiveFileName.c_str());
        UpdateTitle();
    }

    // The list is filled again after every confirmed sheet, not only when one of the two switches
    // compared below has changed.
    if (listReady) FillFileList(LTreeViewGetSelection(this, kMainFolderTree));
    char extractTo[kSettingsTextSize] = {};
    // The archive's own folder goes before the stored one. This follows PlaceNewArchive, so a new
    // archive that has just moved gives its new folder.
    if (SwitchIsOn("ExtractSameFolder") && archive && !currentArchivePath.IsEmpty()) {
        LShortString archiveFolder;
        PathGetFolder(archiveFolder, currentArchivePath.c_str());
        std::snprintf(extractTo, sizeof extractTo, "%s", archiveFolder.c_str());
    } else {
        SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", extractTo);
    }
    char shown[kLShortStringSize] = {};
    GetControlText(kMainExtractToField, shown);
    // An empty, unchanged or missing folder leaves the field as it is, with whatever the user
    // typed there.
    if (extractTo[0] != 0 && std::strcmp(extractTo, shown) != 0 && LFolderExists(extractTo))
        SetControlText(kMainExtractToField, extractTo);

    // Only an archive with a file on disk can be opened again; for an unsaved one the filling of
    // the list above has to do.
    if ((SwitchIsOn("HiddenFiles") != hiddenFiles || SwitchIsOn("HideExtensions") != hideExtensions) &&
        LFileExists(currentArchivePath.c_str())) {
        // The path is copied so that the argument does not point into currentArchivePath, a member
        // of the window, while the archive is being opened.
        const std::string path = currentArchivePath.c_str();
        OpenArchive(path.c_str(), true);
    }
    const std::int32_t newLevel = StoredLevel();
    if (newLevel != level) SetCompressionLevel(newLevel);
    return true;
}
