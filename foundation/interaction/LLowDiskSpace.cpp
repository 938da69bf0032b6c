/*
 * Offers ways out when a write runs out of room and repeats the work until it ends some other way.
 * LRunOfferingRoom runs the work and, when it reports lack of room, calls
 * LOfferRoomAfterFailedWrite; that builds a handler, lets LHandleSaveFailure ask and act, and
 * turns the resulting number into the next step. Emptying the trash and cleaning the caches run as
 * progress tasks, and LRunWatchedProgressTask supplies the flag that tells lack of room from other
 * failures.
 */
#include "foundation/interaction/LLowDiskSpace.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LDirectoryIterator.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LOutOfSpace.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/files/LTreeDelete.h"
#include "foundation/interaction/LProgressCursor.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/system/LApplications.h"

namespace {

constexpr int kProgressDialogWidth = 338;
constexpr const char* kLowDiskSpaceKey = "LowDiskSpc";
// The cursor shown while the trash is emptied.
constexpr int kBusyCursorImage = 350;

// Deletes every entry of a trash folder; Failed when something stayed.
LTaskResult EmptyTrashFolder(LWaitable& progress, const char* folder) {
    // A trash that lacks this folder has nothing in it to delete, so this counts as success.
    if (!LFolderExists(folder)) return LTaskResult::Done;
    LDirectoryIteratorAll entries;
    bool ok = true;
    for (bool more = entries.OpenFolderNoFollow(folder); more; more = entries.Next()) {
        if (entries.IsDotEntry()) continue;
        if (progress.IsSignalled()) return LTaskResult::Cancelled;
        struct stat st;
        LShortString path;
        if (!entries.EntryStatus(&st) || !entries.EntryPath(path)) {
            ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            // The deletion stands before the && so that it still runs after an earlier entry has
            // failed; the other order would skip every later one.
            ok = LDeleteFolderTreeForce(path.text) && ok;
        } else {
            ok = unlink(path.text) == 0 && ok;
        }
    }
    return ok ? LTaskResult::Done : LTaskResult::Failed;
}

LTaskResult EmptyTrashWork(LWaitable& progress) {
    progress.SetIndeterminate();
    progress.SetStatusText("Emptying the Trash folder...", 0);
    LSetProgressCursorImage(kBusyCursorImage);
    if (progress.IsSignalled()) return LTaskResult::Cancelled;
    LShortString trash;
    // no trash: nothing to empty
    if (!GetTrashFolder(trash)) return trash.IsEmpty() ? LTaskResult::Failed : LTaskResult::Done;
    // Remembers a failure in "files" while "info" is still emptied; a cancel returns at once.
    LTaskResult worst = LTaskResult::Done;
    for (const char* part : {"files", "info"}) {
        LShortString folder;
        if (!PathJoin(folder, trash.text, part)) return LTaskResult::Failed;
        LTaskResult result = EmptyTrashFolder(progress, folder.text);
        if (result == LTaskResult::Cancelled) return result;
        if (result != LTaskResult::Done) worst = result;
    }
    LShortString sizes;
    // In the freedesktop layout this file caches the sizes of trashed directories; it may be
    // absent, and its removal does not affect the answer.
    if (PathJoin(sizes, trash.text, "directorysizes")) unlink(sizes.text);
    return worst;
}

}  // namespace

// LHandleSaveFailure switches on these ids, so an id changed or added here needs its case there;
// one without a case ends as giving up.
const LSaveFailureChoice kSaveFailureChoices[kSaveFailureChoiceCount] = {
    {300, "Empty recycle bin and try again", "Free up some space by emptying the recycle bin and try again"},
    {304, "Delete temporary files and try again", "Free up some space by deleting temporary files and try again"},
    {301, "Choose a different location", "Choose another disk, such as a USB drive with sufficient free space"},
    {302, "Explore your hard drive", "Open the file manager to manually delete files and make more space"},
    {303, "Try again", "Free up some space manually and try again"},
    {-1, "Cancel", "Close this dialog and do not save"},
};

LSaveFailureHandler::LSaveFailureHandler(void* ownerView, const char* failedPath) : owner(ownerView) {
    path.Set(failedPath);
}

