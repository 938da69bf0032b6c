// Opening items, the Properties text, copying to the clipboard, Back and
// Forward through the folders shown, the selection of the tree and the list,
// the archive's location and the Extract-To field, the working folder and the
// recovery-file tool.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "app/headless/LSaveLocation.h"
#include "app/dialogs/LPar2Dialog.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/desktop/LPopupMenus.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LFilePanels.h"

// ---- Selection ----------------------------------------------------------------------

void MainDialog::OnTreeSelectionChanged() {
    // The selection may be null; the history and the folder path then stay as they are, but the
    // list is still filled for "nothing selected".
    LTreeNode* selected = LTreeViewGetSelection(this, kMainFolderTree);
    if (selected != nullptr && archiveValid) {
        LShortString path;
        GetTreeItemPath(selected, path);
        std::string folder = path.c_str();
        // Folder paths in the history end in "/", except the root, which is the empty text:
        // "docs/old" is kept as "docs/old/".
        if (!folder.empty()) folder += '/';
        history.Visit(folder, LTreeViewGetCount(this, kMainFolderTree) > 1);
        currentFolderPath.Set(folder.c_str());
    }
    activePane = kMainFolderTree;
    // The data of a tree item is the index of its record in folderInfo.
    const std::int32_t record =
        selected != nullptr ? static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, selected)) : 0;
    // Choosing the folder that is already shown does not fill the list again, which keeps its rows
    // and selection. A null selection always refills, because record 0 is then only a placeholder.
    if (selected == nullptr || record != shownRecord) FillFileList(selected);
    if (watermarkShown) SetTimer(3155, 50);
    RefreshStatusDetails(true);
    // Remove, Rename and the extract commands follow the pane and selection.
    UpdateControls();
}

// The counterpart for the list: the folder stays the same, so neither the history nor the rows are
// touched.
void MainDialog::OnListSelectionChanged() {
    activePane = kMainFileList;
    if (watermarkShown) SetTimer(3155, 50);
    RefreshStatusDetails(true);
    UpdateControls();
}

// ---- History ------------------------------------------------------------------------

LTreeNode* MainDialog::FindTreeItemForCurrentFolder() {
    // The history keeps "docs/" where folderInfo has "docs", so the final slash goes before
    // comparing.
    std::string folder = history.Current();
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    // recordNodes_ runs parallel to folderInfo, one tree item for each record; both sizes are
    // checked in case one is shorter.
    for (std::size_t record = 0; record < folderInfo.size() && record < recordNodes_.size(); ++record) {
        if (folderInfo[record].path == folder) return recordNodes_[record];
    }
    // A folder no longer in the archive falls back to the first record's item. The result is null
    // only when there are no items at all.
    return recordNodes_.empty() ? nullptr : recordNodes_[0];
}

namespace {

// Shared by Back and Forward. Returns false, with the window unchanged, when the history has no
// folder to go to.
bool StepHistory(MainDialog& window, bool back) {
    // Lets the history ask whether a remembered folder is still in the archive, since folders may
    // have been removed or renamed since the visit.
    auto exists = [&window](const std::string& folder) {
        std::string path = folder;
        if (!path.empty() && path.back() == '/') path.pop_back();
        for (const QXFolderInfo& info : window.folderInfo) {
            if (info.path == path) return true;
        }
        return false;
    };
    std::string target;
    if (!(back ? window.history.Back(exists, target) : window.history.Forward(exists, target))) return false;
    // OnTreeSelectionChanged below calls Visit on the history. The flag marks that visit as a step
    // through the history, not a new move by the user, and must be cleared again before returning.
    window.history.navigating = true;
    if (LTreeNode* item = window.FindTreeItemForCurrentFolder()) {
        LTreeViewSelectItem(&window, kMainFolderTree, item);
        window.OnTreeSelectionChanged();
    }
    window.history.navigating = false;
    // Set again from the target, because the handler has written the path of the item it found,
    // which can be the fallback.
    window.currentFolderPath.Set(target.c_str());
    // The list may have been filled again, so the column and direction in use are applied to the
    // new rows.
    LListViewSorterSortByColumnDirection(&window, LListViewSorterGetColumn(&window),
                                         LListViewSorterIsAscending(&window));
    return true;
}

}  // namespace

void MainDialog::GoBack(std::int32_t) { StepHistory(*this, true); }
void MainDialog::GoForward(std::int32_t) { StepHistory(*this, false); }

