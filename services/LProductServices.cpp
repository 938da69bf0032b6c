/*
 * Keeps one replaceable services object for the process, with a built-in default that forwards to
 * the crash detection functions.
 */
#include "services/LProductServices.h"

#include "services/crash/LCrashDetection.h"

namespace {

LProductServices theDefault;
LProductServices* theInstalled = nullptr;

}  // namespace

LProductServices& LGetProductServices() { return theInstalled ? *theInstalled : theDefault; }

// Ownership stays with the caller; passing null brings the default back.
LProductServices* LSetProductServices(LProductServices* services) {
    LProductServices* previous = theInstalled;
    theInstalled = services;
    return previous;
}

// Without the leading "::" the method would call itself.
void LProductServices::RunCrashHandler() { ::RunCrashHandler(); }
void LProductServices::MarkRunStarted() { CheckAbnormalTermination(nullptr); }
void LProductServices::MarkRunEndedCleanly() { EndAbnormalTerminationCheck(); }
