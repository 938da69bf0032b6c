/*
 * Holds the services object in use and the default bodies that do real work, handing crash
 * detection and survey scheduling to their own modules.
 */
#include "services/core/LProductServices.h"

#include <ctime>

#include "foundation/files/LBundle.h"
#include "services/core/crash/LCrashDetection.h"
#include "services/core/schedule/LScheduledLaunch.h"

namespace {

LProductServices theDefault;
LProductServices* theInstalled = nullptr;

}  // namespace

LProductServices& LGetProductServices() { return theInstalled ? *theInstalled : theDefault; }

// Returns null when the default was in use; passing that back restores the default.
LProductServices* LSetProductServices(LProductServices* services) {
    LProductServices* previous = theInstalled;
    theInstalled = services;
    return previous;
}

// The leading :: reaches the global function; without it the method would call itself.
void LProductServices::RunCrashHandler() { ::RunCrashHandler(); }
void LProductServices::MarkRunStarted() { CheckAbnormalTermination(nullptr); }
void LProductServices::MarkRunEndedCleanly() { EndAbnormalTerminationCheck(); }

// Without an executable path no agent is written.
void LProductServices::ScheduleLikeSurvey(std::int64_t seconds) {
    LShortString program;
    if (!LGetExecutablePath(program)) return;
    const std::time_t launch = std::time(nullptr) + static_cast<std::time_t>(seconds);
    WriteScheduleLaunchAgent(LScheduleRecord{}, "LikeSurvey", program.c_str(), "-surveysched", &launch);
}

void LProductServices::RemoveLikeSurveyAgent() { RemoveScheduleLaunchAgent("LikeSurvey"); }
