/*
 * Connects the product services to the installation code. LInstallInstallServices registers one
 * object, and its methods mostly pass their arguments on to free functions. InstallRelatedPrograms
 * does more, as it sets up the component server and a window application for itself, and
 * OpenRelatedProgramsWizard checks the server before it opens anything.
 */
#include "services/LInstallServices.h"

#include <cstdio>
#include <cstring>

#include "foundation/components/LComponentInstall.h"
#include "foundation/interaction/LInteraction.h"
#include "ui/framework/LWindow.h"

#include "net/components/LComponentServer.h"
#include "platform/qt/LWindowApplication.h"
#include "ui/framework/LWindowInteraction.h"
#include "services/LFirstRun.h"
#include "services/LRelatedProgramLaunch.h"
#include "services/core/LRelatedPrograms.h"
#include "services/LRelatedProgramsWizard.h"
#include "services/core/LStartFlags.h"
#include "services/suite/LSuiteDialog.h"

// The leading :: reaches the free function; without it the method would call itself without end.
bool LInstallServices::RunFirstRunInstallStep() { return ::RunFirstRunInstallStep(); }

void LInstallServices::InstallRelatedPrograms(std::uint32_t selection) {
    // The process mode runs before the program's own start: the window
    // system and the component server are started here.
    LSetRelatedProgramsSelection(selection);
    LInstallComponentServer();
    if (!LGetComponentSource()->IsConfigured()) {
        std::fprintf(stderr, "%s\n", kInstallOnDemandNotAvailable);
        return;
    }
    int count = 1;
    char name[] = "tessary";
    // Shaped like the arguments of main, with a null at the end. They are declared before the
    // application, so they outlive it.
    char* arguments[] = {name, nullptr};
    LWindowApplication application(count, arguments);
    // Switched on only while the application exists, and off again before it is destroyed at the
    // return.
    LInstallWindowInteraction(true);
    RunRelatedProgramsInstaller();
    LInstallWindowInteraction(false);
}

void LInstallServices::AddApplicationToDock() { ::AddApplicationToDock(LApplicationPath()); }

bool LInstallServices::OpenRelatedProgramsWizard(LWindow* owner) {
    LComponentSource* source = LGetComponentSource();
    if (source == nullptr || !source->IsConfigured()) {
        LMessageBoxParams box;
        box.Init(owner ? owner->view : nullptr, kInstallOnDemandNotAvailable, kRelatedPageTitle);
        LMessageBox(box);
        return false;
    }
    // Nothing left to install counts as success; false is kept for a component server that is not
    // configured.
    if (CountMissingRelatedPrograms() == 0) return true;
    ShowOptionalProgramsWizard(owner);
    return true;
}

bool LInstallServices::OpenProgramSuite(LWindow* owner, const char* tab) {
    LOpenSuiteDialog(owner, tab);
    return true;
}

LTaskResult LInstallServices::DownloadInstallOnDemandComponent(LWaitable& progress, const void* request) {
    if (request == nullptr) return LTaskResult::Failed;
    // The cast cannot check the type: request must point to an InstallOnDemandRequest.
    return ::DownloadInstallOnDemandComponent(progress, *static_cast<const InstallOnDemandRequest*>(request));
}

void LInstallInstallServices() {
    // Static, so the registered pointer stays valid after this function returns.
    static LInstallServices services;
    LSetProductServices(&services);
}

LTaskResult LInstallServices::InstallAndRunProgram(LWaitable& progress, const char* name, const char* arguments,
                                                   const char* source) {
    return LInstallAndRunRelatedProgram(progress, name, arguments ? arguments : "", source);
}
