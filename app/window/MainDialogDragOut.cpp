// Items dragged out of the window: what is dragged is extracted into a
// private folder beside the archive's working copy, and the drop target gets
// the extracted files as file URLs.
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "archive/LArchiveResult.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

// Extracts the selected entries when a drag starts in the file list and offers the results to the
// list view. OnDragBegin runs the extraction to its end, and only if it is Done are paths built
// from dragFolder and dragNames_, the state the steps share. ExtractSelectionInto does the work
// for a given folder, with CollectSelectedEntries turning the selection into archive paths. The
// folder's name is the working folder's with ".drag" appended, so each drag replaces the files of
// the one before.
LArchiveResult MainDialog::ExtractForDrag(bool silent) {
    dragPath.Set("");
    if (!archive || archive->workingFolder.IsEmpty()) return LArchiveResult::Failed;
    dragFolder.Format("%s.drag", archive->workingFolder.c_str());
    const LArchiveResult result = ExtractSelectionInto(dragFolder.c_str(), dragNames_, silent);
    // front() needs at least one name, and Done guarantees it: a selection that yields no top
    // names fails before anything is extracted.
    if (result == LArchiveResult::Done) PathJoin(dragPath, dragFolder.c_str(), dragNames_.front().c_str());
    return result;
}

// Fills three results: names are the archive paths to extract, tops the names that will stand
// directly in the target folder, and base the leading path to strip. With folder docs shown and
// a.txt selected, names gets docs/a.txt, tops a.txt, and base is docs.
bool MainDialog::CollectSelectedEntries(LStringList& names, std::vector<std::string>& tops, LShortString& base,
                                        bool silent) {
    // The rows selected in the list, else the folder selected in the tree.
    LTreeNode* shownItem = LTreeViewGetSelection(this, kMainFolderTree);
    if (shownItem == nullptr) shownItem = LTreeViewGetRoot(this, kMainFolderTree);
    GetTreeItemPath(shownItem, base);
    if (LListViewGetSelectedCount(this, kMainFileList) > 0 && ShownFolder() != nullptr) {
        const QXFolderInfo& shown = *ShownFolder();
        for (int row = 0; row < LListViewGetCount(this, kMainFileList); ++row) {
            if (!LListViewIsRowSelected(this, kMainFileList, row)) continue;
            // Each row by the entry it stands for: a folder row for its
            // folder record and everything below it, named as the records
            // name them, once each.
            const QXFolderEntry* entry = EntryOfRow(row);
            if (entry == nullptr) continue;
            if (entry->isFolder) {
                names.Add(QXFolderOfEntry(folderInfo, shown, *entry).c_str());
                // A folder without a usable record index adds just its own path, since there is no
                // tree node to collect from.
                if (entry->record >= 0 && static_cast<std::size_t>(entry->record) < recordNodes_.size())
                    CollectFolderItemPaths(recordNodes_[static_cast<std::size_t>(entry->record)], names);
            } else {
                LShortString full;
                PathJoin(full, base.c_str(), entry->name.c_str());
                names.Add(full.c_str());
            }
            tops.push_back(entry->name);
        }
    } else if (shownItem != LTreeViewGetRoot(this, kMainFolderTree)) {
        CollectFolderItemPaths(shownItem, names);
        // Tested before the folder's own path is added below; after that the list would never be
        // empty.
        if (names.count == 0) {
            if (!silent) {
                LMessageBoxParams box;
                box.Init(view,
                         "Folder is empty. Please make sure that the folder you are trying to copy contains at least "
                         "one file",
                         "Empty Folder");
                LMessageBox(box);
            }
            return false;
        }
        names.Add(base.c_str());
        LShortString name, parent;
        PathGetFileName(name, base.c_str());
        PathGetFolder(parent, base.c_str());
        tops.emplace_back(name.c_str());
        // The base moves up one level so that the folder itself is kept in the target: for
        // docs/img the base becomes docs and the top name is img.
        base = parent;
    }
    return !tops.empty();
}

// On any result but Done tops is empty, so callers can take its names as extracted. The target
// folder is wiped and made anew, so it must hold nothing worth keeping.
LArchiveResult MainDialog::ExtractSelectionInto(const char* folder, std::vector<std::string>& tops, bool silent) {
    tops.clear();
    // A listing must be loaded, and the file still be where it was.
    if (!archive || !archiveValid || folderInfo.empty() || !CheckArchiveExists()) return LArchiveResult::Failed;
    // A zip in parts is joined first; the extraction reads the joined copy.
    if (!JoinSplitZipFirst()) return LArchiveResult::Failed;
    if (!EnsurePassword(currentArchivePath.c_str())) return LArchiveResult::Cancelled;
    // Comes after the password step, so a cancelled prompt leaves the earlier folder alone.
    LDeleteFolderTreeForce(folder);

    LStringList names(64);
    LShortString base;
    if (!CollectSelectedEntries(names, tops, base, silent) || !LCreateFolderRecursive(folder, 0700)) {
        tops.clear();
        return LArchiveResult::Failed;
    }
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAll;
    options.baseFolder = base;
    // Emptied so that a text found after a failure comes from this run.
    archive->errorText.Set("");
    const LArchiveResult result = archive->ExtractFiles(currentArchivePath.c_str(), folder, &names, options);
    if (result == LArchiveResult::Done) return result;
    LDeleteFolderTreeForce(folder);
    tops.clear();
    // silent hides failures only; a cancelled extraction is still reported.
    if (result != LArchiveResult::Cancelled && silent) return result;
    LMessageBoxParams box;
    if (result == LArchiveResult::Cancelled) {
        box.Init(view, "File extraction was canceled.", "Cancel");
    } else {
        box.Init(view,
                 !archive->errorText.IsEmpty() ? archive->errorText.c_str()
                                               : "File extraction failed.  The archive may be corrupted, not readable, "
                                                 "or in an incompatible format.",
                 "Extraction fail");
        box.alertStyle = kLAlertStyleCritical;
    }
    LMessageBox(box);
    return result;
}

void MainDialog::PrepareDragFiles(std::vector<std::string>& files) const {
    files.clear();
    for (const std::string& name : dragNames_) {
        LShortString path;
        // A name whose path cannot be joined is left out, so files can be shorter than dragNames_.
        if (PathJoin(path, dragFolder.c_str(), name.c_str())) files.emplace_back(path.c_str());
    }
}

void MainDialog::DragOutHandler::OnDragBegin(std::int32_t id) {
    if (owner == nullptr || id != kMainFileList) return;
    if (owner->ExtractForDrag(false) != LArchiveResult::Done) return;
    std::vector<std::string> files;
    owner->PrepareDragFiles(files);
    LListViewOfferDragFiles(owner, kMainFileList, files);
}
