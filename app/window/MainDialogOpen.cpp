// Opening an archive into the main window: making the archive object current,
// reading it, building the folder records and the tree, filling the list.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/window/MainDialog.h"
#include "app/headless/LArchiveAccess.h"
#include "app/window/MainDialogRules.h"
#include "app/headless/LEarlyListing.h"
#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/memory/LMemoryAhead.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/LUtf.h"
#include "graphics/LGuiImage.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LWindowFirstFrame.h"
#include "platform/qt/LEventPump.h"
#include "ui/framework/LLVFileExtensionImageList.h"

namespace {

// What the views get ready while a listing read ahead is waited for: heap
// for the tree's nodes and the rows' texts of a folder of some thousands of
// entries, and that many rows.
constexpr std::size_t kViewsHeapAhead = 4u << 20;
constexpr std::size_t kRowsAhead = 4096;

// The rows a start's open shows before the rest of a big folder: more than
// a list shows at once, even one as tall as an 8K screen held upright (about
// 400 rows). Folders of up to four times that many get all their rows at once.
constexpr std::size_t kRowsShownFirst = 512;

// Of the folder's entries (the folder the list shows), the `wanted` the list
// shows first when sorted by name, in entry order. Each entry's key is the
// one the list's sorter makes for its row (rows carry their entry's index +
// 1), compared as the list compares keys: the group first in either
// direction, then the numbers and bytes (reversed when descending), equal
// keys in entry order. Empty when the folder has no more, when the sorter
// makes no key, or when a name is not plain UTF-8 (the list sorts the text
// it shows, which then differs from the name's bytes).
std::vector<std::size_t> FirstEntriesByName(LListViewSorter& sorter, const QXFolderInfo& folder, std::size_t wanted,
                                            bool ascending) {
    struct Ranked {
        LListViewSortKey key;
        std::size_t index;
    };
    const auto before = [ascending](const LListViewSortKey& keyA, std::size_t indexA, const Ranked& b) {
        if (keyA.group != b.key.group) return keyA.group < b.key.group;
        int order = 0;
        for (int at = 0; at < 2 && order == 0; ++at)
            order = keyA.numbers[at] < b.key.numbers[at] ? -1 : (keyA.numbers[at] > b.key.numbers[at] ? 1 : 0);
        if (order == 0) order = keyA.bytes.compare(b.key.bytes);
        if (order != 0) return ascending ? order < 0 : order > 0;
        return indexA < b.index;
    };
    const auto heapOrder = [&before](const Ranked& a, const Ranked& b) { return before(a.key, a.index, b); };
    // The best so far, the last of them on top: a key is copied only when
    // it enters, so a flat folder of many files costs one key buffer.
    std::vector<Ranked> kept;
    kept.reserve(wanted);
    LListViewSortKey key;
    std::size_t named = 0;
    for (std::size_t index = 0; index < folder.entries.size(); ++index) {
        const char* name = folder.entries[index].name.c_str();
        if (std::strcmp(name, "..") == 0) continue;
        if (!Utf8IsWellFormed(name) || std::strncmp(name, "\xEF\xBB\xBF", 3) == 0) return {};
        key = LListViewSortKey();
        if (!sorter.MakeSortKey(index + 1, name, key)) return {};
        ++named;
        if (kept.size() < wanted) {
            kept.push_back({key, index});
            std::push_heap(kept.begin(), kept.end(), heapOrder);
        } else if (before(key, index, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), heapOrder);
            kept.back() = {key, index};
            std::push_heap(kept.begin(), kept.end(), heapOrder);
        }
    }
    if (named <= wanted) return {};
    std::vector<std::size_t> first;
    first.reserve(kept.size());
    for (const Ranked& ranked : kept) first.push_back(ranked.index);
    std::sort(first.begin(), first.end());
    return first;
}

// The path made absolute against the working folder (paths become absolute
// where they enter, so every engine, whatever folder its tool runs in, finds
// the file).
bool MakeAbsolute(const char* path, LShortString& absolute) {
    if (path == nullptr || path[0] == 0) return false;
    if (path[0] == '/') return absolute.Set(path);
    LShortString here;
    return LGetCurrentDirectory(here) && PathResolveRelative(absolute, here.c_str(), path);
}

