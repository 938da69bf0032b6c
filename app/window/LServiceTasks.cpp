/*
 * Wraps two member routines of the product services in free functions, because a progress task
 * keeps its worker as a plain function pointer; each constructor hands its wrapper and title on.
 */
#include "app/window/LServiceTasks.h"

#include "services/core/LProductServices.h"

namespace {

LTaskResult FetchVersionInfo(LWaitable& progress, void* argument) {
    return LGetProductServices().FetchVersionInfo(progress, argument);
}

LTaskResult InstallProgram(LWaitable& progress, const void* entry) {
    return LGetProductServices().DownloadInstallOnDemandComponent(progress, entry);
}

}  // namespace

LCheckingForUpdatesTask::LCheckingForUpdatesTask() : LProgressTaskOf(FetchVersionInfo, "Checking for Updates") {}

LInstallProgramTask::LInstallProgramTask() : LProgressTaskOf(InstallProgram, "Install Program") {}
