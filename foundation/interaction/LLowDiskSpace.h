#pragma once
// What the user can do when a save fails for lack of disk space, and
// emptying the trash.

#include <functional>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"

class LWaitable;

// One choice of the low-disk-space dialog.
struct LSaveFailureChoice {
    int id;
    const char* choice;
    const char* description;
};

// The choices in the order shown: 300 empty the trash, 304 delete temporary
// files, 301 choose another location, 302 explore the disk, 303 try again,
// -1 cancel.
inline constexpr int kSaveFailureChoiceCount = 6;
extern const LSaveFailureChoice kSaveFailureChoices[kSaveFailureChoiceCount];

// The failed save and how the choice is asked. The window framework derives
// a handler whose ShowChoices shows the command-link message box titled
// "Low Disk Space" with the title as its heading, the message and the choices.
class LSaveFailureHandler {
public:
    LSaveFailureHandler(void* ownerView, const char* path);
    virtual ~LSaveFailureHandler() = default;

    // Answers the chosen id (-1 when the dialog was closed or cancelled)
    // through the installed chooser. Without one there is nobody to ask: the
    // question goes to standard error and the answer is -1.
    virtual int ShowChoices();

    void* owner;
    LShortString path;                                               // the file that failed to save
    LShortString title{"Save Failed"};                               // the dialog's heading
    LShortString message{"Save failed due to insufficient free space."};
};

// How the choices are shown while windows exist: the window framework
// installs a chooser with its window interaction (null: none, the handler
// answers on its own). Answers the one it replaces. Main thread.
using LSaveFailureChooser = int (*)(LSaveFailureHandler& handler);
LSaveFailureChooser LSetSaveFailureChooser(LSaveFailureChooser chooser);

// Asks the handler and acts on the choice: 0 give up, 1 try again, 2
// temporary files deleted (try again), 3 choose another location.
// "Explore your hard drive" shows the path's first folder in the file manager
// and asks again.
int LHandleSaveFailure(LSaveFailureHandler& handler);

// What a command does after a write that ran out of room (LIsOutOfSpaceError,
// or an LOutOfSpaceWatch that saw one): the low-disk-space choices are
// offered for the path that failed, and the answer is the next step. Every
// command that writes offers them through here.
enum class LOutOfRoomStep {
    GiveUp,     // cancelled: the command reports its failure as it would have
    TryAgain,   // space was made (or the user made it): the same work again
    Elsewhere,  // the user wants another location for what is written
};
LOutOfRoomStep LOfferRoomAfterFailedWrite(void* ownerView, const char* path);

// How a piece of work run by LRunOfferingRoom ended.
enum class LOfferingRoomEnd { Done, Failed, Cancelled, Elsewhere };

// Runs the work (Done, Failed or Cancelled; it sets outOfSpace when it
// failed for lack of room). While it fails for lack of room at `where`, the
// choices are offered: after a clean-up it runs again, another location ends
// with Elsewhere (the caller lets the user choose one), and giving up ends
// with Failed.
LOfferingRoomEnd LRunOfferingRoom(void* ownerView, const char* where,
                                  const std::function<LTaskResult(bool& outOfSpace)>& work);

// A progress task (LRunProgressTask) whose body's writes are watched with an
// LOutOfSpaceWatch: outOfSpace tells whether one failed for lack of room.
LTaskResult LRunWatchedProgressTask(void* ownerView, const char* title, bool& outOfSpace,
                                    const std::function<LTaskResult(LWaitable&)>& body);

// Empties the user's trash (the freedesktop trash in $XDG_DATA_HOME/Trash)
// under an "Emptying Trash" progress dialog, with cursor image 350 shown. True when it was emptied and the
// user did not cancel.
bool LEmptyTrash(void* ownerView);
