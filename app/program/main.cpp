// The program's entry: the process modes first, then the application.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/LAppDelegate.h"
#include "app/LBundleComponents.h"
#include "app/LCommandWords.h"
#include "app/LProcessEntry.h"
#include "app/LProgramServices.h"
#include "foundation/files/LProgramLog.h"
#include "foundation/startup/LStartupSingletons.h"
#include "foundation/system/LProgramEnvironment.h"
#include "net/LNetServices.h"
#include "platform/LApplicationLoop.h"
#include "platform/qt/LWindowApplication.h"
#include "services/LInstallServices.h"
#include "services/crash/LCrashDetection.h"
#include "ui/framework/LWindowInteraction.h"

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
    // The installation services answer the installer's process modes too.
    LInstallInstallServices();
    int exitStatus = 0;
    if (LRunProcessMode(&exitStatus)) return exitStatus;

    if (!LHasGraphicalDisplay()) {
        if (!LMustRunInThisProcess(LProgramArguments(), LProgramArgumentCount())) {
            std::fprintf(stderr,
                         "Tessary shows windows and needs a graphical display, but neither DISPLAY nor "
                         "WAYLAND_DISPLAY is set.\n");
            return 1;
        }
        // A command word (and a form that does its work and ends) works on a
        // server too: its windows go nowhere.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    InstallComponentsFromBundle();
    OpenComponentsFolderPermissions();
    // The e-mail senders (SMTP and the mail program) and the component
    // server, for the windows and the command words alike.
    LInstallNetServices();
    LInstallProgramServices();

    // The toolkit sees only the program's path: the arguments are the
    // program's own (a file named like a toolkit option stays a file). A
    // command word shows no window, display or not: its toolkit draws
    // offscreen and never connects to the display (by the toolkit's own
    // option, so the environment the word's child programs inherit stays).
    int toolkitCount = 1;
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    char* toolkitArguments[] = {argv[0], nullptr, nullptr, nullptr};
    if (LStartsWithCommandWord()) {
        toolkitArguments[toolkitCount++] = platformOption;
        toolkitArguments[toolkitCount++] = offscreen;
    }
    LWindowApplication application(toolkitCount, toolkitArguments);
    // With a display, questions, file panels' answers and progress show in
    // windows; command words keep the answers without a person.
    const bool windowed = LHasGraphicalDisplay() && !LStartsWithCommandWord();
    if (windowed) LInstallWindowInteraction(true);
    LAppDelegate delegate;
    LRunApplication(delegate);
    if (windowed) LInstallWindowInteraction(false);
    // A command word's outcome; 0 for every other start.
    return LCommandWordExitStatus();
}
