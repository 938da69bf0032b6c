// The program's services in the main window: a push notification reaches the
// information bar through command 810 and its buttons come back as 811-813;
// the check-for-updates command says that the service is not set up; a
// notification waits until the main window has the focus.
#include "app/LProgramServices.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/cocoa/controls/LViewServices.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/Settings.h"
#include "services/LPushNotifications.h"
#include "services/core/LRelatedPrograms.h"
#include "foundation/components/LComponentInstall.h"
#include "net/components/LComponentServer.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/ComponentBundle.h"
#include "tests/support/net/FakeHttpServer.h"

using namespace tessary::test;

namespace {

class ProgramServices : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        previous_ = LSetProductServices(&services);
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        LSetProductServices(previous_);
    }
    LProgramServices services;

private:
    LProductServices* previous_ = nullptr;
};

}  // namespace

TEST_F(ProgramServices, ANotificationIsShownInTheBarAndItsButtonIsRun) {
    MainDialog& main = Start();
    LPushNotificationData data;
    ASSERT_TRUE(LParseNotificationLine("id=n7&body=A+new+version+is+out.&btn1act=webpage&btn1label=Read+more"
                                       "&btn1data=https://pages.test/n7&btn2act=later&btn2label=Later",
                                       data));
    services.Notifications().SetCurrent(data);
    main.OnCommand(kLCommandShowNotification, 0);
    LInfoBarBase& bar = main.infoBar;
    ASSERT_TRUE(bar.shown);
    EXPECT_STREQ(bar.message, "A new version is out.");
    EXPECT_STREQ(bar.buttons[0].text, "Read more");
    EXPECT_EQ(bar.buttons[0].command, kLCommandNotificationButton1);
    EXPECT_STREQ(bar.buttons[1].text, "Later");
    EXPECT_EQ(bar.buttons[1].command, kLCommandNotificationButton2);
    EXPECT_STREQ(bar.buttons[2].text, "");
    EXPECT_EQ(bar.closeButton.command, kLCommandNotificationClosed);

    QWidget* strip = reinterpret_cast<QWidget*>(LWindowGetControlView(&main, LInfoBarBase::kId));
    ASSERT_TRUE(WaitFor([&] { return strip && strip->isVisible(); }));
    strip->grab();  // paints, and so places, the buttons
    UrlOpenRecorder browser;
    const QPoint middle((bar.buttons[0].rect.left + bar.buttons[0].rect.right) / 2, 20);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_FALSE(bar.shown);
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0], "https://pages.test/n7");
    EXPECT_GT(SettingsReadInt64("PushNotifications/n7", "Viewed", 0), 0);
    EXPECT_TRUE(services.Notifications().Current().id.empty());
}

// A notification's "install" button, clicked in the information bar:
// against a loopback HTTPS component server the missing program is installed,
// then started, and the notification counts as viewed; an installed one is
// started without a download; without a server nothing runs and the
// notification stays unviewed.
TEST_F(ProgramServices, ANotificationsInstallButtonInstallsAndStartsTheProgram) {
    ScopedTempDir prefix, marks;
    LSetUserInstallPrefixForTesting(prefix.path().c_str());
    LInstallComponentServer();
    const std::string mark = marks / "started";
    const std::string zip = MakeComponentBundleZip(
        "Orvel Video Converter", "cinevert", "echo \"$@\" > '" + mark + ".part'; mv '" + mark + ".part' '" + mark + "'");
    MainDialog& main = Start();
    QWidget* strip = reinterpret_cast<QWidget*>(LWindowGetControlView(&main, LInfoBarBase::kId));
    struct Case {
        const char* what;
        bool server;
        bool started;
        std::size_t requests;  // of the component server
    } cases[] = {
        {"no server", false, false, 0},
        {"missing: installed, then started", true, true, 2},
        {"installed: started", true, true, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        unlink(mark.c_str());
        FakeHttpServer server(FakeHttpServer::Security::Tls);
        ServeComponent(server, "Cinevert", zip);
        ScopedEnv endpoint("TESSARY_ENDPOINT_COMPONENTS", c.server ? server.HostPort().c_str() : nullptr);
        const std::string id = "i" + std::to_string(++n);
        LPushNotificationData data;
        ASSERT_TRUE(LParseNotificationLine(
            "id=" + id + "&body=Convert+your+videos.&btn1act=install&btn1label=Install&btn1data=key%3DCinevert", data));
        services.Notifications().SetCurrent(data);
        main.OnCommand(kLCommandShowNotification, 0);
        ASSERT_TRUE(main.infoBar.shown) << c.what;
        ASSERT_STREQ(main.infoBar.buttons[0].text, "Install") << c.what;
        ASSERT_TRUE(WaitFor([&] { return strip && strip->isVisible(); })) << c.what;
        strip->grab();  // paints, and so places, the buttons
        ScriptedAnswerer user;
        user.AnswerBox(1);
        const LInfoBarButton& button = main.infoBar.buttons[0];
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier,
                          QPoint((button.rect.left + button.rect.right) / 2, 20));
        if (c.started) {
            ASSERT_TRUE(WaitFor([&] { return access(mark.c_str(), F_OK) == 0; })) << c.what;
            EXPECT_EQ(ReadFile(mark), "\n") << c.what;
            EXPECT_GT(SettingsReadInt64(("PushNotifications/" + id).c_str(), "Viewed", 0), 0) << c.what;
        } else {
            EXPECT_NE(access(mark.c_str(), F_OK), 0) << c.what;
            EXPECT_EQ(SettingsReadInt64(("PushNotifications/" + id).c_str(), "Viewed", 0), 0) << c.what;
        }
        EXPECT_EQ(server.Requests().size(), c.requests) << c.what;
    }
    EXPECT_TRUE(IsRelatedProgramInstalled("Cinevert"));
    LSetComponentSource(nullptr);
    LSetUserInstallPrefixForTesting(nullptr);
    LShortString data;
    GetDataFolder(data);
    unlink((std::string(data.c_str()) + "/applications/com.orvelsoftware.cinevert.desktop").c_str());
}

