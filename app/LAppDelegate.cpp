#include "app/LAppDelegate.h"

#include <cstring>

#include "foundation/apps/LLaunchAtLogin.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "services/LInstallationSteps.h"
#include "ui/framework/LWindow.h"

namespace {

bool SettingIsOn(const char* name) {
    char value[kSettingsTextSize];
    SettingsReadStringCurrentUser("Settings", name, "", value);
    return value[0] != 0 && value[0] != '0';
}

// Until the archiver's window exists: an empty main window under the
// program's name.
class EmptyMainWindow : public LWindow {
public:
    void SetUp() {
        LWindowCreate(this, 1064, 510, 15, false, nullptr);
        SetWindowText("Tessary");
        LWindowPrepareToShow(this, kLShowCentredOnScreen, true);
    }
};

}  // namespace

LAppDelegate::~LAppDelegate() { delete application_; }

void LAppDelegate::ApplicationWillFinishLaunching() {
    if (!RunFirstRunInstallStep()) {
        LTerminateApplication();
        return;
    }
    application_ = new EmptyMainWindow;
}

void LAppDelegate::ApplicationDidFinishLaunching() {
    if (!application_) return;
    static_cast<EmptyMainWindow*>(application_)->SetUp();
}

bool LAppDelegate::ApplicationShouldTerminateAfterLastWindowClosed() {
    if (!application_ || !application_->view || !LViewIsInViewTree(application_->view)) return true;
    return application_->destroying;
}

void LAppDelegate::ApplicationWillTerminate() {
    if (SettingIsOn("ContinueInstallAtExit")) {
        AddApplicationToDock();
        SettingsWriteStringCurrentUser("Settings", "ContinueInstallAtExit", "0");
    }
    delete application_;
    application_ = nullptr;
    // The user turned starting at login off: the autostart entry goes (the
    // choice itself stays remembered).
    if (SettingIsOn("DisableLaunchAtLogin")) LRemoveLaunchAtLogin();
}

void LAppDelegate::ApplicationTerminationSignal(bool) { LTerminateApplication(); }
