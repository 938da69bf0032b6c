#pragma once
// Pieces the command words and the start-up forms share with the main
// window: a folder made for an extraction (and taken away again when it
// fails), the add of folders and files inside "Adding Files ..." tasks, the
// archive's reason on standard error, and work without anybody to ask.

#include <string>
#include <vector>

#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"
#include "foundation/threads/LInterruptSignals.h"

class LArchiveBase;

inline constexpr const char kLAddingFilesTitle[] = "Adding Files ...";

// The folder made (with its missing parents) for a piece of work, so that a
// failure can take it away again, the highest of the folders it made with
// everything below it; nothing is removed that was there before.
class LMadeFolder {
public:
    // False when the folder is not there afterwards (errno says why).
    bool Make(const char* path);
    void RemoveWhenMade();
    // As RemoveWhenMade when nothing but folders is below the folder made:
    // whole files a failed extraction wrote there stay.
    void RemoveWhenMadeAndHoldsNoFile();

private:
    LShortString path_;
    bool made_ = false;
};

// Adds the files and folders (absolute paths), each folder with everything
// below it, each under its own name at the archive's root, inside
// "Scanning for Files ..." and "Adding Files ..." tasks over the owner view
// (null without a window), leaving out what the "Ignore Files" settings
// leave out, at every depth. False at the first failure (the archive's
// errorText says why). The existing paths of leaveOut are never taken.
bool LAddToArchive(void* ownerView, LArchiveBase& archive, const std::vector<std::string>& paths,
                   const std::vector<std::string>& leaveOut = {});

// What the archive said about its last failure, on standard error, unless
// it only repeats or sums up the lines the work told there since the last
// call (LTakeToldErrors).
void LTellArchiveReason(const LArchiveBase& archive);

// While it lives, questions get the answer a cancel gives (printed to
// standard error) and progress shows nowhere, whatever was installed.
// SIGINT, SIGTERM and SIGHUP cancel the work as a progress window's Cancel
// would (the work removes what it had begun); once one came, every later
// task ends as cancelled before it starts, and Interrupted() says so.
class LUnattendedWork : private LProgressTaskRunner {
public:
    LUnattendedWork();
    ~LUnattendedWork() override;
    LUnattendedWork(const LUnattendedWork&) = delete;
    LUnattendedWork& operator=(const LUnattendedWork&) = delete;

    // True once one of the signals came.
    static bool Interrupted();
    // When it was interrupted: the line that says so on standard output,
    // and the failure noted for the exit status.
    static void TellInterruption();

private:
    LTaskResult RunProgressTask(void* ownerView, const char* title, int width, const LProgressWork& work) override;

    LInterruptSignals signals_;
    LInteractionAnswerer* answerer_;
    LProgressTaskRunner* runner_;
};
