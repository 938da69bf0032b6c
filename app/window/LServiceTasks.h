#pragma once
// The two service tasks of the product services that run in the progress
// dialog: "Checking for Updates" (the online version check's download) and
// "Install Program" (a program of the suite installed on demand). Each is a
// progress task whose work is the product services' routine; the argument is
// that routine's record.

#include "app/window/LProgressTask.h"
#include "foundation/threads/LTaskResult.h"

class LCheckingForUpdatesTask : public LProgressTask<LTaskResult, void> {
public:
    LCheckingForUpdatesTask();
};

class LInstallProgramTask : public LProgressTask<LTaskResult, const void> {
public:
    LInstallProgramTask();
};
