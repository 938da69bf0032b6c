#include "app/headless/LHeadlessStart.h"

#include <chrono>
#include <string>

#include "app/headless/LCommandWordRunner.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LProcessEntry.h"
#include "app/headless/LStartupForms.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsRunRecord.h"
#include "foundation/system/LProgramEnvironment.h"
#include "services/core/LProductServices.h"

bool LRunsWithoutWindow() {
    char** argv = LProgramArguments();
    const int argc = LProgramArgumentCount();
    if (LStartsWithCommandWord()) return true;
    return !LHasGraphicalDisplay() && LEndingStartupForm(argv, argc) != nullptr;
}

void LRecordRunWithoutWindow(std::int64_t seconds) {
    // These are records of the program's own, written without waiting for
    // the disk: after a word's work that wait would take in everything the
    // work wrote. An unchanged value (a missing one reads as 0) is not
    // written at all.
    if (seconds > 0 && SettingsReadInt("Settings", "FirstRunDurationSeconds", 0) == 0) {
        SettingsWriteRunRecord("Settings", "FirstRunDurationSeconds", std::to_string(seconds).c_str());
    }
    const int minutes = static_cast<int>((seconds + 30) / 60);
    if (minutes > 0) {
        const int total = SettingsReadInt("Settings", "MinutesRunSinceLastInstall", 0) + minutes;
        SettingsWriteRunRecord("Settings", "MinutesRunSinceLastInstall", std::to_string(total).c_str());
    }
}

int LRunWithoutWindow() {
    char** argv = LProgramArguments();
    const int argc = LProgramArgumentCount();
    if (SettingsReadInt("Settings", "FirstRun", 0) != 1) SettingsWriteRunRecord("Settings", "FirstRun", "1");
    LGetProductServices().MarkRunStarted();
    const auto start = std::chrono::steady_clock::now();
    LResetCommandWordStatus();
    if (!LRunCommandWord(argv, argc)) LRunStartupFormWithoutWindow(argv, argc);
    // The run's time counts as a window's does (whole seconds, truncated).
    const auto elapsed = std::chrono::steady_clock::now() - start;
    LRecordRunWithoutWindow(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    LGetProductServices().MarkRunEndedCleanly();
    return LCommandWordExitStatus();
}
