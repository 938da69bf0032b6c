/*
 * Empty steps: the launch goes on and nothing is installed.
 */
#include "services/LInstallationSteps.h"

bool RunFirstRunInstallStep() { return true; }

void InstallRelatedPrograms() {}

void RunCrashHandler() {}

void AddApplicationToDock() {}