// ---- Items --------------------------------------------------------------------------

namespace {

// The archive's item of a full name ("a/b.txt"), or null.
LArchiveItem* FindArchiveItem(LArchiveBase& archive, const std::string& folder, const std::string& name) {
    // Both parts must match exactly, including letter case; the same file name can occur in
    // several folders.
    for (LArchiveItem* item = archive.items; item != nullptr; item = item->next) {
        if (name == item->name.c_str() && folder == item->folder.c_str()) return item;
    }
    return nullptr;
}

}  // namespace

// Folders and ".." only change what the window shows. A file is extracted and launched by the
// archive, and only that path asks for a password.
void MainDialog::OpenItem() {
    // Exactly one row must be selected; none or several bring up the hint at the command's button
    // instead.
    if (!IsArchiveLoaded() || LListViewGetSelectedCount(this, kMainFileList) != 1) {
        ShowToolHint(3072);
        return;
    }
    LTreeNode* item = LTreeViewGetSelection(this, kMainFolderTree);
    // Without a selected tree item the first record's item stands in, so ".." still has a place to
    // start from.
    if (item == nullptr) item = recordNodes_.empty() ? nullptr : recordNodes_[0];
    const QXFolderEntry* entry = EntryOfRow(LListViewGetFirstSelectedRow(this, kMainFileList));
    if (entry == nullptr) return;
    // Moves to the parent in the tree; where there is no parent, nothing happens.
    if (entry->name == "..") {
        LTreeNode* parent = item != nullptr ? LTreeViewGetParent(this, kMainFolderTree, item) : nullptr;
        if (parent != nullptr) {
            LTreeViewSelectItem(this, kMainFolderTree, parent);
            FillFileList(parent);
        }
        return;
    }
    if (entry->isFolder) {
        // The record of an entry is an index into recordNodes_; one outside the range is ignored.
        if (entry->record >= 0 && static_cast<std::size_t>(entry->record) < recordNodes_.size()) {
            LTreeNode* child = recordNodes_[static_cast<std::size_t>(entry->record)];
            LTreeViewSelectItem(this, kMainFolderTree, child);
            FillFileList(child);
        }
        return;
    }
    // Copied: the list may be filled again while the file is opened.
    const std::string folder = QXFolderOfEntry(folderInfo, *ShownFolder(), *entry);
    const std::string name = entry->name;
    // Evaluated from left to right: the password check gets the path as it stands after the join.
    // If either is refused, the file is not opened and no further message comes from here.
    if (!JoinSplitZipFirst() || !EnsurePassword(currentArchivePath.c_str())) return;
    // Looked up only now, by the copied names, so no pointer into the archive's list is held
    // across the two calls above.
    LArchiveItem* archiveItem = FindArchiveItem(*archive, folder, name);
    // An item that can't be found is reported like a failed extraction. Answers other than 1, -1
    // and -2 show no message.
    const int answer = archiveItem != nullptr ? archive->OpenItem(archiveItem, view) : -2;
    switch (answer) {
    case 1:
        LWindowShowMessage(this,
             "There was an error opening this file by the appropriate program.  Please try again later, free some "
             "memory or restart your computer.",
             "Error opening file");
        break;
    case -1:
        LWindowShowMessage(this, "Opening the file execution was canceled.", "Cancel Extracting File");
        break;
    case -2:
        LWindowShowMessage(this,
             !archive->errorText.IsEmpty()
                 ? archive->errorText.c_str()
                 : "Tessary cannot extract and launch this file.  Please try again later or extract the archive and "
                   "launch from your Explorer.",
             "Extraction fail");
        break;
    default:
        break;
    }
}

// Works on the first selected row only, whatever else is selected.
void MainDialog::ShowItemProperties() {
    const int row = LListViewGetFirstSelectedRow(this, kMainFileList);
    if (!archive || row < 0) return;
    const QXFolderEntry* entry = EntryOfRow(row);
    if (entry == nullptr) return;
    // The entry as the archive stores it: a folder by its path and a final
    // "/", a file by its stored name.
    const QXItemLinks links = QXLinksOfEntry(folderInfo, *ShownFolder(), *entry);
    std::string full;
    if (entry->isFolder) {
        full = QXFolderOfEntry(folderInfo, *ShownFolder(), *entry) + "/";
    } else if (!links.link.storedName.empty()) {
        // The stored name is used as it is; a path is put together only when there is none.
        full = links.link.storedName;
    } else {
        full = links.link.folder;
        // "docs" and "a.txt" become "docs/a.txt", while an empty folder gives plain "a.txt" with
        // no leading slash.
        if (!full.empty() && full.back() != '/') full += '/';
        full += links.link.name;
    }
    LString text;
    archive->GetItemPropertiesText(full.c_str(), text);
    LMessageBoxParams box;
    box.Init(view, text.c_str(), "Properties");
    LMessageBox(box);
}

