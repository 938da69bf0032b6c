// The main window's start-up checks, the survey launch, the thanks pages and
// the run-time record.
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/headless/LCommandWords.h"
#include "app/headless/LStartupForms.h"
#include "app/window/LMainWindow.h"
#include "foundation/apps/LLaunchAtLogin.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/ipc/LArgumentSender.h"
#include "foundation/settings/LSplitTest.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LProgramEnvironment.h"
#include "foundation/time/LClock.h"
#include "net/endpoints/LEndpointTable.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LModalSession.h"
#include "platform/cocoa/desktop/LApplicationWindows.h"
#include "services/core/LProductServices.h"
#include "services/LRunStatistics.h"
#include "services/LShareLinks.h"
#include "services/LSurveyPageLayouts.h"
#include "services/LSurveyReport.h"
#include "services/LVersionCheck.h"
#include "ui/framework/LSurveyPages.h"
#include "ui/framework/LWizard.h"

namespace {

constexpr const char* kThanksPagePath = "/software/thanks.html";
// A build is new for three weeks.
constexpr std::int64_t kNewBuildSeconds = 1814400;

bool theScheduledLaunch = false;

bool IsOn(const char* section, const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, name, "", value);
    return value[0] != '\0' && value[0] != '0';
}

std::vector<std::string> KeptArguments() {
    std::vector<std::string> arguments;
    char** kept = LProgramArguments();
    for (int i = 0; i < LProgramArgumentCount() && kept[i]; ++i) arguments.emplace_back(kept[i]);
    return arguments;
}

// Drops the argument at the position from the kept command line (whose
// texts live as long as the process).
void RemoveKeptArgument(int position) {
    const int count = LProgramArgumentCount();
    char** kept = LProgramArguments();
    if (position < 0 || position >= count) return;
    std::vector<char*> pointers(kept, kept + count);
    pointers.erase(pointers.begin() + position);
    pointers.push_back(nullptr);
    LFilterProgramArguments(static_cast<int>(pointers.size()) - 1, pointers.data());
}

}  // namespace

bool LIsScheduledLaunchFlagSet() { return theScheduledLaunch; }

bool LMainWindow::SendCommandLineToRunningInstance() {
    // Command words and the forms that do their work and end ("-extract",
    // "-compress", "-add") run in the process that was given them, never in
    // the running instance.
    if (LMustRunInThisProcess(LProgramArguments(), LProgramArgumentCount())) return false;
    std::string problem;
    return LSendArgumentsToRunningInstance(kLInstanceChannel, KeptArguments(), &problem) == LHandOffResult::Sent;
}

bool LMainWindow::RunStartupChecks() {
    if (SendCommandLineToRunningInstance()) return false;
    // A form that ends the program, refused for what it lacks, says why in
    // its box alone: no window comes up behind it, and the program ends
    // once the box is answered.
    std::string refusal;
    if (LRefuseIncompleteStartupForm(LProgramArguments(), LProgramArgumentCount(), refusal)) {
        LWindowShowError(nullptr, refusal.c_str());
        return false;
    }
    const std::vector<std::string> arguments = KeptArguments();
    if (arguments.size() > 1 && arguments[1] == "-scheduled_launch") theScheduledLaunch = true;

    instanceListener.SignalStopAndWait();
    // A start that does its work and ends takes nothing over: what a later
    // start hands over would end with it. The later start runs its own.
    if (!LMustRunInThisProcess(LProgramArguments(), LProgramArgumentCount()) &&
        instanceListener.SetChannel(kLInstanceChannel))
        instanceListener.StartListening(20);

    // The system is never older than the program needs here, so the version
    // message of older systems has no case to show.
    if (!LGetProductServices().CheckOperatingSystem(IsOn("Settings", "OSCheckRequired"))) return false;
    SettingsDeleteValueAndEncrypted("Settings", "OSCheckRequired");

    bool surveyShown = false;
    return !RunScheduledSurvey(&surveyShown);
}

bool LMainWindow::RunScheduledSurvey(bool* surveyShown) {
    *surveyShown = false;
    const std::vector<std::string> arguments = KeptArguments();
    bool asked = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) asked = asked || arguments[i] == "-surveysched";
    if (arguments.size() < 2 || !asked) return false;
    theScheduledLaunch = true;
    // A survey with nowhere to send its answers is not asked: the timer's
    // start ends quietly and the timer goes.
    if (!LSurveyHasHost()) {
        LGetProductServices().RemoveLikeSurveyAgent();
        return true;
    }
    if (IsOn("Software", "ShowSurveyNow")) {
        SettingsWriteStringCurrentUser("Software", "ShowSurvey", "1");
        return true;
    }
    *surveyShown = true;
    if (RunLikeSurvey()) {
        RemoveKeptArgument(1);
        return false;
    }
    SettingsWriteStringCurrentUser("Software", "ShowSurvey", "0");
    return true;
}

