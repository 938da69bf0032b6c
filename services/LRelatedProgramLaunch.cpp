/*
 * Turns a program's short name into an installed path and starts that program with its argument
 * text. Starting directly and installing first both resolve the name through LFindRelatedProgram,
 * so it means the same in each. Installing first adds a download when that lookup misses, then
 * hands over to LaunchRelatedProgram, which looks the path up again for itself.
 */
#include "services/LRelatedProgramLaunch.h"

#include <cstring>

#include "foundation/apps/LApplicationLaunch.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LWaitable.h"
#include "services/core/LRelatedPrograms.h"
#include "services/core/LSuiteTables.h"

namespace {

// Writes path only on a hit and counts a null or empty name as a miss, so callers can chain
// several names with ||.
bool Find(const char* name, std::string& path) {
    char found[kLShortStringSize];
    if (name == nullptr || *name == 0 || !LFindInstalledApplication(found, sizeof found, name)) return false;
    path = found;
    return true;
}

}  // namespace

bool LFindRelatedProgram(const char* shortName, std::string& path) {
    path.clear();
    if (shortName == nullptr || *shortName == 0) return false;
    // A related program is tried only by its full name plus ".app"; a miss here is final and does
    // not go on to the suite table or the bare short name.
    if (LFindRelatedProgramRow(shortName)) {
        return Find((std::string(LRelatedProgramFullName(shortName)) + ".app").c_str(), path);
    }
    if (const LSuiteProgram* program = LFindSuiteProgram(shortName)) {
        return Find(program->installerName, path) || Find(program->shortName, path) || Find(program->fullName, path);
    }
    return Find(shortName, path);
}

std::string LRelatedProgramCommandLine(const std::string& path, const std::string& arguments) {
    // A path /Apps/My Tool.app with the arguments -x gives "/Apps/My Tool.app" -x; the arguments
    // go in as they stand, so quoting inside them is up to the caller.
    std::string line = path.find_first_of(" \t") == std::string::npos ? path : "\"" + path + "\"";
    if (!arguments.empty()) line += " " + arguments;
    return line;
}

LTaskResult LaunchRelatedProgram(LWaitable* task, const LRelatedLaunchRequest& request) {
    std::string path;
    if (!LFindRelatedProgram(request.shortName.c_str(), path)) return LTaskResult::Failed;
    // Into the program's own settings, kept under its key name.
    char keyName[kLShortStringSize];
    LRelatedProgramKeyName(keyName, LRelatedProgramFullName(request.shortName.c_str()));
    SettingsWriteStringOtherApp(kSettingsCurrentUser, keyName, "Settings", "RelatedProgramsInstalled", "1");
    LLaunchRequest launch;
    launch.commandLine = LRelatedProgramCommandLine(path, request.arguments).c_str();
    launch.wait = request.wait;
    if (request.wait && task) {
        LShortString line;
        line.Format("Waiting for %s", request.shortName.c_str());
        task->SetStatusText(line.c_str(), 0);
        line.Format("%s will resume when %s has exited.", "Tessary", request.shortName.c_str());
        task->SetStatusText(line.c_str(), 1);
    }
    return LaunchApplicationAndWait(task, launch);
}

LTaskResult LInstallAndRunRelatedProgram(LWaitable& task, const char* shortName, const std::string& arguments,
                                         const char* source) {
    if (shortName == nullptr || *shortName == 0) return LTaskResult::Failed;
    std::string path;
    if (!LFindRelatedProgram(shortName, path)) {
        InstallOnDemandRequest install;
        install.applicationName = shortName;
        install.installerTag = source ? source : "";
        const LTaskResult installed = DownloadInstallOnDemandComponent(task, install);
        // Passed back unchanged, so the caller can still tell a cancelled install from a failed
        // one.
        if (installed != LTaskResult::Done) return installed;
        if (!LFindRelatedProgram(shortName, path)) return LTaskResult::Failed;
    }
    LRelatedLaunchRequest request;
    request.shortName = shortName;
    request.arguments = arguments;
    return LaunchRelatedProgram(&task, request);
}
