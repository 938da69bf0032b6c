// Push notifications: the list parser and the display test as tables, the
// buttons' commands, and the worker against a loopback notification server
// (its waits shortened; the test waits for the posted command).
#include "services/LPushNotifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/files/LStandardFolders.h"
#include "foundation/system/LSystemVersion.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/time/LDateTime.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/FakeHttpServer.h"
#include "tests/support/net/TestCa.h"

using namespace tessary::test;

namespace {

// Follows a notification from a line of text to the user's answer. A line is parsed into data, the
// data decides whether it may be shown at a given time, and the client holds one notification as
// current while numbered commands show it or run its buttons. The worker joins these steps: it
// downloads the list, picks an entry and posts. Viewed and reminder times are kept in settings
// under the notification's id, next to the time of the last download, so the fixture deletes them
// before each test. Hooks and a fixed clock stand in for the window and the real time.
constexpr std::int64_t kNow = 1750000000;

class PushNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        EnableNetTestMode();
        LSetSystemVersionForTesting(12, 0, 0);
        SettingsDeleteKey(kSettingsCurrentUser, "PushNotifications");
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
    }
    // The display test changes the system version for the whole process, so it is put back even
    // when a test stops early.
    void TearDown() override { LSetSystemVersionForTesting(12, 0, 0); }
    // For lines that must be accepted. A refused line is reported with its text, and the data is
    // still returned.
    static LPushNotificationData Parse(const std::string& line) {
        LPushNotificationData data;
        EXPECT_TRUE(LParseNotificationLine(line, data)) << line;
        return data;
    }
    // Where the downloaded list is stored, so that the worker test can delete it between two runs.
    static std::string ListFile() {
        LShortString folder;
        GetAppSupportFolder(folder);
        return std::string(folder.c_str()) + "/" + kLNotificationListName;
    }
};

}  // namespace

TEST_F(PushNotifications, TheLineParser) {
    // Values are decoded as in a web form: "+" becomes a blank and %21 becomes "!". The trailing
    // "extra" without a value and "=ignored" without a name must not make the line fail.
    const LPushNotificationData data = Parse(
        "id=n1&os=mac&osmin=1012&osmax=1400&appmin=1100&appmax=1300&svnmin=5&svnmax=900000&datemin=2025-01-02"
        "&datemax=2026-12-31&body=New+version%21&btn1act=webpage&btn1label=Read&btn1data=https%3A%2F%2Fx.test%2Fa"
        "&btn2act=install&btn2label=Get+it&btn2data=comp%3Dc1%26key%3DFlintdisc%26swift%3D1&extra&=ignored");
    EXPECT_EQ(data.id, "n1");
    EXPECT_EQ(data.os, 1);
    EXPECT_EQ(data.osmin, 1012);
    EXPECT_EQ(data.osmax, 1400);
    EXPECT_EQ(data.appmin, 1100);
    EXPECT_EQ(data.appmax, 1300);
    EXPECT_EQ(data.svnmin, 5);
    EXPECT_EQ(data.svnmax, 900000);
    EXPECT_EQ(data.datemin, "2025-01-02");
    EXPECT_EQ(data.datemax, "2026-12-31");
    EXPECT_EQ(data.body, "New version!");
    EXPECT_EQ(data.buttons[0].action, LPushNotificationButton::kWebPage);
    EXPECT_EQ(data.buttons[0].label, "Read");
    EXPECT_EQ(data.buttons[0].data, "https://x.test/a");
    EXPECT_EQ(data.buttons[1].action, LPushNotificationButton::kInstall);
    // The data of an install button is a list of pairs itself. Its separators are encoded on the
    // line, so comp%3Dc1%26key%3DFlintdisc first becomes comp=c1&key=Flintdisc and is then split
    // again.
    EXPECT_EQ(data.buttons[1].key, "Flintdisc");
    EXPECT_EQ(data.buttons[1].comp, "c1");
    EXPECT_TRUE(data.buttons[1].swift);

    // For os, 0 means not given, 1 mac, 2 win and -1 an unknown name. For the button's action, 0
    // means no button, 3 later and -1 an unknown action. Unknown names do not make a line
    // unsupported; an unknown key that is present and named in vital does.
    struct Case {
        const char* line;
        bool supported;
        int os;
        const char* body;
        int action1;
    } cases[] = {
        {"id=a&body=x", true, 0, "x", 0},
        {"id=a&os=win&body=x", true, 2, "x", 0},
        {"id=a&os=linux&body=x", true, -1, "x", 0},
        {"id=a&body=one&body=two", true, 0, "two", 0},  // the last pair wins
        {"id=a&btn1act=later", true, 0, "", 3},
        {"id=a&btn1act=dance", true, 0, "", -1},
        {"id=a&colour=red&vital=colour", false, 0, "", 0},     // an unknown vital key
        {"id=a&colour=red&vital=body,id", true, 0, "", 0},     // vital keys that are known
        {"id=a&colour=red&vital=,colour", true, 0, "", 0},     // an empty name ends the list
        {"id=a&vital=colour", true, 0, "", 0},                 // named but not on the line
    };
    for (const Case& c : cases) {
        LPushNotificationData parsed;
        EXPECT_EQ(LParseNotificationLine(c.line, parsed), c.supported) << c.line;
        // For a refused line the answer is all that counts, so its fields are not compared.
        if (!c.supported) continue;
        EXPECT_EQ(parsed.os, c.os) << c.line;
        EXPECT_EQ(parsed.body, c.body) << c.line;
        EXPECT_EQ(parsed.buttons[0].action, c.action1) << c.line;
    }
}

