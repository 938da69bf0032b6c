// What follows an extraction: the report of its result, the success dialog,
// unpacking an archive that was inside the archive, and removing the folder
// a failed extraction had made.
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/window/MainDialog.h"
#include "app/window/MainDialogRules.h"
#include "archive/LArchiveBase.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LPath.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/LSplitTest.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LListViewFunctions.h"

namespace {

// The Open File hint after an extraction is shown at most this many times.
constexpr int kOpenHintTimes = 5;

// True only when the stored text is exactly "0". A key that was never written reads as the empty
// default and counts as not zero, so the options tested with this are on until a "0" is stored.
bool SettingIsZero(const char* section, const char* key) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, key, "", value);
    return std::strcmp(value, "0") == 0;
}

}  // namespace

// All three must hold: an archive object, a path, and a file still at that path. Otherwise the
// user is told and the caller gets false; nothing of the window's state is changed here.
bool MainDialog::CheckArchiveExists() {
    if (archive && !currentArchivePath.IsEmpty() && LFileExists(currentArchivePath.c_str())) return true;
    LShortString text;
    text.Format("The archive is missing at the following location: \"%s\".", currentArchivePath.c_str());
    LMessageBoxParams box;
    box.Init(view, text.c_str(), "Archive Missing");
    LMessageBox(box);
    return false;
}

// Does nothing unless both the target and the first created folder are known. With "/a/b" created
// and "/a/b/c/d" as target, it removes d, then c, then b, and stops there because b is the created
// folder; "/a" is never tried.
void MainDialog::RemoveCreatedExtractFolder() {
    if (extractCreatedFolder.empty() || extractTarget.empty()) return;
    // From the target up to the first folder the command made; rmdir leaves
    // every folder that holds something.
    std::string folder = extractTarget;
    for (;;) {
        // The first folder that can't be removed ends the walk, since its parents still hold it
        // and could not be removed either.
        if (rmdir(folder.c_str()) != 0) break;
        if (folder == extractCreatedFolder) break;
        const std::size_t slash = folder.find_last_of('/');
        // A path no longer than the created folder, yet different from it, can't lie below it.
        // Stopping here keeps the walk from climbing into folders the command did not make.
        if (slash == std::string::npos || slash == 0 || folder.size() <= extractCreatedFolder.size()) break;
        folder.resize(slash);
    }
    // Forgotten once handled, so a second call returns at the top.
    extractCreatedFolder.clear();
}

// The texts come from the member archive, so it must be the one that was extracted;
// OfferInflateInnerArchive swaps its inner archive in for this call.
void MainDialog::ShowExtractionResult(LArchiveResult result, bool severalPaths, bool direct,
                                      const LExtractOptions& /*options*/, const char* destination) {
    LShortString key;
    // An extension of ".zip" counts under "add.zip"; every unknown type shares "add.unsup". A
    // cancelled extraction is counted neither as a success nor as a failure.
    key.Format("add%s", LIsKnownArchiveType(currentArchiveExtension.c_str()) ? currentArchiveExtension.c_str() : ".unsup");
    if (result == LArchiveResult::Done) {
        LUsageStatsIncrement(key.c_str());
    } else if (result != LArchiveResult::Cancelled) {
        LUsageStatsSetLastFailed(key.c_str(), nullptr);
    }
    LMessageBoxParams box;
    switch (result) {
    case LArchiveResult::Done:
        // The folder now holds the user's files, so it is only forgotten, not removed; a later
        // failure must not find it here.
        extractCreatedFolder.clear();
        // Done can still carry a warning text, which then replaces the success dialog. Quiet mode
        // drops both, but not the messages for a cancelled or failed extraction below.
        if (archive->errorText.IsEmpty() || quiet) {
            if (!quiet) ShowExtractionComplete(severalPaths, direct, destination);
            return;
        }
        box.Init(view, archive->errorText.c_str(), "Extraction Warning");
        box.alertStyle = kLAlertStyleWarning;
        LMessageBox(box);
        return;
    case LArchiveResult::Cancelled:
        RemoveCreatedExtractFolder();
        box.Init(view, "File extraction was canceled.", "Cancel");
        LMessageBox(box);
        return;
    default:
        // The empty folders go before the message opens, so they are already gone while it waits
        // for an answer.
        RemoveCreatedExtractFolder();
        box.Init(view,
                 !archive->errorText.IsEmpty()
                     ? archive->errorText.c_str()
                     : "File extraction failed.  The archive may be corrupted, not readable, or in an incompatible "
                       "format.",
                 "Extraction fail");
        box.alertStyle = kLAlertStyleCritical;
        LMessageBox(box);
        return;
    }
}

