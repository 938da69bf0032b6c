// With the maker's service hosts left empty (the default), no product
// service opens a socket or even looks a name up: this program replaces the
// C library's connect and getaddrinfo with counters that fail, and runs
// every service that would talk to the maker. The last test proves the
// counters see a connect when a host is configured.
#include <netdb.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "foundation/system/LSystemVersion.h"
#include "foundation/threads/LWaitHandler.h"
#include "services/LFirstRunThread.h"
#include "services/LProductQuery.h"
#include "services/core/crash/LCrashDetection.h"
#include "services/LPushNotifications.h"
#include "services/LRunStatistics.h"
#include "services/LShareLinks.h"
#include "services/LSurveyReport.h"
#include "services/LVersionCheck.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/TestCa.h"

namespace {
std::atomic<int> theConnects{0};
std::atomic<int> theLookups{0};
}  // namespace

extern "C" int connect(int, const struct sockaddr*, socklen_t) {
    ++theConnects;
    errno = EACCES;
    return -1;
}

extern "C" int getaddrinfo(const char*, const char*, const struct addrinfo*, struct addrinfo** result) {
    ++theLookups;
    if (result) *result = nullptr;
    return EAI_FAIL;
}

using namespace tessary::test;

namespace {

LTaskResult Fetch(LVersionInfo& info) {
    LWaitHandler wait;
    return FetchVersionInfo(wait, info);
}

}  // namespace

TEST(NoNetwork, NoServiceConnectsWithoutItsHost) {
    theConnects = 0;
    theLookups = 0;
    WriteKnownInstallation();
    constexpr std::int64_t kInstalled = 1700000000;
    Write("Settings", "InstallDate", std::to_string(kInstalled));
    Write("Settings", "InstallDateFirst", std::to_string(kInstalled));
    Write("Settings", "Runs", "9");
    LSetSystemVersionForTesting(13, 0, 0);
    FixedClock clock(AddMonths(GetBuildDate(), 19));
    UrlOpenRecorder browser;
    ScriptedAnswerer user;
    user.AnswerBox(1);

    // The version checks: at start-up after a crash and once the build is
    // old, the command, and the silent check.
    Write("Settings", "VersionCheckAfterCrash", "1");
    EXPECT_EQ(StartupVersionCheck(false, Fetch), 1);
    EXPECT_EQ(StartupVersionCheck(true, Fetch), 1);
    ShowVersionCheck(nullptr, Fetch);
    double version = 0;
    EXPECT_EQ(CheckNewerVersion(&version, true, nullptr), LTaskResult::Failed);
    LVersionInfo info;
    EXPECT_EQ(Fetch(info), LTaskResult::Failed);

    // The survey's page and report, help, the thanks pages.
    LWaitHandler wait;
    EXPECT_EQ(SendCommentReport(wait, "a comment long enough to be sent"), LTaskResult::Failed);
    EXPECT_FALSE(OpenLikeItPage());
    LString help;
    EXPECT_FALSE(GetHelpTopicUrl(help, "index"));
    clock.Set(kInstalled + 7 * 86400);
    EXPECT_FALSE(OpenThanksForTheWeekPage());
    clock.Set(kInstalled + 365 * 86400);
    EXPECT_FALSE(ShowLongTermThanksPage());

    // The referral request of the first run, and a crash report: the bug
    // page and the dump need hosts of their own.
    EXPECT_EQ(DownloadReferralData(wait), LTaskResult::Failed);
    {
        LFirstRunThread firstRun;
        firstRun.Run();
    }
    ReportCrash(true, nullptr);

    // Push notifications: no thread at all.
    LPushNotificationClient client;
    client.initialWaitMs = 0;
    LWindow* window = reinterpret_cast<LWindow*>(&client);
    LPushNotificationClient::Hooks hooks;
    hooks.post = [] {};
    client.Start(window, hooks);
    EXPECT_FALSE(client.IsRunning());
    EXPECT_EQ(client.ThreadId(), -1);

    EXPECT_EQ(theConnects.load(), 0);
    EXPECT_EQ(theLookups.load(), 0);
    EXPECT_TRUE(browser.opened().empty());
    LSetSystemVersionForTesting(12, 0, 0);
}

TEST(NoNetwork, TheCountersSeeAConnectWhenAHostIsConfigured) {
    EnableNetTestMode();
    ScopedEnv host("TESSARY_ENDPOINT_NOTIFICATIONS", "127.0.0.1:9");
    theConnects = 0;
    LVersionInfo info;
    EXPECT_EQ(Fetch(info), LTaskResult::Failed);
    EXPECT_GE(theConnects.load(), 1);
}
