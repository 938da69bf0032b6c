// The window the main window shows over itself after a plain start: the
// start screen, or the launch wizard when the start screen is turned off.
#include <cstring>

#include "app/window/MainDialog.h"
#include "app/headless/LEarlyListing.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"

namespace {

constexpr int kStartupTimer = 3054;

bool NotTurnedOff(const char* key) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", key, "", value);
    return std::strcmp(value, "0") != 0;
}

}  // namespace

bool MainDialog::IsPlainStart() {
    // Documents handed over at the start arrive through the start-up
    // arguments; words and options stay among the kept arguments.
    if (startedWithArguments || LProgramArgumentCount() > 1) return false;
    return LWindowIsVisible(this) && !LWindowIsMinimized(this);
}

void MainDialog::OnWindowReady() {
    LMainWindow::OnWindowReady();
    // The documents of the start are open: a listing read ahead for one
    // that was not opened is of no more use.
    QXDropEarlyListing();
    if (startupWindowDecided) return;
    startupWindowDecided = true;
    if (IsPlainStart() && NotTurnedOff("ShowLaunchWizard")) SetTimer(kStartupTimer, 1);
}

void MainDialog::PlaceStartScreen() {
    if (startScreen.IsAlive() || launchWizard.IsAlive()) return;
    if (NotTurnedOff("ShowStartScreen")) {
        startScreen.Show(this);
    } else {
        launchWizard.Show(this);
    }
}
