#pragma once
// The installation part of the product services: the first-run step, the
// related programs of "-installrelated" and of the menu, the install of a
// program on demand and the desktop entry the installer asked for at exit.

#include "services/core/LProductServices.h"

class LInstallServices : public LProductServices {
public:
    bool RunFirstRunInstallStep() override;
    void InstallRelatedPrograms(std::uint32_t selection) override;
    void AddApplicationToDock() override;
    bool OpenRelatedProgramsWizard(LWindow* owner) override;
    // The suite window on the tab, modal over the owner (none: opened
    // without a window).
    bool OpenProgramSuite(LWindow* owner, const char* tab) override;
    LTaskResult DownloadInstallOnDemandComponent(LWaitable& progress, const void* request) override;
    LTaskResult InstallAndRunProgram(LWaitable& progress, const char* name, const char* arguments,
                                     const char* source) override;
};

// Installs the installation services as the product services (once).
void LInstallInstallServices();