void MainDialog::ShowExtractionComplete(bool twoButtons, bool direct, const char* destination) {
    // Where the files just extracted can be opened from, told a few times.
    std::int32_t x = 0, y = 0;
    // The count rises only when the tip is really shown. At a stored 4 it is shown once more and 5
    // is written, after which the test fails for good.
    const int openHints = SettingsReadInt("Settings", "ShowBubbleOpenTB", 0);
    if (openHints < kOpenHintTimes && toolBar != nullptr && toolBar->BubbleTipPoint(3072, &x, &y) &&
        LSplitTestVariable("TESSARYOpentbbubble")) {
        toolBar->ShowBubbleTip(3072, "Select a file from the list and click here to Open it");
        SettingsWriteStringCurrentUser("Settings", "ShowBubbleOpenTB", std::to_string(openHints + 1).c_str());
    }
    // Unless "ShowExtractFolder" is "0", the folder is opened without the question below. With "0"
    // and a direct extraction the choice stays at kClose and the method ends silently.
    enum { kOpenFolder, kClose, kOpenFile } choice = SettingIsZero("Settings", "ShowExtractFolder") ? kClose : kOpenFolder;
    if (SettingIsZero("Settings", "ShowExtractFolder") && !direct) {
        LMessageBoxParams box;
        box.Init(view, "File extraction completed successfully.", "Extraction Complete");
        box.button1.Set("Open Folder");
        box.button2.Set("Close");
        if (!twoButtons) box.button3.Set("Open File");
        const int answer = LMessageBox(box);
        // Any answer but the first and third button counts as Close.
        choice = answer == 1 ? kOpenFolder : answer == 3 ? kOpenFile : kClose;
    }
    if (choice == kOpenFile) {
        const QXFolderEntry* entry = EntryOfRow(LListViewGetFirstSelectedRow(this, kMainFileList));
        LShortString path;
        if (entry != nullptr && PathJoin(path, destination, entry->name.c_str())) OpenURL(path.c_str());
        return;
    }
    if (choice != kOpenFolder) return;
    if (!direct) {
        OpenURL(destination);
        return;
    }
    // Only direct extractions get here. The text written at the end is "0" if the dialog was
    // already off or the box was ticked just now, and "1" otherwise.
    const bool wasOff = SettingIsZero("Settings", "ShowExtractionSuccessful");
    bool dontShow = wasOff;
    if (!wasOff) {
        LMessageBoxParams box;
        box.Init(view, "File(s) successfully extracted", "Extraction Successful");
        box.button1.Set("Open Output Folder");
        box.button2.Set("OK");
        box.suppressionShown = true;
        box.suppressionTitle.Set("Don't show this again.");
        if (LMessageBox(box) == 1) OpenExtractFolder(destination);
        dontShow = box.suppressionState;
    }
    SettingsWriteStringCurrentUser("Settings", "ShowExtractionSuccessful", dontShow ? "0" : "1");
}

// Returns true only if the inner archive was fully extracted; declining, a type that isn't offered
// and every failure on the way give false.
bool MainDialog::OfferInflateInnerArchive(const char* item, const char* destination, bool direct,
                                          const LExtractOptions& options) {
    LShortString extension;
    PathGetExtension(extension, item);
    if (!LIsKnownArchiveType(extension.c_str()) || strcasecmp(extension.c_str(), ".img") == 0) return false;
    LShortString question;
    question.Format("Do you want to inflate %s to %s", item, destination);
    if (!LMessageBoxAsk(view, question.c_str(), "Confirm Inflate", "Inflate", "Cancel")) return false;

    const bool wasOff = SettingIsZero("Settings", "ShowExtractionSuccessful");
    // Switched off for the time of the inner extraction, so that ShowExtractionComplete does not
    // add its own success dialog. The last write of this method puts the earlier state back, so no
    // return may be added in between.
    SettingsWriteStringCurrentUser("Settings", "ShowExtractionSuccessful", "0");
    bool done = false;
    std::string temporary = archive->temporaryFolder.IsEmpty() ? "/tmp" : archive->temporaryFolder.c_str();
    temporary += "/0XXXXXX";
    // mkdtemp replaces the six X characters in place, so from here on the string holds the name of
    // the real folder.
    if (mkdtemp(temporary.data()) != nullptr) {
        LStringList names(2);
        names.Add(item);
        LExtractOptions innerOptions = options;
        innerOptions.baseFolder.Set("");
        LShortString extracted;
        if (archive->ExtractFiles(currentArchivePath.c_str(), temporary.c_str(), &names, innerOptions) ==
                LArchiveResult::Done &&
            PathJoin(extracted, temporary.c_str(), item)) {
            std::unique_ptr<LArchiveBase> inner(CreateArchiveForExtension(extension.c_str(), extracted.c_str()));
            if (inner && inner->ready) {
                inner->owner = view;
                inner->SetArchivePath(extracted.c_str());
                bool passwordSettled = true;
                // The password is settled before the contents are read. A ".zip" is also prompted
                // for when its stored password fails the check, even if it does not report itself
                // as protected.
                if (inner->IsPasswordProtected(extracted.c_str()) ||
                    (strcasecmp(extension.c_str(), ".zip") == 0 && !inner->CheckStoredPassword())) {
                    passwordSettled = PromptForPassword(inner.get());
                }
                if (passwordSettled && inner->ReadContents(extracted.c_str(), view) == LArchiveResult::Done) {
                    const LArchiveResult result = inner->ExtractAll(extracted.c_str(), destination, innerOptions);
                    done = result == LArchiveResult::Done;
                    // ShowExtractionResult reads the error text of the member archive, so the
                    // inner one takes its place for the call. The second swap must follow, or the
                    // window would lose its own archive when inner is destroyed.
                    std::swap(archive, inner);
                    ShowExtractionResult(result, false, direct, innerOptions, destination);
                    std::swap(archive, inner);
                }
            }
        }
        // Runs after the inner archive object is gone, and for every outcome once the folder was
        // made.
        LDeleteFolderTreeForce(temporary.c_str());
    }
    SettingsWriteStringCurrentUser("Settings", "ShowExtractionSuccessful", wasOff ? "0" : "1");
    return done;
}