TEST_F(PushNotifications, TheListEndsAtAnEmptyLineAndKeepsItsOrder) {
    // Each of \n, \r\n, \n\r and \r ends one line, so the first text has five entries and no empty
    // line between them. An unsupported line is dropped without ending the list.
    struct Case {
        const char* text;
        std::vector<std::string> ids;
    } cases[] = {
        {"id=a\nid=b\r\nid=c\n\rid=d\rid=e", {"a", "b", "c", "d", "e"}},
        {"id=a\n\nid=b", {"a"}},
        {"\nid=a", {}},
        {"id=a&x=1&vital=x\nid=b", {"b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        for (const LPushNotificationData& data : LParseNotificationList(c.text)) ids.push_back(data.id);
        EXPECT_EQ(ids, c.ids) << c.text;
    }
}

TEST_F(PushNotifications, TheDisplayTest) {
    LDateTime day;
    day.Set(2025, 6, 15, 12, 0, 0);
    const std::int64_t now = day.value;
    // Versions are compared as major times 100 plus minor: 10.13 is 1013 and fails osmax=1012,
    // while 10.12 passes. Limits include their own value, which the rows with an equal minimum and
    // maximum show for the program version, the build number 842985 and the date.
    struct Case {
        const char* line;
        int major, minor;
        bool shown;
    } cases[] = {
        {"id=a&body=x", 12, 0, true},
        {"id=a&os=mac&body=x", 12, 0, true},
        {"id=a&os=win&body=x", 12, 0, false},
        {"id=a&os=linux&body=x", 12, 0, false},
        {"id=a&osmax=1012&body=x", 10, 13, false},
        {"id=a&osmax=1012&body=x", 10, 12, true},
        {"id=a&osmax=1012&body=x", 10, 11, true},
        {"id=a&osmin=1013&body=x", 10, 12, false},
        {"id=a&appmin=1201&body=x", 12, 0, false},
        {"id=a&appmin=1200&appmax=1200&body=x", 12, 0, true},
        {"id=a&appmax=1199&body=x", 12, 0, false},
        {"id=a&svnmin=842986&body=x", 12, 0, false},
        {"id=a&svnmax=842984&body=x", 12, 0, false},
        {"id=a&svnmin=842985&svnmax=842985&body=x", 12, 0, true},
        {"id=a&datemin=2025-06-15&datemax=2025-06-15&body=x", 12, 0, true},
        {"id=a&datemin=2025-06-16&body=x", 12, 0, false},
        {"id=a&datemax=2025-06-14&body=x", 12, 0, false},
    };
    for (const Case& c : cases) {
        LSetSystemVersionForTesting(c.major, c.minor, 0);
        EXPECT_EQ(Parse(c.line).ShouldShow(now), c.shown) << c.line << " on " << c.major << "." << c.minor;
    }
    LSetSystemVersionForTesting(12, 0, 0);
    // Reminded later at t: hidden until t + 12 hours; viewed: hidden for good.
    const LPushNotificationData data = Parse("id=r&body=x");
    LRemindNotificationLater("r", kNow);
    // 12 hours are 43200 seconds: one second less is still hidden, and the limit itself already
    // shows.
    EXPECT_FALSE(data.ShouldShow(kNow + 43199));
    EXPECT_TRUE(data.ShouldShow(kNow + 43200));
    EXPECT_EQ(SettingsReadInt64("PushNotifications/r", "RemindLater", 0), kNow);
    LMarkNotificationViewed("r", kNow + 50000);
    EXPECT_FALSE(data.ShouldShow(kNow + 10000000));
    // The default of -1 comes back because the reminder value is gone, not merely set to 0.
    EXPECT_EQ(SettingsReadInt64("PushNotifications/r", "RemindLater", -1), -1) << "one state replaces the other";
}

TEST_F(PushNotifications, TheCommandsShowTheBarAndRunTheButtons) {
    struct Shown {
        std::string message, label1, label2;
        std::int32_t close = 0;
        int count = 0;
    } shown;
    LPushNotificationClient client;
    LPushNotificationClient::Hooks hooks;
    // A null label means the bar gets no button. It is turned into "(none)" because a std::string
    // cannot be built from null, and so that a missing button differs from an empty label.
    hooks.showInBar = [&](const char* message, const char* label1, std::int32_t, const char* label2, std::int32_t,
                          std::int32_t close) {
        shown = {message, label1 ? label1 : "(none)", label2 ? label2 : "(none)", close, shown.count + 1};
    };
    LWindow* noWindow = nullptr;
    client.Start(noWindow, hooks);
    EXPECT_FALSE(client.IsRunning()) << "first runs start no thread";
    // True means that the command number belongs to the client, even when there is nothing to
    // show. 814 is outside its range and is left to others.
    EXPECT_TRUE(client.OnCommand(810));
    EXPECT_EQ(shown.count, 0) << "nothing without a main window";
    EXPECT_FALSE(client.OnCommand(814));

    // With a window (never touched here: the hooks stand in for it).
    LWindow* window = reinterpret_cast<LWindow*>(&shown);
    client.Start(window, hooks);
    // Set after Start, directly, so the commands can be tested without a download.
    client.SetCurrent(Parse("id=n&body=Hello&btn1act=webpage&btn1label=Open&btn1data=https://x.test/p"
                            "&btn2act=later&btn2label=Later"));
    EXPECT_TRUE(client.OnCommand(810));
    EXPECT_EQ(shown.message, "Hello");
    EXPECT_EQ(shown.label1, "Open");
    EXPECT_EQ(shown.label2, "Later");
    EXPECT_EQ(shown.close, 813);

    // Fixes the time that the buttons store, so it can be compared exactly.
    FixedClock clock(kNow);
    UrlOpenRecorder browser;
    EXPECT_TRUE(client.OnCommand(812));
    EXPECT_EQ(SettingsReadInt64("PushNotifications/n", "RemindLater", 0), kNow);
    EXPECT_TRUE(client.Current().id.empty()) << "cleared after a button";

    // The button before cleared the current notification, so it has to be set again.
    client.SetCurrent(Parse("id=n&body=Hello&btn1act=webpage&btn1label=Open&btn1data=https://x.test/p"));
    EXPECT_TRUE(client.OnCommand(811));
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0], "https://x.test/p");
    // Opening the page counts as viewing, so this notification will not come back.
    EXPECT_EQ(SettingsReadInt64("PushNotifications/n", "Viewed", 0), kNow);

    // Only button 2: no buttons shown, and running it does nothing.
    client.SetCurrent(Parse("id=m&body=Hi&btn2act=later&btn2label=Later"));
    client.OnCommand(810);
    EXPECT_EQ(shown.label1, "(none)");
    EXPECT_EQ(shown.label2, "(none)");
    client.OnCommand(812);
    EXPECT_EQ(SettingsReadInt64("PushNotifications/m", "RemindLater", 0), 0);
    // A button that does nothing also leaves the notification in place.
    EXPECT_EQ(client.Current().id, "m");
    // A web page that is not a web address is not opened.
    client.SetCurrent(Parse("id=f&body=Hi&btn1act=webpage&btn1label=Open&btn1data=file:///etc/passwd"));
    client.OnCommand(811);
    // Still the one page opened earlier, so the file address added nothing.
    EXPECT_EQ(browser.opened().size(), 1u);
    // The close box marks it viewed.
    client.SetCurrent(Parse("id=c&body=Hi"));
    client.OnCommand(813);
    EXPECT_EQ(SettingsReadInt64("PushNotifications/c", "Viewed", 0), kNow);
    EXPECT_TRUE(client.Current().id.empty());
}