void MainDialog::CopySelection() {
    // While the Extract-To field is the active pane, Copy means its text and the archive isn't
    // involved.
    if (activePane == kMainExtractToField) {
        LControlCopy(this, kMainExtractToField);
        return;
    }
    if (!IsArchiveLoaded()) return;
    // The copies live in a private folder of the window, not of the archive
    // object: they must still be there for a paste after the archive was
    // renamed, moved or another one opened. Each copy replaces the last.
    if (clipboardFolder_.Path()[0] == 0 && !clipboardFolder_.Create()) return;
    LShortString destination;
    PathJoin(destination, clipboardFolder_.Path(), "clipboard");
    std::vector<std::string> tops;
    // Anything but Done returns before the clipboard is set, so a cancelled or failed copy leaves
    // its old contents there.
    if (ExtractSelectionInto(destination.c_str(), tops, false) != LArchiveResult::Done) return;
    LStringList paths(16);
    // Only the topmost names go on the clipboard; what lies below a copied folder comes along with
    // it.
    for (const std::string& top : tops) {
        LShortString path;
        PathJoin(path, destination.c_str(), top.c_str());
        paths.Add(path.c_str());
    }
    LClipboardSetFiles(paths);
}

// ---- The archive's location ---------------------------------------------------------

void MainDialog::ShowLocationMenu() {
    LNativeMenu* menu = LNativeMenuCreate();
    LNativeMenuAddItem(menu, 3052, "Open the folder where this archive is saved", nullptr);
    LNativeMenuAddItem(menu, 3051, "Change the location of this archive", nullptr);
    PopUpMenuAtMouse(menu, false);
    LNativeMenuDestroy(menu);
}

