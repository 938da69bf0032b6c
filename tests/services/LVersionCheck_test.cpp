// The version check against a loopback notification server, with the clock
// and the system version injected: the reply parser, the cached newest
// version, the check-for-updates command's boxes and the start-up decision
// table (months since the build, the crash flag, a changed system version).
#include "services/LVersionCheck.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/system/LSystemVersion.h"
#include "foundation/time/LDateTime.h"
#include "foundation/threads/LWaitHandler.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/FakeHttpServer.h"
#include "tests/support/net/TestCa.h"

using namespace tessary::test;

namespace {

// The server and the host variable are members, so every test gets new ones: request counts start
// at 0, and a test that does not call Serve has no notification host.
class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        EnableNetTestMode();
        // A system released in October 2022, so that starts up to 60
        // months later are still checked.
        LSetSystemVersionForTesting(13, 0, 0);
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    }
    // The injected system version is process-wide. Other tests expect 12.0.0 in their addresses,
    // so it is put back here.
    void TearDown() override { LSetSystemVersionForTesting(12, 0, 0); }

    // The notification server answers the version file with the version.
    void Serve(const std::string& version) {
        // The info address in this reply differs from the fixed download page, which lets a test
        // tell which of the two was opened.
        server.Route(kLVersionFilePath,
                     HttpReply::WithLength(200, "version=" + version + "&info=https://pages.test/new.html&download=x"));
        const std::string url = server.Url("");
        host.Set("TESSARY_ENDPOINT_NOTIFICATIONS", url.substr(std::string("http://").size()).c_str());
    }
    // Counts since the start of the test, so later steps compare differences or running totals.
    int Requests() const { return static_cast<int>(server.Requests().size()); }
    // The fetch the way the window would run it, without a window.
    static LTaskResult Fetch(LVersionInfo& info) {
        LWaitHandler wait;
        return FetchVersionInfo(wait, info);
    }
    // The extra hour puts the clock just past the month boundary, so that the given number of
    // months has fully elapsed.
    static std::int64_t MonthsAfterBuild(int months) { return AddMonths(GetBuildDate(), months) + 3600; }

    FakeHttpServer server;
    ScopedEnv host;
};

}  // namespace