TEST_F(PushNotifications, TheWorkerFetchesOnceAWeekAndPostsTheFirstThatPasses) {
    FakeHttpServer server;
    // The first entry is marked as viewed below and the second is for another system, so the
    // worker has to pass over both to reach "new".
    server.Route(kLNotificationListPath,
                 HttpReply::WithLength(200, "id=old&body=Seen\nid=win&os=win&body=Other\nid=new&body=For+you\n"));
    const std::string url = server.Url("");
    ScopedEnv host("TESSARY_ENDPOINT_NOTIFICATIONS", url.substr(std::string("http://").size()).c_str());
    // Must be written before Start, which starts no thread during the first runs.
    Write("Settings", "Runs", "2");
    LMarkNotificationViewed("old", 1);
    FixedClock clock(kNow);

    // Atomic because the hook can run on the worker's thread, and declared before the client so
    // that it outlives it.
    std::atomic<int> posted{0};
    LPushNotificationClient client;
    // Without these zeros the test would sit through the worker's normal waits.
    client.initialWaitMs = 0;
    client.retryWaitMs = 0;
    LPushNotificationClient::Hooks hooks;
    hooks.post = [&] { ++posted; };
    LWindow* window = reinterpret_cast<LWindow*>(&posted);
    client.Start(window, hooks);
    // One cycle and the thread ends by itself.
    ASSERT_TRUE(LWaitForStopFd(client.finished.ReadFd(), 20000));
    EXPECT_EQ(posted.load(), 1);
    EXPECT_EQ(client.Current().id, "new");
    EXPECT_EQ(server.Requests().size(), 1u);
    // The time of the download is stored, and the next one is counted from it.
    EXPECT_EQ(SettingsReadInt64("PushNotifications", "Polled", 0), kNow);

    // Six days later: no download, even with the list gone.
    std::remove(ListFile().c_str());
    // Six days are 518400 seconds, short of the 604800 of a week, so the request count must stay
    // at 1.
    clock.Set(kNow + 6 * 86400);
    client.Start(window, hooks);
    ASSERT_TRUE(LWaitForStopFd(client.finished.ReadFd(), 20000));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(posted.load(), 1);
}