std::uint64_t FileSize(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The type text of the status line: the extension in capitals, without its dot.
std::string TypeText(const char* extension) {
    std::string type = " ";
    for (const char* c = extension[0] == '.' ? extension + 1 : extension; *c != 0; ++c) {
        type.push_back(static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c));
    }
    return type;
}

constexpr const char* kCorruptedText =
    "This archive/split-archive may be corrupted or have missing parts. We are unable to open or convert it.\n\n"
    "If you have par2 recovery files, you can repair this archive using the Par2 option in the Tools menu.";
constexpr const char* kCannotOpenText =
    "Tessary could not open this archive.  It may be corrupted, encrypted, empty, or in an incompatible format.";

}  // namespace

std::unique_ptr<LArchiveBase> MainDialog::MakeArchiveFor(const char* path) {
    LShortString reason;
    std::unique_ptr<LArchiveBase> made = LMakeArchiveFor(path, view, reason);
    if (!made) lastError = reason;
    return made;
}

void MainDialog::AdoptArchive(std::unique_ptr<LArchiveBase> made, const char* path, bool keepWorkFolder) {
    // Threads still filling the records read the archive's items.
    recordsRest_.reset();
    if (archive && !keepWorkFolder) archive->CleanUpOpenedItem(currentArchivePath.c_str());
    const LHiddenSizeColumns hidden = LFileListHiddenColumns(path);
    LListViewShowColumn(this, kMainFileList, kColumnCompressed, !hidden.compressed);
    LListViewShowColumn(this, kMainFileList, kColumnOriginalSize, !hidden.originalSize);
    LListViewShowColumn(this, kMainFileList, kColumnPercent, !hidden.percent);
    archive = std::move(made);
    archive->owner = view;

    // The views start afresh for the new archive.
    ClearFolderInfo();
    LListViewDeleteAllRows(this, kMainFileList);
    LTreeViewDeleteAllItems(this, kMainFolderTree);
    folderInfo.emplace_back();
    // No figures yet: the status line shows an empty zip's until they are read.
    statusDetails.type.Set("");
    statusDetails.SetDefaults();
    SetPartText(statusDetails.GetText(), 1);

    // The created notice speaks of the archive that was current.
    if (!createdNoticeArchive.IsEmpty() && std::strcmp(createdNoticeArchive.c_str(), path) != 0) {
        if (infoBar.shown && std::strstr(infoBar.message, " created successfully.") != nullptr) infoBar.Hide();
        createdNoticeArchive.Set("");
    }
    PathGetFileName(currentArchiveFileName, path);
    currentArchivePath.Set(path);
    // What the window says of the archive and offers for it follows its
    // format, which its bytes tell where its name says otherwise.
    currentArchiveExtension.Set(archive->FormatExtension());
    LTreeNode* root = LTreeViewAddItemLastUnsorted(this, kMainFolderTree, currentArchiveFileName.c_str(), 0, 0, nullptr);
    recordNodes_.assign(1, root);
    LTreeViewSelectItem(this, kMainFolderTree, root);
    UpdateTitle();
    LShortString folder;
    PathGetFolder(folder, path);
    SetControlText(kMainArchiveFolderField, folder.c_str());
    activePane = kMainFolderTree;
    editable = archive->IsEditable();
    UpdateControls();
}

bool MainDialog::LoadArchiveFile(const char* path, bool keepWorkFolder) {
    LShortString absolute;
    if (!MakeAbsolute(path, absolute)) {
        lastError.Set("The archive's path is too long.");
        return false;
    }
    std::unique_ptr<LArchiveBase> made = MakeArchiveFor(absolute.c_str());
    if (!made) return false;
    AdoptArchive(std::move(made), absolute.c_str(), keepWorkFolder);
    // A new archive's empty list shows where its names will be.
    LListViewScrollToColumn(this, kMainFileList, kColumnName);
    return true;
}