namespace {

LSaveFailureChooser theChooser = nullptr;

}  // namespace

LSaveFailureChooser LSetSaveFailureChooser(LSaveFailureChooser chooser) {
    LSaveFailureChooser previous = theChooser;
    theChooser = chooser;
    return previous;
}

int LSaveFailureHandler::ShowChoices() {
    if (theChooser) return theChooser(*this);
    std::fprintf(stderr, "Low Disk Space: %s %s (%s) -> Cancel\n", title.text, message.text, path.text);
    return -1;
}

int LHandleSaveFailure(LSaveFailureHandler& handler) {
    for (;;) {
        switch (handler.ShowChoices()) {
        case 300:
            // The answer is 1 even when the trash was not fully emptied or the user cancelled: the
            // write is tried again, and if room is still short, LRunOfferingRoom asks anew.
            if (LEmptyTrash(handler.owner)) LUsageStatsIncrement(kLowDiskSpaceKey);
            LUsageStatsSetLastFailed(kLowDiskSpaceKey, "EmptyRecycleBin");
            return 1;
        case 301:
            return 3;
        case 302: {
            LShortString root;
            PathGetRoot(root, handler.path.text);
            if (!LRevealInFinder(root.text)) LOpenContainingFolder(root.text);
            // Leaves only the switch, so the loop shows the choices again.
            break;  // and ask again
        }
        case 303:
            return 1;
        case 304:
            LRunProgressTask(handler.owner, "Deleting Temporary Files", kProgressDialogWidth,
                             [](LWaitable& progress) { return LCleanCachesFolder(&progress); });
            LUsageStatsIncrement(kLowDiskSpaceKey);
            return 2;
        case -1:
            LUsageStatsSetLastFailed(kLowDiskSpaceKey, "NoFreeSpace");
            return 0;
        // An id that is not in the table gives up too, but without noting it in the usage
        // statistics.
        default:
            return 0;
        }
    }
}

LOutOfRoomStep LOfferRoomAfterFailedWrite(void* ownerView, const char* path) {
    LSaveFailureHandler handler(ownerView, path);
    switch (LHandleSaveFailure(handler)) {
    case 1:
    case 2:
        return LOutOfRoomStep::TryAgain;
    case 3:
        return LOutOfRoomStep::Elsewhere;
    default:
        return LOutOfRoomStep::GiveUp;
    }
}

LOfferingRoomEnd LRunOfferingRoom(void* ownerView, const char* where,
                                  const std::function<LTaskResult(bool& outOfSpace)>& work) {
    for (;;) {
        // Starts false in every round, so that a failure for another reason after a clean-up is
        // not taken for lack of room.
        bool outOfSpace = false;
        const LTaskResult result = work(outOfSpace);
        if (result == LTaskResult::Done) return LOfferingRoomEnd::Done;
        if (result == LTaskResult::Cancelled) return LOfferingRoomEnd::Cancelled;
        if (!outOfSpace) return LOfferingRoomEnd::Failed;
        switch (LOfferRoomAfterFailedWrite(ownerView, where)) {
        case LOutOfRoomStep::TryAgain:
            // Goes to the enclosing loop and runs the whole work again, with no limit on the
            // rounds.
            continue;
        case LOutOfRoomStep::Elsewhere:
            return LOfferingRoomEnd::Elsewhere;
        case LOutOfRoomStep::GiveUp:
            return LOfferingRoomEnd::Failed;
        }
    }
}

LTaskResult LRunWatchedProgressTask(void* ownerView, const char* title, bool& outOfSpace,
                                    const std::function<LTaskResult(LWaitable&)>& body) {
    return LRunProgressTask(ownerView, title, 0, [&](LWaitable& progress) {
        LOutOfSpaceWatch watch;
        const LTaskResult result = body(progress);
        // Read while the watch still exists, just after the body. If the body is never run, the
        // caller's flag keeps its value, so it should start out false, as in LRunOfferingRoom.
        outOfSpace = watch.Seen();
        return result;
    });
}

bool LEmptyTrash(void* ownerView) {
    // A cancel and an entry that stayed both give false.
    return LRunProgressTask(ownerView, "Emptying Trash", kProgressDialogWidth, EmptyTrashWork) == LTaskResult::Done;
}
