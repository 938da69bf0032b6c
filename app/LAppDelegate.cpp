/*
 * Carries the main window through the program's life, from launch to the exit steps. Launching has
 * two stages, and either can end it through EndLaunch; launchEnded_ and a null application_ then
 * keep the later callbacks from using a window that was never built. Documents and quit signals
 * both reach the window as an LAppleEvent.
 */
#include "app/LAppDelegate.h"

#include <string>
#include <vector>

#include "app/headless/LCommandLineDocuments.h"
#include "app/window/MainDialog.h"
#include "foundation/apps/LLaunchAtLogin.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "services/core/LProductServices.h"

namespace {

// A missing setting reads as "" and is off. Only the first character counts: "1" is on, "0" is
// off.
bool SettingIsOn(const char* name) {
    char value[kSettingsTextSize];
    SettingsReadStringCurrentUser("Settings", name, "", value);
    return value[0] != 0 && value[0] != '0';
}

}  // namespace

LAppDelegate::~LAppDelegate() { delete application_; }

void LAppDelegate::EndLaunch() {
    // Set before the quit request, so that ApplicationDidFinishLaunching does nothing if it is
    // still called.
    launchEnded_ = true;
    LRequestApplicationQuit();
}

void LAppDelegate::ApplicationWillFinishLaunching() {
    if (!LGetProductServices().RunFirstRunInstallStep()) {
        EndLaunch();
        return;
    }
    application_ = new MainDialog;
}

// The order matters: checks first, then the documents, then the set-up, which comes before the
// window can be shown.
void LAppDelegate::ApplicationDidFinishLaunching() {
    if (!application_ || launchEnded_) return;
    if (!application_->RunStartupChecks()) {
        EndLaunch();
        return;
    }
    // Documents named on the command line arrive like documents the desktop
    // hands over: kept until the window is ready.
    LAppleEvent documents;
    if (LTakeCommandLineDocuments(&documents.documents)) {
        documents.kind = LAppleEvent::Kind::OpenDocuments;
        application_->HandleAppleEvent(documents);
    }
    application_->SetUpMainWindow();
    if (!application_->windowHeldForArchive) application_->ShowWindow(true);
}

bool LAppDelegate::ApplicationShouldTerminateAfterLastWindowClosed() {
    if (!application_ || !application_->view || !LViewIsInViewTree(application_->view)) return true;
    return application_->destroying;
}

void LAppDelegate::ApplicationWillTerminate() {
    if (SettingIsOn("ContinueInstallAtExit")) {
        LGetProductServices().AddApplicationToDock();
        // Reset once the Dock step has run, so the next exit does not repeat it.
        SettingsWriteStringCurrentUser("Settings", "ContinueInstallAtExit", "0");
    }
    delete application_;
    // Cleared because the destructor deletes the pointer too, and the other callbacks test it for
    // null.
    application_ = nullptr;
    // The user turned starting at login off: the autostart entry goes (the
    // choice itself stays remembered, so it is not turned on again).
    if (SettingIsOn("DisableLaunchAtLogin")) LRemoveLaunchAtLogin();
}

void LAppDelegate::ApplicationTerminationSignal(bool byTheSession) {
    // Without a usable window there is nobody to take a quit event, so the loop is asked to stop
    // directly.
    if (!application_ || launchEnded_) {
        EndLaunch();
        return;
    }
    LAppleEvent quit;
    quit.kind = LAppleEvent::Kind::Quit;
    quit.reason = byTheSession ? LAppleEvent::QuitReason::QuitAll : LAppleEvent::QuitReason::None;
    application_->HandleAppleEvent(quit);
}
