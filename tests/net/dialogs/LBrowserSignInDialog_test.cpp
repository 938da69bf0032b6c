// The sign-in window with the browser played by the test: the page opens in
// the "browser", the fake provider redirects it to the window's loopback
// receiver, and the window closes by itself with the code, refuses an answer
// of another sign-in, or ends the receiver on Cancel.
#include "net/dialogs/LBrowserSignInDialog.h"

#include <gtest/gtest.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/net/cloud/DropboxTestKit.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/net/TestBrowser.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

class BrowserSignIn : public WindowTest {
protected:
    LSignInWindowRequest Request() {
        LSignInWindowRequest request;
        request.title = "Dropbox Authorization";
        request.state = "state-123";
        request.authorizationUrl = [this](const char* redirect) {
            return "https://" + service.web.HostPort() + "/oauth2/authorize?client_id=k&redirect_uri=" +
                   std::string(redirect) + "&state=state-123";
        };
        return request;
    }

    FakeDropbox service;
};

TEST_F(BrowserSignIn, TheRedirectEndsTheWindowWithTheCode) {
    service.web.Route("/oauth2/authorize", [](const FakeRequest& r) { return ProviderRedirect(r, "granted-code"); });
    TestBrowser browser;
    ScriptedModalResponder responder;
    std::string message;
    responder.Then([&](LWindow& window) {
        char text[260] = {};
        window.GetControlText(LBrowserSignInDialog::kMessageId, text);
        message = text;
    });
    const LSignInWindowRequest request = Request();
    LBrowserSignInDialog dialog(request);
    LSignInWindowResult result;
    ASSERT_TRUE(dialog.Run(nullptr, result));
    ASSERT_TRUE(browser.WaitIdle());
    EXPECT_EQ(result.status, 0);
    EXPECT_STREQ(result.code.c_str(), "granted-code");
    EXPECT_EQ(browser.LastRedirect(), result.redirectUri + "/?code=granted-code&state=state-123");
    EXPECT_NE(browser.LastLanding().find("return to Tessary"), std::string::npos);
    EXPECT_EQ(message, "Continue in your browser: sign in there and allow access.");
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Dropbox Authorization"});
}

TEST_F(BrowserSignIn, AnAnswerOfAnotherSignInOrAnErrorIsRefused) {
    struct Case {
        const char* code;
        const char* state;
    };
    const Case cases[] = {{"stolen-code", "state-of-someone-else"}, {"", nullptr}};
    for (const Case& c : cases) {
        service.web.Route("/oauth2/authorize",
                          [&](const FakeRequest& r) { return ProviderRedirect(r, c.code, c.state); });
        TestBrowser browser;
        ScriptedModalResponder responder;
        responder.Then([](LWindow&) {});
        const LSignInWindowRequest request = Request();
        LBrowserSignInDialog dialog(request);
        LSignInWindowResult result;
        ASSERT_TRUE(dialog.Run(nullptr, result));
        ASSERT_TRUE(browser.WaitIdle());
        EXPECT_EQ(result.status, 2) << c.code;
        EXPECT_STREQ(result.code.c_str(), "") << c.code;
    }
}

TEST_F(BrowserSignIn, CancelEndsTheReceiver) {
    // The provider's page never redirects: the user gives up.
    service.web.Route("/oauth2/authorize", [](const FakeRequest&) { return JsonReply(200, "{}"); });
    TestBrowser browser;
    ScriptedModalResponder responder;
    responder.Then([](LWindow& window) { window.SendCommand(kLCommandCancel); });
    const LSignInWindowRequest request = Request();
    LBrowserSignInDialog dialog(request);
    LSignInWindowResult result;
    ASSERT_TRUE(dialog.Run(nullptr, result));
    ASSERT_TRUE(browser.WaitIdle());
    EXPECT_EQ(result.status, 1);
    const std::uint16_t port = static_cast<std::uint16_t>(std::stoi(result.redirectUri.substr(17)));
    EXPECT_EQ(LoopbackGet(port, "/?code=late&state=state-123"), "refused");
}

TEST_F(BrowserSignIn, DropboxSignsInThroughTheWindowAndExchangesTheCode) {
    service.web.Route("/oauth2/authorize", [](const FakeRequest& r) { return ProviderRedirect(r, "granted-code"); });
    service.api.Route("/oauth2/token", 200, R"({"access_token":"window-token","refresh_token":"window-refresh"})");
    TestBrowser browser;
    ScriptedModalResponder responder;
    responder.Then([](LWindow&) {});
    LSignInWindowRunner previous = LSetSignInWindowRunner(nullptr);
    LInstallSignInWindows(nullptr);
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Done);
    LSetSignInWindowRunner(previous);
    ASSERT_TRUE(browser.WaitIdle());
    EXPECT_STREQ(client.Token(), "window-token");
    const std::string form = service.api.Requests().back().body;
    EXPECT_EQ(form.rfind("code=granted-code&grant_type=authorization_code&client_id=testappkey&code_verifier=", 0), 0u);
    EXPECT_NE(form.find("&redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos);
}

}  // namespace
}  // namespace tessary::test