// Returns true when the archive is at the chosen place, also if that is where it was already, and
// false after a cancel or a failure. All moves are planned first, then colliding files are set
// aside, then the archive's files move, and only at the end are the replaced files deleted.
bool MainDialog::ChangeArchiveLocation() {
    if (!archive) return false;
    LShortString extension;
    if (archive->multiVolume) {
        archive->GetExtension(extension);
    } else {
        PathGetExtension(extension, currentArchivePath.c_str());
    }
    char chosen[kLShortStringSize] = {};
    std::snprintf(chosen, sizeof chosen, "%s", currentArchivePath.c_str());
    // One file type: the extension and its pattern (a filter of text pairs).
    std::string filter = extension.c_str();
    // The zeros are added as single characters, since appending a C string would stop at them. For
    // ".zip" the buffer holds ".zip", zero, "*.zip", zero, zero.
    filter += '\0';
    filter += "*";
    filter += extension.c_str();
    filter += '\0';
    filter += '\0';
    char folder[kLShortStringSize] = {};
    // The panel gets the extension without its dot, "zip" for ".zip".
    const char* bare = extension.c_str()[0] == '.' ? extension.c_str() + 1 : extension.c_str();
    if (!LGetSaveFileName(view, chosen, "Change Archive Location", folder, filter.data(), bare)) return false;
    LShortString target(chosen);
    LShortString chosenExtension;
    PathGetExtension(chosenExtension, target.c_str());
    // A set of volumes keeps its extension whatever was typed; a single file may be given another
    // one.
    if (archive->multiVolume && strcasecmp(chosenExtension.c_str(), extension.c_str()) != 0) {
        PathReplaceExtension(target, target.c_str(), extension.c_str());
    }
    // Compared without regard to case, so a change of letter case alone counts as no change and
    // nothing is moved.
    if (strcasecmp(target.c_str(), currentArchivePath.c_str()) == 0) return true;

    // The files that move, and where each goes.
    std::vector<std::pair<std::string, std::string>> moves;
    LShortString targetFolder, targetTitle;
    PathGetFolder(targetFolder, target.c_str());
    PathGetFileNameNoExt(targetTitle, target.c_str());
    if (archive->multiVolume && archive->volumeNames.count > 0) {
        // Each volume takes the new folder and title but keeps its own extension: with
        // "/new/backup.zip" chosen, "/old/set.z01" goes to "/new/backup.z01".
        for (std::uint64_t index = 0; index < archive->volumeNames.count; ++index) {
            LShortString volumeExtension, moved;
            PathGetExtension(volumeExtension, archive->volumeNames[index]);
            moved.Format("%s/%s%s", targetFolder.c_str(), targetTitle.c_str(), volumeExtension.c_str());
            moves.emplace_back(archive->volumeNames[index], moved.c_str());
        }
    } else {
        moves.emplace_back(currentArchivePath.c_str(), target.c_str());
    }
    bool collision = false;
    // One existing target is enough for the question, which is asked once for the whole set.
    for (const auto& move : moves) collision = collision || LFileExists(move.second.c_str());
    // Files the user agrees to overwrite are set aside beside themselves and
    // deleted only once every file has moved; a failed move puts them back.
    std::vector<std::pair<std::string, std::string>> setAside;  // {file, its name while aside}
    auto putBack = [&setAside] {
        for (auto it = setAside.rbegin(); it != setAside.rend(); ++it) rename(it->second.c_str(), it->first.c_str());
    };
    // Returns false so that callers can return its result directly. It restores only the files set
    // aside; archive files already moved are the caller's task.
    auto failMove = [&] {
        putBack();
        LWindowShowMessage(this,
             "There was an error moving the archive to the new location.  Check that the original files are not in "
             "use by another application and try again.",
             "Error moving files");
        return false;
    };
    if (collision) {
        // Asked before any file is touched, so a Cancel leaves the disk as it was.
        if (!LMessageBoxAsk(view,
                            "A file of the same name already exists in the location you selected.  Would you like to "
                            "overwrite the file?",
                            "Overwrite Confirmation", "Overwrite", "Cancel")) {
            return false;
        }
        for (const auto& move : moves) {
            if (!LFileExists(move.second.c_str())) continue;
            std::string aside;
            struct stat info {};
            // The empty name forces the first round; after that the number rises while the name is
            // taken. If "b.zip.tessary-replaced-1" exists, the file becomes
            // "b.zip.tessary-replaced-2". lstat also counts a dangling link as taken.
            for (int n = 1; aside.empty() || lstat(aside.c_str(), &info) == 0; ++n) {
                aside = move.second + ".tessary-replaced-" + std::to_string(n);
            }
            if (rename(move.second.c_str(), aside.c_str()) != 0) {
                // Files of this set that were already aside get their names back before the
                // message is shown.
                putBack();
                LWindowShowMessage(this,
                     "The files to be overwritten could not be deleted at this time.  Check that these files are not "
                     "in use by another application and try again.",
                     "Error Deleting Files");
                return false;
            }
            setAside.emplace_back(move.second, aside);
        }
    }
    // Points into moves, which must not grow or shrink from here on.
    std::vector<const std::pair<std::string, std::string>*> done;
    for (const auto& move : moves) {
        const bool main = move.first == currentArchivePath.c_str();
        if (!archive->MoveArchiveFile(move.first.c_str(), move.second.c_str(), main)) {
            // The files moved so far go back where they were.
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                // The same move with its ends exchanged. currentArchivePath still holds the old
                // path at this point, so the comparison picks the same main file as before.
                archive->MoveArchiveFile((*it)->second.c_str(), (*it)->first.c_str(),
                                         (*it)->first == currentArchivePath.c_str());
            }
            // Must come after the loop above: putting the replaced files back first would rename
            // them over archive files still at the new place.
            return failMove();
        }
        done.push_back(&move);
    }
    // Every file must be at its new place before a replaced one goes.
    for (const auto& move : moves) {
        if (!LFileExists(move.second.c_str())) return failMove();
    }
    // The point of no return: until here the replaced files could still be restored.
    for (const auto& aside : setAside) unlink(aside.second.c_str());
    // The window follows the archive to its new place.
    OpenArchive(target.c_str(), true);
    currentArchivePath = target;
    PathGetFileName(currentArchiveFileName, target.c_str());
    if (LTreeNode* root = LTreeViewGetRoot(this, kMainFolderTree))
        LTreeViewSetItemText(this, kMainFolderTree, root, currentArchiveFileName.c_str());
    SetControlText(kMainArchiveFolderField, targetFolder.c_str());
    UpdateTitle();
    return true;
}

