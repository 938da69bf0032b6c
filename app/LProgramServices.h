#pragma once
// The product services the program installs: the start-up version check,
// the check-for-updates command, the usage counts, the end-of-run
// statistics and pages, the thanks-for-the-week page, push notifications
// shown in the main window's information bar, and the help-topic opener.
// It keeps the installation services (first run, related programs, install
// on demand) it takes over from.
// Everything that talks to the maker needs its host in the endpoint table;
// without one nothing is sent or fetched.

#include <memory>

#include "services/LInstallServices.h"

class LPushNotificationClient;

class LProgramServices : public LInstallServices {
public:
    LProgramServices();
    ~LProgramServices() override;

    bool CheckOperatingSystem(bool required) override;
    void LoadUsageCounters() override;
    void SaveUsageCounters() override;
    void StartPushNotifications(LWindow* window) override;
    void StopPushNotifications() override;
    void RunEndOfSessionServices() override;
    void OpenThanksForTheWeekPage() override;
    bool CheckForNewVersion(LWindow* window) override;
    LTaskResult FetchVersionInfo(LWaitable& progress, void* info) override;
    bool OnCommand(std::int32_t id) override;

    LPushNotificationClient& Notifications() { return *notifications_; }

private:
    std::unique_ptr<LPushNotificationClient> notifications_;
};

// Installs the program's services (once) and the help-topic opener.
void LInstallProgramServices();
// Opens the help page of a topic and counts it ("Software"/"HelpOpens");
// says so when there are no local pages and no help server.
void LOpenProgramHelpTopic(void* view, const char* topic);