void MainDialog::ShowOpenFailure(LArchiveBase& failed, const char* path) {
    LShortString extension;
    PathGetExtension(extension, path);
    const char* text = !failed.errorText.IsEmpty() ? failed.errorText.c_str()
                       : LIsKnownArchiveType(extension.c_str()) ? kCorruptedText
                                                                : kCannotOpenText;
    LMessageBoxParams box;
    box.Init(view, text, "Archive Error");
    box.alertStyle = kLAlertStyleCritical;
    LMessageBox(box);
}

void MainDialog::ShowOpenCanceled() {
    LMessageBoxParams box;
    box.Init(view, "Open Archive was canceled.", "Open Canceled");
    LMessageBox(box);
}

bool MainDialog::ReadArchiveForOpen(std::unique_ptr<LArchiveBase>& reading, const char* absolute,
                                    LArchiveBase*& subject) {
    // The password first: an archive that cannot even be listed without it
    // is not read without one (a zip lists without it and asks when an entry
    // is read). One the caller holds already is tried before anybody is
    // asked.
    if (!heldPassword_.IsEmpty() && subject->password.IsEmpty()) subject->password = heldPassword_;
    if (subject->NeedsPasswordToList(absolute) && (subject->password.IsEmpty() || !subject->CheckStoredPassword())) {
        if (!PromptForPassword(subject)) {
            subject->hasPassword = subject->hasPassword && !subject->password.IsEmpty();
            return false;
        }
    }
    if (!LFileExists(absolute)) {
        LString text;
        text.Format("The archive is missing at the following location: \"%s\".", absolute);
        LMessageBoxParams box;
        box.Init(view, text.c_str(), "Archive Missing");
        LMessageBox(box);
        return false;
    }

    // A zip or 7z the first engine cannot read is read with the other one.
    const LArchiveResult result = LReadArchiveContents(reading ? reading : archive, absolute, view);
    subject = reading ? reading.get() : archive.get();
    if (result == LArchiveResult::Cancelled) {
        ShowOpenCanceled();
        return false;
    }
    if (result != LArchiveResult::Done) {
        ShowOpenFailure(*subject, absolute);
        if (!reading) {
            // The current archive itself could not be read again.
            archiveValid = false;
            statusDetails.SetInvalid();
            statusDetails.level = QXStatusBarDetails::kFull;
            SetPartText(statusDetails.GetText(), 1);
            UpdateControls();
        }
        return false;
    }
    return true;
}