TEST_F(ProgramServices, CheckingForUpdatesSaysTheServiceIsNotSetUp) {
    MainDialog& main = Start();
    ScriptedAnswerer user;
    user.AnswerBox(1);
    main.OnCommand(kLCommandCheckForNewVersion, 0);
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].headline, "No Version Information");
    EXPECT_EQ(user.boxes()[0].text,
              "Checking for updates is not set up: no update server is configured in the \"Endpoints\" settings.");
}

TEST_F(ProgramServices, TheInstallationServicesStayInPlace) {
    // The program's services take over from the installation services, so
    // install on demand still answers (here: no component server is set).
    MainDialog& main = Start();
    ScriptedAnswerer user;
    user.AnswerBox(1);
    EXPECT_FALSE(LGetProductServices().OpenRelatedProgramsWizard(&main));
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].text, kInstallOnDemandNotAvailable);
}

TEST_F(ProgramServices, ANotificationWaitsUntilTheMainWindowHasTheFocus) {
    FakeHttpServer server;
    server.Route(kLNotificationListPath, HttpReply::WithLength(200, "id=f1&body=Welcome+back.\n"));
    const std::string url = server.Url("");
    ScopedEnv host("TESSARY_ENDPOINT_NOTIFICATIONS", url.substr(std::string("http://").size()).c_str());
    // The window starts with a first run: no worker yet.
    SettingsWriteStringCurrentUser("Settings", "Runs", "0");
    MainDialog& main = Start();
    // The start brings the window forward once its documents and arguments
    // are taken: that comes first, as it would with a user's click elsewhere.
    ASSERT_TRUE(WaitFor([&] { return main.startupWindowDecided; }));
    ASSERT_FALSE(services.Notifications().IsRunning());
    SettingsWriteStringCurrentUser("Settings", "Runs", "2");
    SettingsWriteStringCurrentUser("PushNotifications", "Polled", "0");
    // Another window takes the focus before the worker starts.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &other && !main.isKeyWindow; }));

    LPushNotificationClient& client = services.Notifications();
    client.initialWaitMs = 0;
    client.retryWaitMs = 10;
    services.StartPushNotifications(&main);
    // The list was fetched and the worker keeps waiting: nothing is shown.
    ASSERT_TRUE(WaitFor([&] { return !server.Requests().empty(); }));
    ASSERT_TRUE(WaitFor([&] { return SettingsReadInt64("PushNotifications", "Polled", 0) > 0; }));
    QApplication::processEvents();
    EXPECT_FALSE(main.infoBar.shown);
    EXPECT_TRUE(client.IsRunning());

    // Held back, the focus alone does not show it.
    main.holdNotifications = true;
    Top()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return main.isKeyWindow.load(); }));
    EXPECT_FALSE(main.MayShowPushNotification());
    main.holdNotifications = false;
    ASSERT_TRUE(WaitFor([&] { return main.infoBar.shown; }));
    EXPECT_STREQ(main.infoBar.message, "Welcome back.");
    EXPECT_EQ(server.Requests().size(), 1u);
    services.StopPushNotifications();
}