TEST_F(VersionCheck, TheReplyNeedsAllThreeFields) {
    // The fields may come in any order, but an empty one counts as missing. A rejected reply
    // leaves nothing half filled: the third row has a readable version and still expects 0.
    struct Case {
        const char* reply;
        bool valid;
        double version;
        const char* info;
    } cases[] = {
        {"version=12.01&info=https://x/i.html&download=https://x/d", true, 12.01, "https://x/i.html"},
        {"download=d&version=12.5&info=i", true, 12.5, "i"},
        {"version=12.01&info=i", false, 0, ""},
        {"version=12.01&info=&download=d", false, 0, ""},
        {"version=&info=i&download=d", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        // A new structure for each row, so values from an earlier valid reply cannot remain.
        LVersionInfo info;
        EXPECT_EQ(ParseVersionInfo(c.reply, info), c.valid) << c.reply;
        EXPECT_DOUBLE_EQ(info.version, c.version) << c.reply;
        EXPECT_STREQ(info.info, c.info) << c.reply;
    }
}

TEST_F(VersionCheck, TheNewestVersionIsCachedAndACachedNewerOneNeedsNoRequest) {
    Serve("12.01");
    double version = 0;
    // With true and no callback the fetch runs directly, without a window.
    EXPECT_EQ(CheckNewerVersion(&version, true, nullptr), LTaskResult::Done);
    EXPECT_DOUBLE_EQ(version, 12.01);
    // The cache holds the version times 100 as a whole number: 12.01 is stored as 1201.
    EXPECT_EQ(SettingsReadInt("Settings", "NewerVersion", 0), 1201);
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(CheckNewerVersion(&version, true, nullptr), LTaskResult::Done);
    EXPECT_EQ(Requests(), 1) << "12.01 is newer: taken from the cache";

    // The server still answers 12.01, so getting 12.5 proves that the cached 1250 was used.
    Write("Settings", "NewerVersion", "1250");
    EXPECT_EQ(CheckNewerVersion(&version, true, nullptr), LTaskResult::Done);
    EXPECT_DOUBLE_EQ(version, 12.5);
    EXPECT_EQ(Requests(), 1);

    // 1200 equals the running version 12.00, and only a cached version above it spares the
    // request.
    Write("Settings", "NewerVersion", "1200");
    int inWindow = 0;
    // With false the fetch goes through the callback, which stands in for the progress window and
    // counts its calls.
    EXPECT_EQ(CheckNewerVersion(&version, false, [&](LVersionInfo& info) { ++inWindow; return Fetch(info); }),
              LTaskResult::Done);
    EXPECT_EQ(inWindow, 1) << "12.00 is not newer: asked again, in the window";
    EXPECT_EQ(Requests(), 2);
}

TEST_F(VersionCheck, TheCommandSaysCurrentNewerOrUnavailable) {
    UrlOpenRecorder browser;
    {
        Serve("12.00");
        ScriptedAnswerer user;
        // Answers number the buttons from 1, so 2 is Maybe Later. Declining the newsletter leads
        // to a second box, which takes the next answer.
        user.AnswerBox(2);
        user.AnswerBox(3);
        ShowVersionCheck(nullptr, Fetch);
        ASSERT_EQ(user.boxes().size(), 2u);
        EXPECT_EQ(user.boxes()[0].headline, "Version Current");
        EXPECT_EQ(user.boxes()[0].text, "You are using the current version.\r\n\r\nSign up to the Orvel Version Update "
                                        "Newsletter today to be notified of future releases.");
        EXPECT_EQ(user.boxes()[0].buttons, (std::vector<std::string>{"Sign Up", "Maybe Later"}));
        EXPECT_EQ(user.boxes()[1].headline, "Follow Orvel Software Releases");
    }
    {
        server.Route(kLVersionFilePath, HttpReply::WithLength(200, "version=13.00&info=https://pages.test/new.html&download=x"));
        ScriptedAnswerer user;
        // The first button is View, which opens the info address taken from the reply.
        user.AnswerBox(1);
        ShowVersionCheck(nullptr, Fetch);
        ASSERT_EQ(user.boxes().size(), 1u);
        EXPECT_EQ(user.boxes()[0].headline, "Updated Version Available");
        EXPECT_EQ(user.boxes()[0].buttons, (std::vector<std::string>{"View", "Cancel"}));
        ASSERT_EQ(browser.opened().size(), 1u);
        EXPECT_EQ(browser.opened()[0], "https://pages.test/new.html");
    }
    {
        Write("Settings", "PromptUpdateDisabled", "1");
        ScriptedAnswerer user;
        // The server still offers 13.00, so the setting alone keeps the box away. No answer is
        // scripted because none may be asked for.
        ShowVersionCheck(nullptr, Fetch);
        EXPECT_TRUE(user.boxes().empty()) << "update prompts kept quiet";
    }
    {
        // PromptUpdateDisabled is still 1 from the block above, yet a box appears: the setting
        // silences the offer of an update, not the notice that the reply was unusable. This reply
        // lacks the download field, so it is rejected as a whole.
        server.Route(kLVersionFilePath, HttpReply::WithLength(200, "version=13.00&info=i"));
        ScriptedAnswerer user;
        user.AnswerBox(1);
        ShowVersionCheck(nullptr, Fetch);
        ASSERT_EQ(user.boxes().size(), 1u);
        EXPECT_EQ(user.boxes()[0].headline, "No Version Information");
        EXPECT_EQ(user.boxes()[0].text, "Online version information for Tessary is not currently available.");
    }
}

TEST_F(VersionCheck, TheStartUpDecisionTable) {
    // The served version equals the running one, so a check that does take place shows no box and
    // the start goes on.
    Serve("12.00");
    FixedClock clock(0);
    // At 19 months a check is made unless OSCheck already matches system 13.0, stored as 1300. A
    // crash flag of 1 brings the check forward to 2 months, where one made 10 days ago holds it
    // back and one made 30 days ago does not. At 7 months even yesterday's check does not hold it
    // back.
    struct Case {
        const char* what;
        int months;             // after the build date
        const char* crashFlag;  // "VersionCheckAfterCrash"
        const char* osCheck;    // "OSCheck" before
        int lastCrashCheckDaysAgo;  // -1: none
        bool requested;
    } cases[] = {
        {"17 months, no crash", 17, nullptr, nullptr, -1, false},
        {"19 months, unchanged system", 19, nullptr, "1300", -1, false},
        {"19 months, a system update", 19, nullptr, "1200", -1, true},
        {"19 months, first check", 19, nullptr, nullptr, -1, true},
        {"crash at 2 months, no recent check", 2, "1", nullptr, -1, true},
        {"crash at 2 months, checked 10 days ago", 2, "1", nullptr, 10, false},
        {"crash at 2 months, checked 30 days ago", 2, "1", nullptr, 30, true},
        {"crash at 7 months, checked yesterday", 7, "1", nullptr, 1, true},
        {"crash flag 0", 2, "0", nullptr, -1, false},
    };
    for (const Case& c : cases) {
        // Without this, an OSCheck of 1300 or a crash check time written by one row would decide
        // the next.
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
        const std::int64_t now = MonthsAfterBuild(c.months);
        clock.Set(now);
        if (c.crashFlag) Write("Settings", "VersionCheckAfterCrash", c.crashFlag);
        if (c.osCheck) Write("Settings", "OSCheck", c.osCheck);
        // -1 leaves the value absent. For 10 days the stored time is now - 864000.
        if (c.lastCrashCheckDaysAgo >= 0)
            Write("Settings", "LastCrashCheck", std::to_string(now - c.lastCrashCheckDaysAgo * 86400LL));
        const int before = Requests();
        EXPECT_EQ(StartupVersionCheck(false, Fetch), 1) << c.what;
        EXPECT_EQ(Requests() - before, c.requested ? 1 : 0) << c.what;
        // -7 is a fallback that no row stores, so reading it back means the flag is gone. The row
        // with flag 0 shows that it is deleted even when it triggers nothing.
        EXPECT_EQ(SettingsReadInt("Settings", "VersionCheckAfterCrash", -7), -7) << c.what << ": read once, deleted";
        if (c.requested) {
            EXPECT_EQ(SettingsReadInt("Settings", "OSCheck", 0), 1300) << c.what;
        }
        // Only a check made with the crash flag set is expected to stamp the current time, from
        // which the waiting period then runs.
        if (c.requested && c.crashFlag) {
            EXPECT_EQ(SettingsReadInt64("Settings", "LastCrashCheck", 0), now) << c.what;
        }
    }
}

TEST_F(VersionCheck, AtStartUpANewerVersionAsksAndOldSystemsAreNotChecked) {
    Serve("12.01");
    // 19 months with no OSCheck stored is the first-check row of the table above, so a request is
    // due.
    FixedClock clock(MonthsAfterBuild(19));
    UrlOpenRecorder browser;
    {
        ScriptedAnswerer user;
        user.AnswerBox(2);
        EXPECT_EQ(StartupVersionCheck(false, Fetch), 1) << "Maybe later goes on";
        ASSERT_EQ(user.boxes().size(), 1u);
        EXPECT_EQ(user.boxes()[0].headline, "Updated Version Available");
        EXPECT_EQ(user.boxes()[0].text, "New features and bug fixes have been added to Tessary.\n\nDownload the new "
                                        "version from www.orvelsoftware.com.");
        EXPECT_EQ(user.boxes()[0].buttons, (std::vector<std::string>{"Get New Version", "Maybe later"}));
        EXPECT_EQ(SettingsReadInt("Settings", "OSCheck", 0), 1300);
    }
    {
        // The first start stored 1300. Left in place, it would mark the system as unchanged and
        // the second start would not check.
        SettingsDeleteValue(kSettingsCurrentUser, "Settings", "OSCheck");
        ScriptedAnswerer user;
        user.AnswerBox(1);
        EXPECT_EQ(StartupVersionCheck(false, Fetch), 0) << "Get New Version ends the program";
        ASSERT_EQ(browser.opened().size(), 1u);
        // Here the program's fixed download page is opened, not the info address from the reply
        // that the command's View button uses.
        EXPECT_EQ(browser.opened()[0], "https://www.orvelsoftware.com/zip/index.html");
    }
    // A cancelled check ends the start; a failed one never stops it.
    SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    // The section was cleared just before, so neither OSCheck nor a cached version can keep the
    // callback from being reached. A result of 0 ends the program and 1 lets it go on.
    EXPECT_EQ(StartupVersionCheck(false, [](LVersionInfo&) { return LTaskResult::Cancelled; }), 0);
    SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    EXPECT_EQ(StartupVersionCheck(false, [](LVersionInfo&) { return LTaskResult::Failed; }), 1);

    // A system released more than 60 months before now is not checked.
    SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    // With the settings cleared and the clock at 19 months a check would be due, so the age of
    // system 10.12 is the only thing that prevents it.
    LSetSystemVersionForTesting(10, 12, 0);
    clock.Set(MonthsAfterBuild(19));
    const int before = Requests();
    EXPECT_EQ(StartupVersionCheck(false, Fetch), 1);
    EXPECT_EQ(Requests(), before);
}

// MonthsAfterBuild and the whole decision table count from the build date, so it is fixed here to
// the day, 15 May 2025.
TEST_F(VersionCheck, DatesOfTheBuildAndOfSystemReleases) {
    struct tm build {};
    const std::time_t date = GetBuildDate();
    localtime_r(&date, &build);
    EXPECT_EQ(build.tm_year + 1900, 2025);
    EXPECT_EQ(build.tm_mon + 1, 5);
    EXPECT_EQ(build.tm_mday, 15);
    struct tm later {};
    // 31 January plus one month has no matching day. The result is 28 February at the same hour
    // and does not spill over into March.
    const std::time_t end = AddMonths(LDateTime().Set(2025, 1, 31, 10, 0, 0), 1);
    localtime_r(&end, &later);
    EXPECT_EQ(later.tm_mon + 1, 2);
    EXPECT_EQ(later.tm_mday, 28) << "the day kept within the month";
    EXPECT_EQ(later.tm_hour, 10);
    LSetSystemVersionForTesting(12, 0, 0);
    // Release dates are compared as local midnight of the day, the same way LDateTime builds them.
    EXPECT_EQ(GetOsReleaseDate(), LDateTime().Set(2021, 10, 25, 0, 0, 0));
    LSetSystemVersionForTesting(10, 7, 0);
    EXPECT_EQ(GetOsReleaseDate(), LDateTime().Set(2012, 7, 25, 0, 0, 0));
}

TEST_F(VersionCheck, WithoutANotificationServerNothingIsFetchedAndTheCommandSaysSo) {
    UrlOpenRecorder browser;
    ScriptedAnswerer user;
    user.AnswerBox(1);
    // Both calls below share this counter. Their callbacks would report success, so a stray call
    // would show both here and in the result.
    int inWindow = 0;
    ShowVersionCheck(nullptr, [&](LVersionInfo&) { ++inWindow; return LTaskResult::Done; });
    EXPECT_EQ(inWindow, 0) << "no progress window opens";
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].headline, "No Version Information");
    // The wording differs from the text for an unusable reply, so the user can tell a missing
    // setup from a passing failure.
    EXPECT_NE(user.boxes()[0].text.find("not set up"), std::string::npos);
    double version = 0;
    // SetUp removed any cached version, so without a server there is nothing to answer from and
    // the result is Failed.
    EXPECT_EQ(CheckNewerVersion(&version, false, [&](LVersionInfo&) { ++inWindow; return LTaskResult::Done; }),
              LTaskResult::Failed);
    EXPECT_EQ(inWindow, 0);
    EXPECT_TRUE(browser.opened().empty());
}
