#include "app/headless/LHeadlessStart.h"

#include <ctime>
#include <string>

#include "app/headless/LCommandWordRunner.h"
#include "app/headless/LCommandWords.h"
#include "app/headless/LProcessEntry.h"
#include "app/headless/LStartupForms.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "services/LProductServices.h"

bool LRunsWithoutWindow() {
    char** argv = LProgramArguments();
    const int argc = LProgramArgumentCount();
    if (LStartsWithCommandWord()) return true;
    return !LHasGraphicalDisplay() && LEndingStartupForm(argv, argc) != nullptr;
}

int LRunWithoutWindow() {
    char** argv = LProgramArguments();
    const int argc = LProgramArgumentCount();
    // Settings are written only when they change: a script that runs many
    // words pays no write for them.
    if (SettingsReadInt("Settings", "FirstRun", 0) != 1) SettingsWriteStringCurrentUser("Settings", "FirstRun", "1");
    LGetProductServices().MarkRunStarted();
    const std::time_t start = std::time(nullptr);
    LResetCommandWordStatus();
    if (!LRunCommandWord(argv, argc)) LRunStartupFormWithoutWindow(argv, argc);
    // The run's minutes count as a window's do.
    const std::int64_t elapsed = static_cast<std::int64_t>(std::time(nullptr) - start);
    if (SettingsReadInt("Settings", "FirstRunDurationSeconds", 0) == 0) {
        SettingsWriteStringCurrentUser("Settings", "FirstRunDurationSeconds", std::to_string(elapsed).c_str());
    }
    const int before = SettingsReadInt("Settings", "MinutesRunSinceLastInstall", -1);
    const int minutes = (before < 0 ? 0 : before) + static_cast<int>((elapsed + 30) / 60);
    if (minutes != before) {
        SettingsWriteStringCurrentUser("Settings", "MinutesRunSinceLastInstall", std::to_string(minutes).c_str());
    }
    LGetProductServices().MarkRunEndedCleanly();
    return LCommandWordExitStatus();
}
