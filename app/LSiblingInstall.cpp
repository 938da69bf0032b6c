#include "app/LSiblingInstall.h"

#include "foundation/text/LString.h"
#include "services/LProductServices.h"

namespace {

LTaskResult RunSibling(LWaitable& progress, LSiblingRun* run) {
    if (!run) return LTaskResult::Failed;
    return LGetProductServices().InstallAndStartSibling(progress, run->programName.c_str(), run->files);
}

std::string TitleFor(const char* programName) {
    LShortString title;
    title.Format("Run %s", programName ? programName : "");
    return title.c_str();
}

}  // namespace

LDiskImageInstallResult LInstallSiblingFromDiskImage(const char*, const char*) {
    return LDiskImageInstallResult::NotMounted;
}

LRunSiblingTask::LRunSiblingTask(const char* programName)
    : LProgressTaskOf(RunSibling, TitleFor(programName).c_str()) {}