bool LMainWindow::RunLikeSurvey() {
    LGetProductServices().RemoveLikeSurveyAgent();
    LProductSurveyServices services;
    LSurveyQuestionPage question(&services);
    LSurveyCommentPage comment(&services);
    LWizard wizard;
    LDialogSpec questionSpec, commentSpec;
    questionSpec.Fill("LikeSurvey", 560, 324, [](LWindow* page, std::int32_t, std::int32_t, bool) {
        LayoutSurveyQuestionPage(page);
    }, 0);
    commentSpec.Fill("LikeSurvey", 560, 324, [](LWindow* page, std::int32_t, std::int32_t, bool) {
        LayoutSurveyCommentPage(page);
    }, 0);
    wizard.InsertPage(&question, questionSpec, "You recently downloaded the program Tessary File Compression", "",
                      false);
    wizard.InsertPage(&comment, commentSpec, "Please let us know what problems you found or why you didn't like it:",
                      "", false);
    wizard.Create(nullptr, "Rate Tessary");
    return question.remind;
}

void LMainWindow::ShowThanksPage() {
    if (IsOn("Settings", "Thanks")) return;
    SettingsWriteStringCurrentUser("Settings", "Thanks", "1");
    // The page carries data about the first run: it goes only to the
    // referral page's host (the store for a referred installation, else the
    // product pages), which is empty unless configured, never to the web site.
    LString query("software=Tessary&version=12.00MAC");
    const int seconds = SettingsReadInt("Settings", "FirstRunDurationSeconds", 0);
    if (seconds > 0) query.AppendFormat("&secsfr=%d", seconds);
    query.AppendFormat("&active10s=%d", SettingsReadInt("Settings", "FirstRunActive10sec", 0));
    char extra[kLShortStringSize] = {};
    LGetProductServices().AppendThanksPageQuery(extra, static_cast<int>(sizeof extra));
    query.Append(extra);
    if (const std::optional<std::string> address = LEndpointUrl(GetReferralWebHost(), kThanksPagePath, query.c_str()))
        OpenURL(address->c_str());
    ScheduleSurveyAfterFirstRun();
}

void LMainWindow::ScheduleSurveyAfterFirstRun() {
    if (!LSplitTestVariable("Survey") || !LSurveyHasHost()) return;
    const std::int64_t now = LSecondsNow();
    // Surveys come more often while the build is new.
    const std::int64_t interval = now - static_cast<std::int64_t>(GetBuildDate()) < kNewBuildSeconds ? 2 : 10;
    if (now % interval != 0) return;
    const std::int64_t k = now / interval;
    LGetProductServices().ScheduleLikeSurvey(k % 2 != 0 ? 172800 : 45);
    if (k % 2 == 0) SettingsWriteStringCurrentUser("Software", "ShowSurveyNow", "1");
}

void LMainWindow::RunStartupExtras() {
    if (IsOn("Settings", "Thanks")) return;
    if (!IsOn("Settings", "MacLaunchAtLogin")) return;
    // The program was registered to start at login after a shutdown ended
    // the session before the thanks page was shown: show it now.
    if (LIsLaunchAtLoginEnabled()) {
        ShowThanksPage();
        LRemoveLaunchAtLogin();
    }
    SettingsWriteStringCurrentUser("Settings", "MacLaunchAtLogin", "0");
}

void LMainWindow::RegisterStartForThanksPage() {
    if (IsOn("Settings", "Thanks") || LIsLaunchAtLoginEnabled()) return;
    // Starting at the next login is only worth it when there is a page to
    // show: with no host configured the start would open nothing.
    if (!LEndpointUrl(GetReferralWebHost(), kThanksPagePath)) return;
    if (LEnableLaunchAtLogin()) SettingsWriteStringCurrentUser("Settings", "MacLaunchAtLogin", "1");
}

void LMainWindow::RecordRunTime() {
    if (sessionStart > 0) {
        const std::int64_t elapsed = static_cast<std::int64_t>(std::time(nullptr)) - sessionStart;
        if (SettingsReadInt("Settings", "FirstRunDurationSeconds", 0) == 0) {
            SettingsWriteStringCurrentUser("Settings", "FirstRunDurationSeconds", std::to_string(elapsed).c_str());
        }
        const int minutes = SettingsReadInt("Settings", "MinutesRunSinceLastInstall", 0) +
                            static_cast<int>((elapsed + 30) / 60);
        SettingsWriteStringCurrentUser("Settings", "MinutesRunSinceLastInstall", std::to_string(minutes).c_str());
    }
    if (!skipEndOfSessionServices) LGetProductServices().RunEndOfSessionServices();
    LGetProductServices().SaveUsageCounters();
}

void LMainWindow::OnThanksTimer() {
    thanksTimer.KillTimer(LThanksForTheWeekTimerHelper::kTimerId);
    LGetProductServices().OpenThanksForTheWeekPage();
    thanksTimerStarted = false;
}

void LThanksForTheWeekTimerHelper::OnTimer(int id) {
    if (id == kTimerId && mainWindow) mainWindow->OnThanksTimer();
}
