// "Upload to Dropbox" and "Upload to Google Drive" from the main window
// against fake services: the stored sign-in is refused or missing, the user
// signs in through the browser (played by the test), the archive goes up
// under its full path and the window says how it went; without an app key
// or client id the command says the service is not set up.
#include "app/window/MainDialog.h"

#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "tests/net/cloud/DropboxTestKit.h"
#include "tests/net/cloud/GoogleDriveTestKit.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/net/TestBrowser.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

class MainDialogCloud : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(WriteFile(dir / "report.txt", std::string(4000, 'r')));
        archivePath = dir / "Report Ünï.zip";
        // The tool runs with dir as its working directory, so the relative name is found and the
        // entry is stored as plain "report.txt".
        ASSERT_EQ(RunTool({"zip", "-q", archivePath, "report.txt"}, dir.path()).exitCode, 0);
        window = std::make_unique<MainDialog>();
        window->SetUpMainWindow();
        // The top-level widget may not exist yet, so it is tested before it is asked whether it is
        // visible. MenuItem relies on this wait having succeeded.
        ASSERT_TRUE(WaitFor([&] { return LTopLevelOf(window.get()) && LTopLevelOf(window.get())->isVisible(); }));
        ASSERT_TRUE(window->OpenArchive(archivePath.c_str(), false));
    }
    void TearDown() override {
        // The window goes before the base TearDown, while what WindowTest set up is still there
        // for it.
        window.reset();
        WindowTest::TearDown();
    }

    // The item of the menu bar's submenu with that title.
    QAction* MenuItem(const char* submenu, const char* title) const {
        auto* bar = LTopLevelOf(window.get())->findChild<QMenuBar*>();
        if (bar == nullptr) return nullptr;
        // findChildren searches at every depth, so a submenu nested under File is found too.
        // Titles must match exactly, and a menu of the right title that lacks the action does not
        // end the search.
        for (QMenu* menu : bar->findChildren<QMenu*>()) {
            if (menu->title() != submenu) continue;
            for (QAction* action : menu->actions())
                if (action->text() == title) return action;
        }
        return nullptr;
    }

    ScopedTempDir dir;
    std::string archivePath;
    std::unique_ptr<MainDialog> window;
};

TEST_F(MainDialogCloud, UploadToDropboxSignsInUploadsAndSaysSo) {
    FakeDropbox service;
    // Only the token that /oauth2/token hands out below is accepted. The stored one gets a 401,
    // and that is what sends the command to the sign-in.
    service.api.Route("/2/users/get_current_account", [](const FakeRequest& request) {
        return JsonReply(request.authorization == "Bearer fresh-token" ? 200 : 401, "{}");
    });
    service.web.Route("/oauth2/authorize", [](const FakeRequest& r) { return ProviderRedirect(r, "granted-code"); });
    service.api.Route("/oauth2/token", 200, R"({"access_token":"fresh-token","refresh_token":"r-1"})");
    service.content.Route("/2/files/upload", [&](const FakeRequest& request) {
        return JsonReply(200, CommittedReply(archivePath, request.bodyLength));
    });
    TestBrowser browser;
    ScriptedModalResponder responder;
    responder.Then([](LWindow&) {});  // the sign-in window: the browser does the work
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    window->OnCommand(3147, 0);
    ASSERT_TRUE(browser.WaitIdle());

    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Dropbox");
    EXPECT_EQ(answers.boxes()[0].text, "Upload to Dropbox complete");
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Dropbox Authorization"});
    // Just two calls: the check that refuses the stored token, then the exchange of the code. The
    // new token goes straight to the upload without a second account check.
    EXPECT_EQ(service.api.Paths(), (std::vector<std::string>{"/2/users/get_current_account", "/oauth2/token"}));
    ASSERT_EQ(service.content.Requests().size(), 1u);
    const FakeRequest upload = service.content.Requests()[0];
    // The argument travels in an HTTP header, so Ü (U+00DC) and ï (U+00EF) must arrive escaped.
    // The path is the archive's full local path.
    EXPECT_EQ(upload.apiArg, "{\"path\":\"" + dir.path() + "/Report \\u00dcn\\u00ef.zip\",\"mode\":\"overwrite\"}");
    EXPECT_EQ(upload.authorization, "Bearer fresh-token");
    EXPECT_EQ(upload.body, ReadFile(archivePath));
    EXPECT_STREQ(LDropboxStorage().Token(), "fresh-token");
}

