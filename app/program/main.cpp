// The program's entry. It decides from its arguments before anything of the
// window stack is loaded: the process modes, the command words and (without
// a display) the start-up forms that do their work and end run here, with
// no window library mapped. Everything else is the window program, a
// library of this program loaded only then.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/headless/LBundleComponents.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LHeadlessStart.h"
#include "app/headless/LProcessEntry.h"
#include "app/program/LWindowProgram.h"
#include "foundation/files/LBundle.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LProgramLog.h"
#include "foundation/startup/LStartupSingletons.h"
#include "foundation/system/LProgramEnvironment.h"
#include "net/LNetServices.h"
#include "services/crash/LCrashDetection.h"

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

// Loads the window program beside the program's own libraries and runs it.
int RunWindowProgram(int argc, char** argv) {
    LShortString folder, library;
    if (!LGetBundleLibraryPath(folder) || !PathJoin(library, folder.c_str(), kLWindowProgramLibrary)) {
        std::fprintf(stderr, "Tessary cannot find its window library.\n");
        return 1;
    }
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "Tessary cannot load its window library: %s\n", dlerror());
        return 1;
    }
    auto* run = reinterpret_cast<LWindowProgramEntry>(dlsym(handle, kLWindowProgramEntry));
    if (run == nullptr) {
        std::fprintf(stderr, "Tessary's window library has no entry: %s\n", dlerror());
        return 1;
    }
    // The library stays loaded until the process ends: its objects live
    // as long as the program.
    return run(argc, argv);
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

    const bool withoutWindow = LRunsWithoutWindow();
    if (!withoutWindow && !LHasGraphicalDisplay()) {
        std::fprintf(stderr,
                     "Tessary shows windows and needs a graphical display, but neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set.\n");
        return 1;
    }
    InstallComponentsFromBundle();
    OpenComponentsFolderPermissions();
    // The e-mail senders (SMTP and the mail program) and the component
    // server, for the windows and the command words alike.
    LInstallNetServices();
    if (withoutWindow) return LRunWithoutWindow();
    return RunWindowProgram(argc, argv);
}
