// The window program's entry, called by the program's entry once it has
// found that the start needs a window.

#include <string_view>

#include "app/LAppDelegate.h"
#include "app/LProgramServices.h"
#include "app/headless/LEarlyListing.h"
#include "app/headless/LCommandWords.h"
#include "app/program/LWindowProgram.h"
#include "foundation/system/LProgramEnvironment.h"
#include "platform/LApplicationLoop.h"
#include "platform/qt/LWindowApplication.h"
#include "services/LInstallServices.h"
#include "services/core/LProductServices.h"
#include "services/core/LStartFlags.h"
#include "ui/framework/LWindowInteraction.h"

extern "C" __attribute__((visibility("default"))) int TessaryRunWindowProgram(int argc, char** argv) {
    // The installation services answer the installer's windows too.
    LInstallInstallServices();
    if (argc >= 2 && std::string_view(argv[1]).starts_with("-installrelated") && LRelatedProgramsSelection() != 0) {
        LGetProductServices().InstallRelatedPrograms(LRelatedProgramsSelection());
        return 0;
    }
    LInstallProgramServices();

    // The toolkit sees only the program's path: the arguments are the
    // program's own (a file named like a toolkit option stays a file).
    int toolkitCount = 1;
    char* toolkitArguments[] = {argv[0], nullptr};
    LWindowApplication application(toolkitCount, toolkitArguments);
    // Questions, file panels' answers and progress show in windows.
    LInstallWindowInteraction(true);
    LAppDelegate delegate;
    LRunApplication(delegate);
    QXDropEarlyListing();
    LInstallWindowInteraction(false);
    // The outcome of a start-up form that ends the program; 0 otherwise.
    return LCommandWordExitStatus();
}
