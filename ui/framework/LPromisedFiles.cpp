/*
 * Takes in the files of a drag whose source writes them only on demand. It makes a paste folder,
 * names it to the pasteboard, asks the source for its promise, lets the user choose where the
 * files end up, and waits in a progress task until they have come. A single state links successive
 * calls: a call for the remembered drag reuses its folder, answers with the paths already
 * received, or fails without a question after a refusal. The folder is named before the promise is
 * requested, because the source has to know where to write.
 */
#include "ui/framework/LPromisedFiles.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/apps/LFileWaitJob.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "ui/framework/LClipboard.h"
#include "ui/framework/LDragDrop.h"
#include "ui/framework/LFilePanels.h"
#include "ui/framework/LPasteboard.h"

namespace {

struct PromisedDrag {
    std::uint64_t drag = 0;              // the drag the state belongs to; 0: none
    std::string pasteFolder;
    std::vector<std::string> received;
    // Also set when the wait for the files failed, not only when the user cancelled.
    bool refused = false;
};

PromisedDrag theState;

// Leaves received and refused as they are; with the drag number at 0, the next call to
// LDropReceivePromisedFiles clears them before it does anything else.
void Forget() {
    theState.drag = 0;
    theState.pasteFolder.clear();
}

// A new private folder (0700) in the caches folder; empty when none can be made.
std::string MakePasteFolder() {
    LShortString caches, folder;
    // mkdtemp replaces the six X in the buffer itself, so folder holds the real name afterwards.
    if (!GetCachesFolder(caches) || !PathJoin(folder, caches.c_str(), "0XXXXXX")) return std::string();
    return mkdtemp(folder.text) ? std::string(folder.c_str()) : std::string();
}

// An empty list gives true, so the caller tests for that first.
bool AllStillThere(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (!LFileExists(file.c_str())) return false;
    }
    return true;
}

// Asks where the files go: true with the destination ("" for the paste
// folder itself), false when the user cancelled.
bool AskDestination(void* owner, const std::string& pasteFolder, std::string* destination) {
    LString text;
    text.Format("The source application will copy the files to this folder:\r\n\"%s\"\r\n\r\nClick \"Copy\" to "
                "proceed. You may optionally choose to move them to a different folder. Click \"Move to folder\" "
                "to select the location for this.",
                pasteFolder.c_str());
    // Cancelling the folder panel comes back to this question; only Copy, a refusal or a chosen
    // folder leaves the loop.
    for (;;) {
        LMessageBoxParams params;
        params.Init(owner, text.c_str(), "Source Application Destination Folder");
        params.button1.Set("Copy");
        params.button2.Set("Cancel");
        params.button3.Set("Move to folder...");
        switch (LMessageBox(params)) {
            case 1: destination->clear(); return true;
            // Leaves the switch only and goes on to the folder panel below.
            case 3: break;
            default: return false;
        }
        char folder[kSettingsTextSize];
        SettingsReadString(kSettingsCurrentUser, "Settings", "PasteboardPromisedFilesDestinationFolder",
                           pasteFolder.c_str(), folder);
        const bool canCreateFolders = true;
        if (LShowChooseFolderPanel(static_cast<LNativeView*>(owner), folder, "Select Destination Folder",
                                   &canCreateFolders, nullptr, nullptr)) {
            SettingsWriteString(kSettingsCurrentUser, "Settings", "PasteboardPromisedFilesDestinationFolder", folder);
            *destination = folder;
            return true;
        }
    }
}

}  // namespace

// The same drag then counts as new: it gets another folder and the user is asked again.
void LDropForgetPromisedFiles() {
    theState = PromisedDrag{};
}

