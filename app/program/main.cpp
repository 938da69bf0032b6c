// The program's entry. It decides from its arguments before anything of the
// window stack is loaded: the process modes, the command words and (without
// a display) the start-up forms that do their work and end run here, with
// no window library mapped. Everything else is the window program, a
// library of this program loaded only then.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/headless/LBundleComponents.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LHeadlessStart.h"
#include "app/headless/LProcessEntry.h"
#include "app/headless/LProgramLibrary.h"
#include "app/headless/LEarlyListing.h"
#include "app/program/LWindowProgram.h"
#include "foundation/files/LProgramLog.h"
#include "foundation/files/LStagingRecord.h"
#include "foundation/startup/LStartupSingletons.h"
#include "foundation/system/LProgramEnvironment.h"
#include "net/LNetServices.h"
#include "services/core/crash/LCrashDetection.h"

namespace {

// What the log names this start: the process mode ("-exe", "-installer"...),
// a command word, or the window.
const char* ProcessModeText() {
    if (LProgramArgumentCount() >= 2) {
        const char* first = LProgramArguments()[1];
        if (first[0] == '-') return first;
        if (LStartsWithCommandWord()) return first;
    }
    return "window";
}

}  // namespace

int main(int argc, char** argv) {
    LCreateStartupSingletons();
    InitProcessEnvironment(argc, argv);
    // A crash starts the crash handler, which is not watched itself.
    if (!(argc == 2 && std::strcmp(argv[1], "-crashhandler") == 0)) InstallCrashExceptionHandler();
    LUpdateInstallationStamp();
    LLogProgramStart(ProcessModeText());
    int exitStatus = 0;
    if (LRunProcessMode(&exitStatus)) return exitStatus;
    // What a killed run left beside the user's files goes first.
    LSweepStagingLeftovers();

    const bool withoutWindow = LRunsWithoutWindow();
    if (!withoutWindow && !LHasGraphicalDisplay()) {
        std::fprintf(stderr,
                     "Tessary shows windows and needs a graphical display, but neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set.\n");
        return 1;
    }
    // A start for one archive reads it on a worker from here on, while the
    // window library and the toolkit load and the window is built.
    if (!withoutWindow) QXStartEarlyListingForArguments();
    InstallComponentsFromBundle();
    OpenComponentsFolderPermissions();
    // The e-mail senders (SMTP and the mail program) and the component
    // server, for the windows and the command words alike.
    LInstallNetServices();
    if (withoutWindow) return LRunWithoutWindow();
    const LProgramLibraryEntry run = LLoadProgramLibraryEntry(kLWindowProgramLibrary, kLWindowProgramEntry);
    if (run == nullptr) return 1;
    // Its objects live as long as the program: the library stays loaded.
    return run(argc, argv);
}
