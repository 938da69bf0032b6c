/*
 * Connects the program's service interface to the free functions that do the work, and supplies
 * the windows they need. Version checks get a callback that downloads inside a modal window, and
 * push notifications get hooks for the information bar and for starting other programs. The main
 * window is looked up at each use and may be absent, so the helpers test for null.
 * LInstallProgramServices has to run before the rest of the program can reach these services.
 */
#include "app/LProgramServices.h"

#include <string>

#include "app/window/LMainWindow.h"
#include "app/LSiblingInstall.h"
#include "app/window/LServiceTasks.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "services/LOptionalExtrasDialog.h"
#include "services/LProductQuery.h"
#include "services/LPushNotifications.h"
#include "services/LRunStatistics.h"
#include "services/LSurveyReport.h"
#include "services/LUsageCounts.h"
#include "services/LVersionCheck.h"
#include "ui/framework/LHelpTopic.h"

namespace {

// The version file's download inside the "Checking for Updates" window.
LTaskResult FetchInProgressWindow(LVersionInfo& info) {
    LCheckingForUpdatesTask task;
    // The task gets only a pointer to the caller's info. That works because DoModal returns after
    // the task has ended, and the result is read after it.
    task.argument = &info;
    LMainWindow* window = LMainWindow::Instance();
    task.DoModal(window && window->view ? window->view : nullptr);
    return task.result;
}

// Notifications have two buttons at most, so the bar's third one is passed without text and with
// command -1.
void ShowInInfoBar(const char* message, const char* label1, std::int32_t command1, const char* label2,
                   std::int32_t command2, std::int32_t closeCommand) {
    if (LMainWindow* window = LMainWindow::Instance())
        window->infoBar.Show(message, label1, command1, label2, command2, nullptr, -1, closeCommand);
}

// "Run <key>": the program installed when missing and started.
bool InstallAndRun(const LPushNotificationButton& button) {
    LMainWindow* window = LMainWindow::Instance();
    if (!window) return false;
    // The key serves both as the program's name and in the task's title. No argument text is set,
    // so the program starts without one.
    LRunSiblingTask task(button.key.c_str());
    LSiblingRun run;
    run.programName = button.key;
    run.referral = "pn";
    task.argument = &run;
    task.DoModal(window->view);
    return task.result == LTaskResult::Done;
}

}  // namespace

LProgramServices::LProgramServices() : notifications_(std::make_unique<LPushNotificationClient>()) {}

// Defined here, where LPushNotificationClient is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
LProgramServices::~LProgramServices() = default;

bool LProgramServices::CheckOperatingSystem(bool required) {
    return StartupVersionCheck(required, FetchInProgressWindow) != 0;
}

void LProgramServices::LoadUsageCounters() { LoadUsageCounts(); }
void LProgramServices::SaveUsageCounters() { SaveUsageCounts(); }

void LProgramServices::StartPushNotifications(LWindow* window) {
    LPushNotificationClient::Hooks hooks;
    hooks.showInBar = ShowInInfoBar;
    hooks.install = InstallAndRun;
    // A notification waits until the main window has the focus.
    if (auto* main = dynamic_cast<LMainWindow*>(window))
        hooks.mayShow = [main] { return main->MayShowPushNotification(); };
    notifications_->Start(window, std::move(hooks));
}

void LProgramServices::StopPushNotifications() { notifications_->Stop(); }

// Each run takes one of three survey paths. A pending survey without a host is dropped and the run
// counted; a pending one with a host is handed to the main window instead of counting the run;
// with none pending the run is just counted.
void LProgramServices::RunEndOfSessionServices() {
    LCountDaysUsed();
    ShowLongTermThanksPage();
    if (LMainWindow* window = LMainWindow::Instance()) window->ShowThanksPage();
    ::OpenThanksForTheWeekPage();
    char survey[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "ShowSurvey", "", survey);
    if (survey[0] != '\0' && survey[0] != '0' && !LSurveyHasHost()) {
        // Deleted on both survey paths, so one request is acted on once.
        SettingsDeleteValueAndEncrypted("Software", "ShowSurvey");
        CountRuns();
    } else if (survey[0] != '\0' && survey[0] != '0') {
        SettingsDeleteValueAndEncrypted("Software", "ShowSurvey");
        // Written before RunLikeSurvey, so the request is already stored under its new name when
        // the window starts the survey.
        SettingsWriteStringCurrentUser("Software", "ShowSurveyNow", "1");
        if (LMainWindow* window = LMainWindow::Instance()) window->RunLikeSurvey();
    } else {
        CountRuns();
    }
    CountRelatedRuns(OfferOptionalExtras);
}

// The leading :: selects the free function; without it the method would call itself without end.
void LProgramServices::OpenThanksForTheWeekPage() { ::OpenThanksForTheWeekPage(); }

bool LProgramServices::CheckForNewVersion(LWindow* window) {
    // True is returned whatever the check finds, so it says that the command was handled, not that
    // a new version exists.
    ShowVersionCheck(window ? window->view : nullptr, FetchInProgressWindow);
    return true;
}

LTaskResult LProgramServices::FetchVersionInfo(LWaitable& progress, void* info) {
    if (!info) return LTaskResult::Failed;
    // The untyped pointer must point to an LVersionInfo, as the cast cannot check it.
    return ::FetchVersionInfo(progress, *static_cast<LVersionInfo*>(info));
}

bool LProgramServices::OnCommand(std::int32_t id) { return notifications_->OnCommand(id); }

void LOpenProgramHelpTopic(void* view, const char* topic) {
    // Counted before the address is looked up, so a request that ends in the message box counts
    // too. A stored 4 becomes "5", and a missing value becomes "1".
    SettingsWriteStringCurrentUser("Software", "HelpOpens",
                                   std::to_string(SettingsReadInt("Software", "HelpOpens", 0) + 1).c_str());
    LString address;
    if (GetHelpTopicUrl(address, topic)) {
        OpenURL(address.c_str());
        return;
    }
    LMessageBoxParams box;
    box.Init(view, "The help pages are not installed and no help server is configured in the \"Endpoints\" settings.",
             "Help Not Available");
    LMessageBox(box);
}

void LInstallProgramServices() {
    // A static object keeps the registered pointer valid after this function returns. A second
    // call registers the same object again.
    static LProgramServices services;
    LSetProductServices(&services);
    LSetHelpTopicOpener(LOpenProgramHelpTopic);
}