TEST_F(MainDialogCloud, AFailedUploadSaysWhatTheServiceSaid) {
    FakeDropbox service;
    // The stored token passes here, so no sign-in window opens and no browser or modal responder
    // is needed.
    service.api.Route("/2/users/get_current_account", 200, "{}");
    service.content.Route("/2/files/upload", 507, R"({"error_summary":"path/insufficient_space/"})");
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    window->OnCommand(3166, 0);
    ASSERT_EQ(answers.boxes().size(), 1u);
    // The service's error_summary follows a blank line word for word, its closing slash included.
    EXPECT_EQ(answers.boxes()[0].text, "Upload to Dropbox failed\n\npath/insufficient_space/");
}

TEST_F(MainDialogCloud, WithoutAnAppKeyTheServiceIsNotSetUp) {
    FakeDropbox service;
    // Removed after the fake is built, so nothing the fake stores can bring the key back.
    SettingsDeleteValue(kSettingsCurrentUser, kCloudKeysSection, kCloudKeyDropboxApp);
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    window->OnCommand(3147, 0);
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].text, "The cloud storage service is not set up in this version.");
    EXPECT_TRUE(service.api.Requests().empty());
    EXPECT_TRUE(service.content.Requests().empty());
}

TEST_F(MainDialogCloud, UploadToGoogleDriveSignsInMakesTheFoldersAndSaysSo) {
    FakeGoogleDrive drive;
    FakeDropboxServer accounts;
    // Sends the sign-in page to the local server. It is a named object because the variable must
    // stay set until the command has run.
    ScopedEnv env("TESSARY_ENDPOINT_GOOGLE_ACCOUNTS", accounts.HostPort().c_str());
    SettingsDeleteKey(kSettingsCurrentUser, kGoogleDriveAuthSection);  // never signed in
    accounts.Route("/o/oauth2/v2/auth", [](const FakeRequest& r) { return ProviderRedirect(r, "4/g-code"); });
    drive.token.Route("/token", 200, R"({"access_token":"signed-in","expires_in":3599,"refresh_token":"r-1"})");
    drive.api.Route("/upload/drive/v2/files", 200, R"({"id":"up-1","alternateLink":"https://drive.test/up-1"})");
    TestBrowser browser;
    ScriptedModalResponder responder;
    responder.Then([](LWindow&) {});  // the sign-in window: the browser does the work
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    // Chosen as the user chooses it: File > Upload to Cloud > Upload to Google Drive.
    QAction* item = MenuItem("Upload to Cloud", "Upload to Google Drive");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_TRUE(browser.WaitIdle());

    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Google Drive");
    EXPECT_EQ(answers.boxes()[0].text, "Upload to Google Drive complete");
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Google Drive Authorization"});
    // The trailing '&' closes the scope, so a request that asked for a further scope after
    // drive.file would not match.
    EXPECT_NE(browser.Opened().at(0).find("scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.file&"),
              std::string::npos);
    // Every folder of the archive's path was made below the root, one in the
    // other, and the archive went into the last one.
    std::vector<std::string> titles;
    std::string parent = "root";
    // This relies on the items being listed in the order they were made. For a folder /tmp/x,
    // "tmp" must have the parent "root" and "x" the id of "tmp"; parent then ends as the id of
    // "x", where the archive belongs.
    for (const DriveItem& item : drive.Items()) {
        EXPECT_EQ(item.parent, parent) << item.title;
        titles.push_back(item.title);
        parent = item.id;
    }
    std::string expected;
    for (const std::string& title : titles) expected += "/" + title;
    EXPECT_EQ(expected, dir.path());
    const FakeRequest upload = drive.api.Requests().back();
    EXPECT_EQ(upload.target, "/upload/drive/v2/files?uploadType=multipart&supportsAllDrives=true");
    EXPECT_EQ(upload.authorization, "Bearer signed-in");
    const std::string metadata = "{\"title\":\"Report Ünï.zip\",\"parents\":[{\"id\":\"" + parent + "\"}]}";
    EXPECT_NE(upload.body.find(metadata), std::string::npos);
    // The archive's bytes must fill the whole part, from the blank line that ends its headers to
    // the closing boundary. find compares by length, so zero bytes inside the zip do not cut the
    // search short.
    EXPECT_NE(upload.body.find("\r\n\r\n" + ReadFile(archivePath) + "\r\n--OrvelGoogleDriveBoundaryABCDEF123456--"),
              std::string::npos);
}

TEST_F(MainDialogCloud, WithoutAGoogleClientIdDriveIsNotSetUp) {
    FakeGoogleDrive drive;
    SettingsDeleteValue(kSettingsCurrentUser, kCloudKeysSection, kCloudKeyGoogleClient);
    ScriptedAnswerer answers;
    answers.AnswerBox(1);
    window->OnCommand(3148, 0);
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Google Drive");
    EXPECT_EQ(answers.boxes()[0].text, "The cloud storage service is not set up in this version.");
    EXPECT_TRUE(drive.api.Requests().empty());
    EXPECT_TRUE(drive.token.Requests().empty());
}

}  // namespace
}  // namespace tessary::test