bool MainDialog::OpenArchive(const char* path, bool reload) {
    if (opening) return false;
    // What a later start handed over meanwhile waits for the end of this open.
    struct Opening {
        MainDialog& window;
        ~Opening() {
            window.opening = false;
            window.ResumeHeldInstanceRequests();
        }
    } opened{(opening = true, *this)};
    renaming = false;
    // The watermark comes back once the views are filled again.
    if (watermarkShown) {
        ShowControl(kMainWatermark, false);
        SetTimer(kMainWatermark, 500);
    }

    LShortString absolute;
    if (!MakeAbsolute(path, absolute)) return false;
    const bool sameArchive = archive && !reload && archive->IsArchivePath(absolute.c_str()) && archiveValid;

    // The archive is read into an object of its own first; the window's
    // archive and views change only once it has been read.
    std::unique_ptr<LArchiveBase> reading;
    // The archive a start names was read ahead while the window was being
    // built: the first open of that file takes it.
    QXEarlyOpen early;
    if (view != nullptr && !sameArchive && heldPassword_.IsEmpty() &&
        !(archive && archive->IsArchivePath(absolute.c_str()))) {
        // A worker not done yet reads on while a shown window paints its
        // first frame, which would otherwise come with a progress window's.
        // A window held for this archive stays hidden, its first frame
        // readied off screen meanwhile: a long read shows its progress
        // window on its own.
        const bool held = windowHeldForArchive;
        early = QXTakeEarlyListing(absolute.c_str(), held ? nullptr : view, [this, held] {
            // While the listing is waited for, the views get their memory
            // ready: the heap the tree's nodes and the rows' texts come from,
            // and the file list's rows. A folder of a few thousand entries is
            // then shown without waiting for fresh pages. A listing already
            // read is shown at once: a helper then would only take the
            // processor from the first frame.
            LPrepareMemoryAhead(kViewsHeapAhead, [] { LListViewReserveRows(kRowsAhead, kFileListColumnCount); });
            if (held) {
                LWindowPrepareFirstFrame(this);
            } else {
                LPaintShownWindows();
            }
        });
        // Queued work ran meanwhile: a window that ended opens nothing.
        if (shutDown || !IsAlive()) return false;
    } else {
        QXDropEarlyListing();
    }
    // Read any other way, the archive may ask or tell something first: the
    // window is there before that.
    if (early.state != QXEarlyOpen::State::Listed) ShowWindowHeldForArchive();
    if (early.state == QXEarlyOpen::State::Cancelled) {
        ShowOpenCanceled();
        return false;
    }
    const bool readAhead = early.state == QXEarlyOpen::State::Listed;
    if (readAhead) {
        reading = std::move(early.archive);
        reading->owner = view;
    } else if (!sameArchive) {
        reading = MakeArchiveFor(absolute.c_str());
        if (!reading) {
            LString text;
            text.Format("The archive could not be processed.  %s", lastError.c_str());
            LMessageBoxParams box;
            box.Init(view, text.c_str(), "Error setting up the archive");
            box.alertStyle = kLAlertStyleCritical;
            LMessageBox(box);
            return false;
        }
    }
    // Reading the current archive again keeps the password the user gave.
    if (reading && reload && archive && archive->IsArchivePath(absolute.c_str()) && !archive->password.IsEmpty()) {
        reading->password = archive->password;
        reading->hasPassword = archive->hasPassword;
    }
    LArchiveBase* subject = reading ? reading.get() : archive.get();
    if (!readAhead && !ReadArchiveForOpen(reading, absolute.c_str(), subject)) return false;
    if (!quiet && !subject->errorText.IsEmpty()) {
        ShowWindowHeldForArchive();
        LMessageBoxParams box;
        box.Init(view, subject->errorText.c_str(), "Warning");
        LMessageBox(box);
    }

    // Remember where the user was, to come back to it after a reload.
    LShortString shownPath;
    if (sameArchive || reload) GetTreeItemPath(LTreeViewGetSelection(this, kMainFolderTree), shownPath);
    if (reading) {
        AdoptArchive(std::move(reading), absolute.c_str(), false);
    } else {
        ClearFolderInfo();
        LListViewDeleteAllRows(this, kMainFileList);
        LTreeViewDeleteAllItems(this, kMainFolderTree);
        folderInfo.emplace_back();
        LTreeNode* root =
            LTreeViewAddItemLastUnsorted(this, kMainFolderTree, currentArchiveFileName.c_str(), 0, 0, nullptr);
        recordNodes_.assign(1, root);
        LTreeViewSelectItem(this, kMainFolderTree, root);
        activePane = kMainFolderTree;
    }
    archiveValid = true;
    listingCut = archive->listingCut;
    editable = archive->IsEditable();
    // A command word runs before the window is built: the archive read and
    // current is all it uses, and there are no views to fill.
    if (!view) return true;

    QXFolderTotals totals;
    LTaskResult built = LTaskResult::Done;
    if (readAhead) {
        // The threads filling the records below the root, taken before the
        // records so that any left from before stop before theirs go.
        recordsRest_ = std::move(early.rest);
        folderInfo = std::move(early.records);
        totals = early.totals;
        // Only a start's open of the root paints its first frame before the
        // records below it are in (ShowHeldBackRows). Any other open, one
        // that goes back to a folder below the root and one that asks about
        // a split zip next has them all before it shows them.
        if (recordsRest_ && (!startupOpen_ || archive->multiVolume || !shownPath.IsEmpty())) {
            recordsRest_->Finish(folderInfo, totals);
            recordsRest_.reset();
        }
    } else {
        built = LRunProgressTask(view, "Loading ...", 0, [&](LWaitable& progress) {
            progress.SetStatusText("Loading Archive ...", 0);
            return QXBuildFolderRecords(&progress, archive->items, folderInfo, totals, archive->listedItemCount);
        });
    }
    if (built != LTaskResult::Done) {
        // A cancelled build shows the root alone.
        // Cleared first: an assignment into the first record would keep it
        // on the cancelled build's slab, and the slab with it.
        folderInfo.clear();
        folderInfo.emplace_back();
        totals = QXFolderTotals();
    }
    // A new archive is shown sorted by name ascending; a reload keeps the
    // list's sort. The tree follows the list's sort.
    if (!reload && !sameArchive) LListViewSorterSortByColumnDirection(this, kColumnName, true);
    BuildTree();

    ShowArchiveTotals(absolute.c_str(), totals);
    SetPartText(listingCut ? kListingCutText : "", 2);

    // Back to the folder shown before a reload, else the root.
    LTreeNode* show = recordNodes_.empty() ? nullptr : recordNodes_[0];
    if (!shownPath.IsEmpty()) {
        if (LTreeNode* before = TreeItemOfPath(shownPath.c_str())) show = before;
    }
    LTreeViewSelectItem(this, kMainFolderTree, show);
    // A start's archive shows the rows that fit first (ShowHeldBackRows); a
    // split zip's notice below would show them alone under its box.
    const bool rowsFirst = startupOpen_ && readAhead && !archive->multiVolume;
    FillFileList(show, rowsFirst ? kRowsShownFirst : 0);
    // An archive opens with the names first to the eye (the columns the
    // order puts in front of them stay a scroll to the left); a reload keeps
    // what the user scrolled to.
    if (!reload) LListViewScrollToColumn(this, kMainFileList, kColumnName);
    UpdateControls();
    RefreshStatusDetails(false);

    // A split zip cannot be edited: say so once, unless the user said enough.
    if (!quiet && strcasecmp(currentArchiveExtension.c_str(), ".zip") == 0 && archive->multiVolume) {
        char seen[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser("Settings", "DontShowSplitzipExplaination", "", seen);
        if (seen[0] == 0 || std::strcmp(seen, "0") == 0) {
            ShowWindowHeldForArchive();
            LMessageBoxParams box;
            box.Init(view,
                     "This is a split-zip archive and cannot be edited. If you want to add or remove files from this "
                     "archive you must first merge its parts into a single zip file. To do this click the \"Merge\" "
                     "command under the Tools menu.\nIf you wish to create a recovery file for this split-archive, "
                     "click \"Par2\" command under the Tools menu.",
                     "Splitzip Archive");
            box.suppressionShown = true;
            box.suppressionTitle.Set("Don't show this again.");
            LMessageBox(box);
            SettingsWriteStringCurrentUser("Settings", "DontShowSplitzipExplaination",
                                           box.suppressionState ? "1" : "0");
        }
    }
    return true;
}

bool MainDialog::OpenArchiveAtStartup(const char* path) {
    LShortString extension, usageKey;
    PathGetExtension(extension, path);
    usageKey.Format("op%s", extension.c_str());
    char folder[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "LoadFromFolder", "", folder);
    if (folder[0] == 0) {
        LShortString documents;
        GetDocumentsFolder(documents);
        std::strcpy(folder, documents.c_str());
    }
    SettingsWriteStringCurrentUser("Settings", "LoadFromFolder", folder);
    startupOpen_ = true;
    const bool opened = OpenArchive(path, true);
    startupOpen_ = false;
    if (!opened) {
        CompleteFolderRecords();
        // A window that ended meanwhile did not fail to open anything.
        if (!shutDown) LUsageStatsSetLastFailed(usageKey.c_str(), lastError.c_str());
        return false;
    }
    SettleOpenedArchive();
    ShowHeldBackRows();
    CountOpenAfterFrame(usageKey.c_str());
    return true;
}

void MainDialog::CountOpenAfterFrame(const char* usageKey) {
    pendingOpenCounts_.emplace_back(usageKey);
    // Well after the frame the open asked for: nothing waits for the count.
    SetTimer(kOpenCountTimer, 500);
}

void MainDialog::WritePendingOpenCounts() {
    KillTimer(kOpenCountTimer);
    std::vector<std::string> pending;
    pending.swap(pendingOpenCounts_);
    for (const std::string& key : pending) LUsageStatsIncrement(key.c_str());
}

void MainDialog::SettleOpenedArchive() {
    if (!recordNodes_.empty()) LTreeViewSelectItem(this, kMainFolderTree, recordNodes_[0]);
    UpdateControls();
    // The Extract-To field: the archive's folder unless the user keeps a
    // separate one; new archives are then offered beside this one.
    LShortString archiveFolder;
    PathGetFolder(archiveFolder, currentArchivePath.c_str());
    char separate[kSettingsTextSize] = {}, sameFolder[kSettingsTextSize] = {}, defaultFolder[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Extract", "Separate", "", separate);
    SettingsReadStringCurrentUser("Settings", "ExtractSameFolder", "", sameFolder);
    SettingsReadStringCurrentUser("Extract", "DefExtractFolder", "", defaultFolder);
    const bool keepsSeparate = separate[0] != 0 && std::strcmp(separate, "0") != 0;
    if (keepsSeparate) {
        const bool same = sameFolder[0] != 0 && std::strcmp(sameFolder, "0") != 0;
        SetControlText(kMainExtractToField, !same && defaultFolder[0] != 0 ? defaultFolder : archiveFolder.c_str());
    } else {
        SetControlText(kMainExtractToField, archiveFolder.c_str());
        SettingsWriteStringCurrentUser("Settings", "DefaultSavePath", archiveFolder.c_str());
    }
    // The window held for a start's archive comes up with it settled; the
    // bubble points at a button on screen.
    ShowWindowHeldForArchive();
    if (IsArchiveLoaded()) {
        const int shown = SettingsReadInt("Settings", "ExtractFilesBubbleCount", 0);
        if (shown < 8) {
            LControlShowBubble(this, kMainLargeExtract, "Use the Extract button to unzip your files from this archive.");
            SettingsWriteStringCurrentUser("Settings", "ExtractFilesBubbleCount", std::to_string(shown + 1).c_str());
        }
    }
}

void MainDialog::BuildTree() {
    recordNodes_.resize(folderInfo.size(), nullptr);
    if (recordNodes_.empty() || recordNodes_[0] == nullptr) return;
    LTreeViewBeginUpdates(this, kMainFolderTree);
    // Each folder's sub-folders in the order the file list gives names (its
    // direction when it is sorted by name), so that the tree and the list
    // beside it read alike; parents before their children.
    const bool ascending = LListViewSorterGetColumn(this) != kColumnName || LListViewSorterIsAscending(this);
    std::vector<std::int32_t> pending{0};
    while (!pending.empty()) {
        const QXFolderInfo& parent = folderInfo[static_cast<std::size_t>(pending.back())];
        pending.pop_back();
        std::vector<std::int32_t> children = parent.children;
        std::stable_sort(children.begin(), children.end(), [&](std::int32_t a, std::int32_t b) {
            return LCompareFileListTexts(kColumnName, ascending, folderInfo[static_cast<std::size_t>(a)].name.c_str(),
                                         folderInfo[static_cast<std::size_t>(b)].name.c_str()) < 0;
        });
        LTreeNode* parentNode = recordNodes_[static_cast<std::size_t>(&parent - folderInfo.data())];
        for (std::int32_t record : children) {
            const auto slot = static_cast<std::size_t>(record);
            if (slot >= folderInfo.size() || recordNodes_[slot] != nullptr) continue;
            recordNodes_[slot] = LTreeViewAddItemLastUnsorted(this, kMainFolderTree, folderInfo[slot].name.c_str(), 0,
                                                              static_cast<std::uint64_t>(record), parentNode);
            pending.push_back(record);
        }
    }
    LTreeViewEndUpdates(this, kMainFolderTree);
}

LTreeNode* MainDialog::NodeOfRecord(std::int32_t record) const {
    if (record < 0 || static_cast<std::size_t>(record) >= recordNodes_.size()) return nullptr;
    return recordNodes_[static_cast<std::size_t>(record)];
}

void MainDialog::ShowHeldBackRows() {
    if (!rowsHeldBack_ && !recordsRest_) return;
    // The frame the user sees first; input waits for the whole folder and
    // the records below it.
    LPaintShownWindows();
    // Rows still held back are all filled below, whatever the records say.
    const bool rowsToShow = rowsHeldBack_;
    CompleteFolderRecords();
    rowsHeldBack_ = false;
    if (shutDown || !IsAlive() || !rowsToShow) return;
    FillFileList(NodeOfRecord(shownRecord));
    UpdateControls();
    RefreshStatusDetails(false);
}

void MainDialog::CompleteFolderRecords() {
    if (!recordsRest_) return;
    QXFolderTotals totals;
    const bool changed = recordsRest_->Finish(folderInfo, totals);
    recordsRest_.reset();
    if (!changed || !view || shutDown || !IsAlive()) return;
    // A name listed twice in a folder was counted twice: the figures shown
    // are made again from the entries.
    ShowArchiveTotals(currentArchivePath.c_str(), totals);
    if (!rowsHeldBack_) FillFileList(NodeOfRecord(shownRecord));
    RefreshStatusDetails(false);
}

void MainDialog::ShowArchiveTotals(const char* path, const QXFolderTotals& totals) {
    const LStatusFigures figures = LComputeStatusFigures(FileSize(path), totals.totalSize, path);
    statusDetails.selectedFiles = 0;
    statusDetails.selectedFolders = 0;
    statusDetails.SetFigures(totals.files, totals.folders, TypeText(currentArchiveExtension.c_str()).c_str(),
                             figures.unit.c_str(), figures.ratio.c_str(), figures.sizeValue);
    statusDetails.Format(false);
    SetPartText(statusDetails.GetText(), 1);
}

void MainDialog::FillFileList(LTreeNode* item, std::size_t rowsFirst) {
    rowsHeldBack_ = false;
    if (!listReady) return;
    std::int32_t record = 0;
    if (item != nullptr) record = static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, item));
    if (record < 0 || static_cast<std::size_t>(record) >= folderInfo.size()) record = 0;
    LListViewDeleteAllRows(this, kMainFileList);
    shownRecord = record;
    LListViewBeginUpdates(this, kMainFileList);
    const QXFolderInfo& info = folderInfo[static_cast<std::size_t>(record)];
    std::vector<std::size_t> first;
    if (rowsFirst > 0 && info.entries.size() > 4 * rowsFirst && LListViewSorterGetColumn(this) == kColumnName)
        first = FirstEntriesByName(*this, info, rowsFirst, LListViewSorterIsAscending(this));
    rowsHeldBack_ = !first.empty();
    const std::size_t rows = rowsHeldBack_ ? first.size() : info.entries.size();
    LShortString compressed, original, percent, path, date, type, subFolders, subFiles, extension;
    // Entries stored together often share their time: its text is made once
    // for a run of them.
    std::int64_t datedTime = 0;
    bool dated = false;
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t index = rowsHeldBack_ ? first[row] : row;
        const QXFolderEntry& entry = info.entries[index];
        if (entry.name == "..") continue;
        std::uint64_t size = entry.size, packed = entry.packedSize;
        if (entry.isFolder) {
            const QXFolderContents contents = QXCountFolderContents(folderInfo, entry.record);
            size = contents.size;
            packed = contents.packedSize;
            subFolders.Format("%lu", static_cast<unsigned long>(contents.folders));
            subFiles.Format("%lu", static_cast<unsigned long>(contents.files));
            LShortString parent;
            PathGetFolder(parent, QXFolderOfEntry(folderInfo, info, entry).c_str());
            if (parent.IsEmpty()) {
                path.Set("");
            } else {
                path.Format("%s/", parent.c_str());
            }
            type.Set("File folder");
        } else {
            subFolders.Set("");
            subFiles.Set("");
            const std::string& folder = QXFolderOfEntry(folderInfo, info, entry);
            if (folder.empty()) {
                path.Set("");
            } else {
                path.Format("%s/", folder.c_str());
            }
            PathGetExtension(extension, entry.name.c_str());
            type.Set(extension.c_str()[0] == '.' ? extension.c_str() + 1 : extension.c_str());
        }
        LFormatKilobytes(packed, compressed);
        LFormatKilobytes(size, original);
        percent.Format("%llu", size == 0 ? 0ULL : static_cast<unsigned long long>(packed * 100 / size));
        if (!dated || entry.time != datedTime) {
            LFormatFileListDate(entry.time, date);
            datedTime = entry.time;
            dated = true;
        }
        const char* texts[kFileListColumnCount] = {entry.name.c_str(), compressed.c_str(), original.c_str(),
                                                   percent.c_str(),    path.c_str(),       date.c_str(),
                                                   type.c_str(),       subFolders.c_str(), subFiles.c_str()};
        int image = folderImage_;
        if (!entry.isFolder) {
            PathGetExtension(extension, entry.name.c_str());
            image = IconForExtension(extension.c_str(), entry.name.c_str());
        }
        LListViewAddRowWithData(this, kMainFileList, texts, kFileListColumnCount, image,
                                static_cast<std::uint64_t>(index) + 1);
    }
    LListViewEndUpdates(this, kMainFileList);
    LListViewRearrangeColumns(this, kMainFileList, kFileListColumnCount, kFileListColumnOrder);
    LListViewSorterSortByColumnDirection(this, LListViewSorterGetColumn(this), LListViewSorterIsAscending(this));
}

