#pragma once
// The product services the main window calls at start, at the end of a
// session and from its Help menu: the operating-system check, update checks,
// crash detection, usage counters, push notifications, the weekly and thanks
// pages, the related-programs installer and the program suite. They sit
// behind this one interface; the installed default does what stays on this
// machine (crash detection and the crash handler, the survey's scheduled
// launch), answers "go on" where the start asks, and "not available" where a
// user asked for something. Tests install their own to see the calls.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/threads/LTaskResult.h"

class LWaitable;
class LWindow;

class LProductServices {
public:
    virtual ~LProductServices() = default;

    // The process's own start and end: the first-run installation step
    // (false: the launch ends), the related programs of "-installrelated",
    // the body of a "-crashhandler" process, and the desktop favourite the
    // installer asked for at exit.
    virtual bool RunFirstRunInstallStep() { return true; }
    virtual void InstallRelatedPrograms(std::uint32_t) {}
    virtual void RunCrashHandler();
    virtual void AddApplicationToDock() {}
    // Start: whether the launch may go on after the operating-system check.
    virtual bool CheckOperatingSystem(bool) { return true; }
    virtual void LoadUsageCounters() {}
    virtual void SaveUsageCounters() {}
    virtual void StartPushNotifications(LWindow*) {}
    virtual void StopPushNotifications() {}
    // A main-window command of the services (the push notifications'
    // 810-813); false for any other.
    virtual bool OnCommand(std::int32_t) { return false; }
    // Crash detection: an abnormal end of the previous run, this run marked
    // as running, and this run ended cleanly.
    virtual void MarkRunStarted();
    virtual void MarkRunEndedCleanly();
    // The end-of-session pages and prompts.
    virtual void RunEndOfSessionServices() {}
    virtual void OpenThanksForTheWeekPage() {}
    // The thanks page's usage and referral query parts ("&name=value...").
    virtual void AppendThanksPageQuery(char*, int) {}
    // The survey's launch agent: starts the program with "-surveysched" so
    // many seconds from now, and its removal.
    virtual void ScheduleLikeSurvey(std::int64_t seconds);
    virtual void RemoveLikeSurveyAgent();
    // What the user asks for from the menus; false: not available.
    virtual bool OpenRelatedProgramsWizard(LWindow*) { return false; }
    virtual bool CheckForNewVersion(LWindow*) { return false; }
    virtual bool OpenNewsletterPage() { return false; }
    virtual bool OpenProgramSuite(LWindow*, const char*) { return false; }
    // The two service tasks' work inside their progress dialogs: the
    // version-information download and the install of a program of the
    // suite; with nothing to do they fail.
    virtual LTaskResult FetchVersionInfo(LWaitable&, void*) { return LTaskResult::Failed; }
    virtual LTaskResult DownloadInstallOnDemandComponent(LWaitable&, const void*) { return LTaskResult::Failed; }
    // Install and run: one of the maker's programs (by short name) installed
    // when missing, then started with the argument text; the source tag
    // names who asked ("co", "pn", "su"). Not available without the services.
    virtual LTaskResult InstallAndRunProgram(LWaitable&, const char* /*name*/, const char* /*arguments*/,
                                             const char* /*source*/) {
        return LTaskResult::Failed;
    }
};

// The installed services (never null; the default when none is installed).
LProductServices& LGetProductServices();
// Installs services (null: the default) and answers the ones replaced; the
// caller keeps ownership.
LProductServices* LSetProductServices(LProductServices* services);