// ---- The Extract-To field -----------------------------------------------------------

void MainDialog::BrowseExtractLocation() {
    char start[kLShortStringSize] = {};
    GetControlText(kMainExtractToField, start);
    // The field's text is the starting folder only if it passes the check; otherwise the last
    // stored folder is used, which may be empty.
    if (!LValidateSaveLocation(view, start, false)) {
        char stored[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", stored);
        std::snprintf(start, sizeof start, "%s", stored);
    }
    char chosen[kLShortStringSize] = {};
    std::snprintf(chosen, sizeof chosen, "%s", start);
    // Asks again until the folder passes the check, keeping the last choice in the buffer.
    // Cancelling the panel leaves both the field and the setting unchanged.
    do {
        if (!LShowChooseFolderPanel(view, chosen, "Extract Location", nullptr, "Extract Here", start)) return;
    } while (!LValidateSaveLocation(view, chosen, true));
    SetControlText(kMainExtractToField, chosen);
    SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", chosen);
}

void MainDialog::StoreExtractFolder(bool validate) {
    activePane = kMainExtractToField;
    char text[kLShortStringSize] = {};
    GetControlText(kMainExtractToField, text);
    const std::size_t length = std::strlen(text);
    // One final slash is dropped, "/tmp/" becoming "/tmp", but the length test keeps a lone "/"
    // whole. Only the stored text is trimmed, not the field.
    if (length > 1 && text[length - 1] == '/') text[length - 1] = 0;
    // Text that fails the check leaves the earlier setting in place.
    if (validate && !LValidateSaveLocation(view, text, false)) return;
    SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", text);
}

// A null folder means the one in the Extract-To field; if that is empty too, nothing is opened.
void MainDialog::OpenExtractFolder(const char* folder) {
    char text[kLShortStringSize] = {};
    if (folder != nullptr) {
        std::snprintf(text, sizeof text, "%s", folder);
    } else {
        GetControlText(kMainExtractToField, text);
    }
    if (text[0] == 0) return;
    std::string path = text;
    if (path.back() != '/') path += '/';
    if (archive && !archive->title.IsEmpty()) {
        // Prefers the subfolder named after the archive: "/out" and the title "photos" open
        // "/out/photos" if that is a folder, and "/out/" if not.
        const std::string sub = path + archive->title.c_str();
        struct stat info = {};
        if (stat(sub.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) path = sub;
    }
    // Only the outer folder can be missing here, since the subfolder was taken only after it was
    // found. Declining, or a failure to create it, ends without opening anything.
    if (access(path.c_str(), F_OK) != 0) {
        LShortString question;
        question.Format("The folder '%s' does not exist.  Would you like to create it now?", path.c_str());
        if (!LMessageBoxAsk(view, question.c_str(), "Create Folder", "Create", "Cancel")) return;
        if (!LCreateFolderRecursive(path.c_str())) return;
    }
    LRevealInFinder(path.c_str());
}

// ---- The working folder and the recovery files ---------------------------------------

bool MainDialog::ExtractToWorkFolder() {
    // Only an archive that can be edited is unpacked here, and its file must still exist.
    if (!archive || !LFileExists(currentArchivePath.c_str()) || !archive->IsEditable()) return false;
    if (!EnsurePassword(currentArchivePath.c_str())) return false;
    if (!archive->PrepareWorkingFolder()) return false;
    LExtractOptions options;
    // Files left in the working folder by an earlier run are replaced, without a question for
    // each.
    options.overwriteMode = kExtractOverwriteAll;
    if (archive->ExtractAll(currentArchivePath.c_str(), archive->workingFolder.c_str(), options) !=
        LArchiveResult::Done) {
        return false;
    }
    // Set only after a complete extraction, so a partly filled folder is never marked as ready by
    // this method.
    archive->workingFolderReady = true;
    return true;
}

void MainDialog::RunRepairTool() {
    if (!IsArchiveLoaded()) {
        ShowToolHint(3135);
        return;
    }
    LPar2Dialog dialog(currentArchivePath.c_str());
    dialog.Run(view);
    // The file has changed on disk after a repair, so the contents read earlier are out of date
    // and the archive is opened again.
    if (dialog.Repaired()) OpenArchive(currentArchivePath.c_str(), false);
}