int MainDialog::IconForExtension(const char* extension, const char* fileName) {
    std::string key(extension);
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    auto known = iconIndexes_.find(key);
    if (known != iconIndexes_.end()) return known->second;
    int index = -1;
    if (icons_) {
        LGuiIcon icon;
        icon.LoadForFile(fileName);
        const std::uint32_t added = icons_->GetImageIndex(&icon.image, key.c_str());
        if (added != LLVFileExtensionImageList::kNoImage) index = static_cast<int>(added);
    }
    iconIndexes_.emplace(std::move(key), index);
    return index;
}

void MainDialog::GetTreeItemPath(LTreeNode* item, LShortString& path) {
    path.Set("");
    // The folder's record names it as the archive does; the tree's texts only
    // show the names (one that is not UTF-8 shows otherwise than it is stored).
    // The root stands for the archive itself.
    if (item == nullptr || LTreeViewGetParent(this, kMainFolderTree, item) == nullptr) return;
    const auto record = static_cast<std::size_t>(LTreeViewGetItemData(this, kMainFolderTree, item));
    if (record < folderInfo.size()) path.Set(folderInfo[record].path.c_str());
}

void MainDialog::CollectFolderItemPaths(LTreeNode* item, LStringList& list) {
    if (item == nullptr) return;
    const auto record = static_cast<std::int32_t>(LTreeViewGetItemData(this, kMainFolderTree, item));
    if (record < 0 || static_cast<std::size_t>(record) >= folderInfo.size()) return;
    // The record is copied first: the records may grow while the tree is walked.
    // Each level keeps only growable texts: a path of 4,095 bytes may nest two
    // thousand folders.
    const QXFolderInfo holder = folderInfo[static_cast<std::size_t>(record)];
    for (const QXFolderEntry& entry : holder.entries) {
        std::string full = QXFolderOfEntry(folderInfo, holder, entry);
        if (!entry.isFolder) {
            if (!full.empty() && full.back() != '/') full += '/';
            full += entry.name;
        }
        list.Add(full.c_str());
        if (!entry.isFolder) continue;
        for (LTreeNode* child = LTreeViewGetFirstChild(this, kMainFolderTree, item); child != nullptr;
             child = LTreeViewGetNextSibling(this, kMainFolderTree, child)) {
            const auto childRecord = static_cast<std::size_t>(LTreeViewGetItemData(this, kMainFolderTree, child));
            if (childRecord < folderInfo.size() && folderInfo[childRecord].path == full) {
                CollectFolderItemPaths(child, list);
                break;
            }
        }
    }
}

bool MainDialog::OnCancel() {
    if (LIsEmptyNewZipArchive(currentArchivePath.c_str())) {
        LMessageBoxParams box;
        box.Init(view, "The current zip file appears to be empty.  Would you like to delete it?",
                 "Delete Empty Archive?");
        box.button1.Set("Delete File");
        box.button2.Set("Cancel");
        box.button3.Set("Leave It");
        const int answer = LMessageBox(box);
        if (answer == 2) return false;
        if (answer == 1) unlink(currentArchivePath.c_str());
    }
    return true;
}