LTaskResult LDropReceivePromisedFiles(const LDragInfo& drag, LStringList* files) {
    if (theState.drag == 0) {
        theState.pasteFolder.clear();
        theState.received.clear();
        theState.refused = false;
    }
    files->Clear();

    LPasteboard* pasteboard = drag.pasteboard;
    std::uint64_t count = 0;
    if (pasteboard) pasteboard->Synchronize();
    if (!pasteboard || drag.drag == 0 || !pasteboard->GetItemCount(&count) || count == 0) {
        Forget();
        return LTaskResult::Failed;
    }
    int promised = 0;
    // Items count from 1, so the last index is count itself. Of three items where two carry the
    // flavor, promised becomes 2, and the wait below expects two files.
    for (std::uint64_t index = 1; index <= count; ++index) {
        if (LClipboard::CopyItemFlavorData(pasteboard, index, kLPromisedDragItemType, nullptr, true)) ++promised;
    }
    if (promised == 0) {
        Forget();
        return LTaskResult::Failed;
    }
    std::vector<std::string> firstFlavors;
    if (!pasteboard->GetItemFlavors(1, &firstFlavors)) return LTaskResult::Failed;

    const bool newDrag = drag.drag != theState.drag;
    if (newDrag) {
        const std::string folder = MakePasteFolder();
        if (!pasteboard->SetPasteLocation(folder.c_str())) {
            if (!folder.empty()) LDeleteFolderFiles(folder.c_str());
            return LTaskResult::Failed;
        }
        // Recorded only once the pasteboard has taken the folder. A failure above therefore leaves
        // the drag unremembered, and the next call tries again with a fresh folder.
        theState.drag = drag.drag;
        theState.pasteFolder = folder;
        theState.received.clear();
        theState.refused = false;
    } else if (theState.refused) {
        return LTaskResult::Failed;
    }

    std::string promise;
    // Only success matters here: the URL is not used afterwards, as the files are found by
    // watching the paste folder. On failure the drag is forgotten, so a later call starts over.
    if (!LClipboard::CopyItemFlavorData(pasteboard, 1, kLPromisedFileUrlType, &promise, false)) {
        Forget();
        return LTaskResult::Failed;
    }
    // If even one received file is gone, the whole list is given up and the user is asked again,
    // with the same paste folder.
    if (!newDrag && !theState.received.empty() && AllStillThere(theState.received)) {
        for (const std::string& file : theState.received) files->Add(file.c_str());
        return LTaskResult::Done;
    }

    void* owner = drag.view;
    std::string destination;
    if (!AskDestination(owner, theState.pasteFolder, &destination)) {
        LDeleteFolderFiles(theState.pasteFolder.c_str());
        // The drag number stays set, which is what lets the next call recognise this drag and fail
        // before asking.
        theState.refused = true;
        return LTaskResult::Cancelled;
    }

    LFileWaitJob job;
    job.watchedFolder.Set(theState.pasteFolder.c_str());
    // An empty target stands for leaving the files in the paste folder.
    job.targetFolder.Set(destination.c_str());
    job.expected = promised;
    job.idleLimitSeconds = kLPromisedFilesIdleLimitSeconds;
    const LTaskResult result =
        LRunProgressTask(owner, "Getting Files From Source Application", 0,
                         [&](LWaitable& progress) { return WaitForFilesAndMove(&progress, &job); });

    files->Clear();
    // Emptied before the result is looked at, so a wait that failed leaves no older paths behind.
    theState.received.clear();
    if (result == LTaskResult::Cancelled) {
        theState.refused = true;
        return LTaskResult::Cancelled;
    }
    if (result != LTaskResult::Done) {
        // The source never delivered; the paste folder went with the wait,
        // and the drop of this drag is not asked about again.
        theState.refused = true;
        return LTaskResult::Failed;
    }
    // The files in the order they arrived.
    for (auto file = job.files.rbegin(); file != job.files.rend(); ++file) {
        files->Add(file->path.c_str());
        theState.received.push_back(file->path);
    }
    if (LMessageBoxAsk(owner, "Copying of files finished successfully. Would you like to see them in Finder?",
                       "Successful Copy From Source Application", "Show in Finder", "Cancel")) {
        // Whichever way this question is answered, the files have been received and the result is
        // Done.
        LRevealInFinder(destination.empty() ? theState.pasteFolder.c_str() : destination.c_str());
    }
    return LTaskResult::Done;
}
