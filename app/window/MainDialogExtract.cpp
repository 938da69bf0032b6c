// The Extract command: the whole archive or the selection of the tree and the
// list, into a folder named after the archive inside the chosen destination;
// the Extract pop-up of the tool bar.
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/dialogs/ExtractOptionsDialog.h"
#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LLowDiskSpace.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/desktop/LPopupMenus.h"

namespace {

constexpr const char* kInsufficientSpaceText =
    "The destination drive has insufficient free space.  Please select a different destination.";

// Free bytes of the volume that holds the path, or of the nearest folder
// above it that exists.
std::uint64_t FreeSpaceAt(const char* path) {
    std::string folder = path;
    for (;;) {
        struct statvfs volume = {};
        if (!folder.empty() && statvfs(folder.c_str(), &volume) == 0) {
            return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
        }
        const std::size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || folder == "/") return 0;
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

bool FolderExists(const char* path) {
    struct stat info = {};
    return path[0] != 0 && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates the folder with its parents and remembers the first folder it
// made, so that a failed extraction removes only what it made.
bool CreateDestination(const char* path, std::string& created) {
    std::string first;
    std::string walk;
    for (const char* p = path; *p != 0; ++p) {
        walk += *p;
        if ((p[1] == '/' || p[1] == 0) && !walk.empty() && walk != "/" && first.empty() && !FolderExists(walk.c_str())) {
            first = walk;
        }
    }
    if (!LCreateFolderRecursive(path)) return false;
    if (created.empty()) created = first;
    return true;
}

// "Unable to create folder ..." with the choice of the Documents folder:
// true with the destination changed to it, false when the user cancelled.
bool OfferDocumentsInstead(void* view, LShortString& destination) {
    LShortString text;
    text.Format("Unable to create folder  %s\r\nDo you want to extract instead in My Documents folder?",
                destination.c_str());
    if (!LMessageBoxAsk(view, text.c_str(), "Error Creating Folder", "Extract", "Cancel")) return false;
    GetDocumentsFolder(destination);
    return true;
}

// The extract location stored in the settings is the last one that worked:
// a destination that could not be made or used, when the user then gave up,
// does not stay behind as the extract location the settings show.
class KeepLastGoodExtractFolder {
public:
    KeepLastGoodExtractFolder() { SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", lastGood_); }
    ~KeepLastGoodExtractFolder() {
        char now[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", now);
        if (now[0] != 0 && !FolderExists(now)) SettingsWriteStringCurrentUser("Extract", "DefExtractFolder", lastGood_);
    }
    KeepLastGoodExtractFolder(const KeepLastGoodExtractFolder&) = delete;
    KeepLastGoodExtractFolder& operator=(const KeepLastGoodExtractFolder&) = delete;

private:
    char lastGood_[kSettingsTextSize] = {};
};

}  // namespace

std::uint64_t MainDialog::EstimateExtractSize(bool all) {
    std::uint64_t total = 0;
    if (all) {
        for (const LArchiveItem* item = archive ? archive->items : nullptr; item != nullptr; item = item->next) {
            if (!item->isFolder) total = (total + item->size + 4095) / 4096 * 4096;
        }
        return total;
    }
    const bool everyRow = activePane == kMainFolderTree;
    for (int row = 0; row < LListViewGetCount(this, kMainFileList); ++row) {
        if (!everyRow && !LListViewIsRowSelected(this, kMainFileList, row)) continue;
        char text[kLShortStringSize] = {};
        LListViewGetCellText(this, kMainFileList, row, kColumnOriginalSize, text);
        std::uint64_t kilobytes = 0;
        for (const char* p = text; *p != 0; ++p) {
            if (*p >= '0' && *p <= '9') kilobytes = kilobytes * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        total = (total + kilobytes * 1024 + 4104) / 4096 * 4096;
    }
    return total;
}

void MainDialog::ShowExtractMenu() {
    LNativeMenu* menu = LNativeMenuCreate();
    LNativeMenuAddItem(menu, 3032, "Extract All", nullptr);
    LNativeMenuAddItem(menu, 3033, "Extract Selected", nullptr);
    const bool selection = LListViewGetSelectedCount(this, kMainFileList) > 0 ||
                           LTreeViewGetSelection(this, kMainFolderTree) != nullptr;
    LNativeMenuEnableItem(menu, 3033, IsArchiveLoaded() && selection);
    PopUpMenuAtMouse(menu, false);
    LNativeMenuDestroy(menu);
}

void MainDialog::Extract(bool all, bool direct) {
    if (!IsArchiveLoaded()) {
        LWindowShowMessage(this, "There is nothing to extract.  Open an archive, or add files to this one first.",
                           "Empty Archive.");
        return;
    }
    if (!CheckArchiveExists()) return;
    const KeepLastGoodExtractFolder keepLastGood;
    LTreeNode* selectedItem = LTreeViewGetSelection(this, kMainFolderTree);
    const std::uint64_t estimate = EstimateExtractSize(all);

    LExtractOptions options;
    LShortString destination;
    char stored[kSettingsTextSize] = {};
    if (direct) {
        StoreExtractFolder(false);
        if (!EnsurePassword(currentArchivePath.c_str())) return;
        SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", stored);
        destination.Set(stored);
        options.overwriteMode = kExtractOverwriteNever;
        std::string created;
        if (!destination.IsEmpty() && !FolderExists(destination.c_str())) {
            if (!CreateDestination(destination.c_str(), created) && !OfferDocumentsInstead(view, destination)) return;
        }
        if (!destination.IsEmpty() && FreeSpaceAt(destination.c_str()) <= estimate) {
            LSaveFailureHandler handler(view, destination.c_str());
            LHandleSaveFailure(handler);
            if (FreeSpaceAt(destination.c_str()) <= estimate) {
                LWindowShowAlert(this, kInsufficientSpaceText, "Write Error", kLAlertStyleCritical);
                return;
            }
        }
        if (LButtonIsChecked(this, 3115)) {
            options.overwriteMode = kExtractOverwriteAll;
        } else if (LButtonIsChecked(this, 3116)) {
            options.overwriteMode = kExtractOverwriteNever;
        } else if (LButtonIsChecked(this, 3117)) {
            options.overwriteMode = kExtractOverwriteAsk;
        }
    } else {
        for (;;) {
            ExtractOptionsDialog dialog(archive->title.c_str());
            if (!dialog.Run(view)) return;
            SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", stored);
            destination.Set(stored);
            if (!destination.IsEmpty() && FreeSpaceAt(destination.c_str()) <= estimate) {
                LSaveFailureHandler handler(view, destination.c_str());
                const int answer = LHandleSaveFailure(handler);
                if (answer == 0) return;
                if ((answer == 1 || answer == 2) && FreeSpaceAt(destination.c_str()) <= estimate) {
                    if (!LMessageBoxAsk(view, kInsufficientSpaceText, "Write Error", "Change Destination", "Cancel")) {
                        return;
                    }
                }
                continue;
            }
            if (!EnsurePassword(currentArchivePath.c_str())) return;
            char flag[kSettingsTextSize] = {};
            SettingsReadStringCurrentUser("Extract", "CreateNewFolder", "", flag);
            options.createNewFolder = flag[0] != '0';
            options.overwriteMode = SettingsReadInt("Extract", "Overwrite", 0);
            if (!destination.IsEmpty() && !FolderExists(destination.c_str())) {
                LShortString question;
                question.Format("The folder '%s' does not exist.  Would you like to create it now?", destination.c_str());
                if (!LMessageBoxAsk(view, question.c_str(), "Create New Folder", "Create Folder", "Cancel")) return;
                if (!LCreateFolderRecursive(destination.c_str()) && !OfferDocumentsInstead(view, destination)) return;
            }
            if (destination.IsEmpty() || LDirectoryIsWritable(destination.c_str())) break;
            if (!LMessageBoxAsk(view,
                                "The destination folder for extraction is not writable.  Please select a different "
                                "folder.",
                                "Write Error", "Change Folder", "Cancel")) {
                return;
            }
        }
    }

    // A zip in parts is joined first, into the archive's private copy that
    // the extraction then reads; a part missing or damaged ends here.
    if (!JoinSplitZipFirst()) return;

    // The target: a folder named after the archive inside the destination.
    if (destination.IsEmpty()) GetDocumentsFolder(destination);
    LShortString name, target;
    PathGetFileNameNoExt(name, currentArchivePath.c_str());
    if (!PathJoin(target, destination.c_str(), name.c_str())) {
        LWindowShowAlert(this, "The destination folder's path is too long.", "Extraction fail", kLAlertStyleCritical);
        return;
    }
    extractCreatedFolder.clear();
    extractTarget = target.c_str();
    if (!FolderExists(target.c_str()) && !CreateDestination(target.c_str(), extractCreatedFolder)) {
        LShortString text;
        text.Format("Unable to create folder  %s", target.c_str());
        LWindowShowAlert(this, text.c_str(), "Error Creating Folder", kLAlertStyleCritical);
        return;
    }

    LArchiveResult result = LArchiveResult::Failed;
    bool severalPaths = false;
    bool nothingSelected = false;
    auto run = [&] {
        archive->outOfSpace = false;  // each engine tells of its own run
        const bool rootSelected = selectedItem == nullptr || selectedItem == LTreeViewGetRoot(this, kMainFolderTree);
        if (all || (activePane == kMainFolderTree && rootSelected)) {
            // An archive that holds one archive offers to unpack the inner one.
            const LArchiveItem* only = archive->items;
            bool inflated = false;
            if (all && only != nullptr && only->next == nullptr && !only->isFolder && only->size / 2048 < 1953125) {
                LShortString full;
                PathJoin(full, only->folder.c_str(), only->name.c_str());
                inflated = OfferInflateInnerArchive(full.c_str(), target.c_str(), direct, options);
            }
            result = inflated ? LArchiveResult::Done : archive->ExtractAll(currentArchivePath.c_str(), target.c_str(), options);
            severalPaths = only != nullptr && only->next == nullptr;
        } else {
            LStringList names(256);
            LShortString base;
            GetTreeItemPath(selectedItem, base);
            bool inflatedAny = false;
            if (activePane == kMainFolderTree) {
                LShortString parent;
                PathGetFolder(parent, base.c_str());
                base = parent;
                CollectFolderItemPaths(selectedItem, names);
            } else {
                const QXFolderInfo* shown = ShownFolder();
                for (int row = 0; row < LListViewGetCount(this, kMainFileList) && shown != nullptr; ++row) {
                    if (!LListViewIsRowSelected(this, kMainFileList, row)) continue;
                    const QXFolderEntry* entry = EntryOfRow(row);
                    if (entry == nullptr) continue;
                    if (entry->isFolder) {
                        names.Add(QXFolderOfEntry(folderInfo, *shown, *entry).c_str());
                        if (entry->record >= 0 && static_cast<std::size_t>(entry->record) < recordNodes_.size()) {
                            CollectFolderItemPaths(recordNodes_[static_cast<std::size_t>(entry->record)], names);
                        }
                    } else {
                        LShortString full;
                        PathJoin(full, base.c_str(), entry->name.c_str());
                        if (OfferInflateInnerArchive(full.c_str(), target.c_str(), direct, options)) {
                            inflatedAny = true;
                        } else {
                            names.Add(full.c_str());
                        }
                    }
                }
            }
            options.baseFolder = base;
            severalPaths = names.count > 1;
            if (names.count > 0) {
                result = archive->ExtractFiles(currentArchivePath.c_str(), target.c_str(), &names, options);
            } else if (inflatedAny) {
                result = LArchiveResult::Done;
            } else if (LListViewGetSelectedCount(this, kMainFileList) == 0) {
                nothingSelected = true;
            }
        }

};
    run();
    if (nothingSelected) {
        RemoveCreatedExtractFolder();
        LWindowShowMessage(this, "Select one or more files to extract.", "Nothing to do");
        return;
    }
    // A zip that one engine could not read gets one more try with the other
    // engine, into the same place with the same choices; a disk that took no
    // more would fail the other engine too, and hide the reason. Entries the
    // zip engine refused (a link, a name leading out, a path through a link)
    // count as such a failure: they are never handed to another engine.
    if (result == LArchiveResult::Failed && strcasecmp(currentArchiveExtension.c_str(), ".zip") == 0 &&
        !archive->writeFailed && !archive->entryRefused && ReopenZipWithOtherEngine()) {
        selectedItem = LTreeViewGetSelection(this, kMainFolderTree);
        run();
    }
    // A disk that had no room left: what the user can do about it is
    // offered; after a clean-up the extraction runs again, and another
    // location starts the command over in the Extract Options dialog.
    while (result == LArchiveResult::Failed && archive->outOfSpace) {
        const LOutOfRoomStep step = LOfferRoomAfterFailedWrite(view, target.c_str());
        if (step == LOutOfRoomStep::TryAgain) {
            run();
            continue;
        }
        if (step == LOutOfRoomStep::Elsewhere) {
            RemoveCreatedExtractFolder();
            Extract(all, false);
            return;
        }
        break;
    }
    ShowExtractionResult(result, severalPaths, direct, options, target.c_str());
}
