// The sign-in window with the browser played by the test: the page opens in
// the "browser", the fake provider redirects it to the window's loopback
// receiver, and the window closes by itself with the code or the service's
// refusal, ignores an answer of another sign-in, or ends the receiver on
// Cancel; and how it closes for each outcome.
#include "net/dialogs/LBrowserSignInDialog.h"

#include <gtest/gtest.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "tests/net/cloud/DropboxTestKit.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/TestBrowser.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// The fake Dropbox stands in for the provider. Its web host serves the authorization page and its
// api host serves the token request. GoogleTest builds a new fixture for each test, so a route set
// in one test does not reach the next.
class BrowserSignIn : public WindowTest {
protected:
    // The state is given twice: in request.state, which an answer is checked against, and in the
    // address, from which the provider sends it back. Both must stay the same text, or a good
    // redirect would count as the answer of another sign-in.
    LSignInWindowRequest Request() {
        LSignInWindowRequest request;
        request.title = "Dropbox Authorization";
        request.state = "state-123";
        // The address is built by a callback because the redirect address is handed in later, when
        // the receiver has one. The callback reads the host through this, so the request must not
        // outlive the fixture.
        request.authorizationUrl = [this](const char* redirect) {
            return "https://" + service.web.HostPort() + "/oauth2/authorize?client_id=k&redirect_uri=" +
                   std::string(redirect) + "&state=state-123";
        };
        return request;
    }

    FakeDropbox service;
};

// The full path of a granted sign-in: the page's route redirects with a code, the receiver takes
// it, and Run returns without any command from the test.
TEST_F(BrowserSignIn, TheRedirectEndsTheWindowWithTheCode) {
    service.web.Route("/oauth2/authorize", [](const FakeRequest& r) { return ProviderRedirect(r, "granted-code"); });
    TestBrowser browser;
    ScriptedModalResponder responder;
    std::string message;
    // The step runs while the window is open and copies the message out, because the control's
    // text has to be read before the window closes.
    responder.Then([&](LWindow& window) {
        char text[kLShortStringSize] = {};
        window.GetControlText(LBrowserSignInDialog::kMessageId, text);
        message = text;
    });
    const LSignInWindowRequest request = Request();
    LBrowserSignInDialog dialog(request);
    LSignInWindowResult result;
    ASSERT_TRUE(dialog.Run(nullptr, result));
    // The window may close before the browser has finished with its landing page, so the browser's
    // records are read after it is idle.
    ASSERT_TRUE(browser.WaitIdle());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.code, "granted-code");
    // redirectUri comes back without a closing slash. The browser's address is that text followed
    // by "/?" and the query.
    EXPECT_EQ(browser.LastRedirect(), result.redirectUri + "/?code=granted-code&state=state-123");
    EXPECT_NE(browser.LastLanding().find("return to Tessary"), std::string::npos);
    EXPECT_EQ(message, "Continue in your browser: sign in there and allow access.");
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Dropbox Authorization"});
}

// The receiver takes only its own redirect: an error with the right state
// ends the window as refused and the browser says so; an answer with another
// state gets a 404 and the window goes on waiting.
TEST_F(BrowserSignIn, OnlyItsOwnRedirectEndsTheWindow) {
    {
        // With an empty code ProviderRedirect sends an error in place of a code, still with the
        // right state, so the receiver takes it as a refusal.
        service.web.Route("/oauth2/authorize", [](const FakeRequest& r) { return ProviderRedirect(r, ""); });
        TestBrowser browser;
        ScriptedModalResponder responder;
        responder.Then([](LWindow&) {});
        const LSignInWindowRequest request = Request();
        LBrowserSignInDialog dialog(request);
        LSignInWindowResult result;
        ASSERT_TRUE(dialog.Run(nullptr, result));
        ASSERT_TRUE(browser.WaitIdle());
        // Status 2 is a refusal, 1 a window ended without an answer and 0 a code received. A
        // refusal leaves the code empty.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.code, "");
        // rfind with position 0 can match at the very start only, so a result of 0 means that the
        // text begins with this status line.
        EXPECT_EQ(browser.LastLanding().rfind("HTTP/1.1 200", 0), 0u);
        EXPECT_NE(browser.LastLanding().find("The sign-in was refused"), std::string::npos);
    }
    // The same path gets a new route. It answers with a code, but the state differs from the
    // "state-123" of the request.
    service.web.Route("/oauth2/authorize",
                      [](const FakeRequest& r) { return ProviderRedirect(r, "stolen-code", "state-of-someone-else"); });
    TestBrowser browser;
    ScriptedModalResponder responder;
    bool stillOpen = false;
    responder.Then([&](LWindow& window) {
        // A landing page means that the receiver has already answered the foreign redirect. Asking
        // whether the window is alive before that would prove nothing. The wait gives up after 30
        // seconds.
        EXPECT_TRUE(WaitFor([&] { return !browser.LastLanding().empty(); }, 30000));
        stillOpen = window.IsAlive();
        // The foreign answer does not close the window, so the step has to cancel it or Run would
        // go on waiting. That gives status 1 below.
        window.SendCommand(kLCommandCancel);
    });
    const LSignInWindowRequest request = Request();
    LBrowserSignInDialog dialog(request);
    LSignInWindowResult result;
    ASSERT_TRUE(dialog.Run(nullptr, result));
    ASSERT_TRUE(browser.WaitIdle());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(browser.LastLanding().rfind("HTTP/1.1 404", 0), 0u) << browser.LastLanding();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.code, "");
}

// A web view that shows the scripted address as its intercepted one.
class ScriptedWebView final : public LWebViewBackend {
public:
    explicit ScriptedWebView(std::string intercepted) : intercepted_(std::move(intercepted)) {}
    // No receiver is started. The made-up address is the one that the intercepted addresses in the
    // cases begin with.
    bool OpenRedirectReceiver(const char*, LString* redirectUri) override {
        *redirectUri = "http://127.0.0.1:9";
        return true;
    }
    bool LoadURL(const char*) override { return true; }
    void GetURL(LString* out) override { *out = ""; }
    void SetMatchString(const char*) override {}
    // Each call gives the same text. Empty text stands for no redirect yet, which keeps the window
    // waiting.
    void GetInterceptedURL(LString* out) override { *out = intercepted_.c_str(); }

private:
    std::string intercepted_;
};

// The closing code of the window, as the shared sign-in close gives it.
class RecordingSignIn final : public LBrowserSignInDialog {
public:
    using LBrowserSignInDialog::LBrowserSignInDialog;
    // The code is noted before the base class closes the window, so the list holds the calls in
    // their order.
    void EndDialog(std::int32_t code) override {
        codes.push_back(code);
        LBrowserSignInDialog::EndDialog(code);
    }
    std::vector<std::int32_t> codes;
};

// A refusal and a Cancel both close with kLCommandCancel, so the closing code alone cannot tell
// them apart; the status does, with 2 for the one and 1 for the other.
TEST_F(BrowserSignIn, TheWindowClosesByItsOutcome) {
    struct Case {
        const char* name;
        std::string intercepted;  // "" while nothing came
        bool cancel;
        std::int32_t closing;
        int status;
        std::string code;
    };
    // The long code has to come back whole: a buffer that cut it anywhere between the address and
    // the result would fail the comparison.
    const std::string longCode(2000, 'c');
    const Case cases[] = {
        {"a code", "http://127.0.0.1:9/?code=granted&state=state-123", false, kLCommandOK, 0, "granted"},
        {"a code of 2000 bytes", "http://127.0.0.1:9/?code=" + longCode + "&state=state-123", false, kLCommandOK, 0,
         longCode},
        {"an error", "http://127.0.0.1:9/?error=access_denied&state=state-123", false, kLCommandCancel, 2, ""},
        {"another sign-in's answer", "http://127.0.0.1:9/?code=stolen&state=other", false, kLCommandCancel, 2, ""},
        {"Cancel", "", true, kLCommandCancel, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory holds the case by reference, so it is good for this pass of the loop only.
        // The former factory is kept and put back after Run.
        LWebViewBackendFactory previous =
            LSetWebViewBackendFactory([&] { return std::make_unique<ScriptedWebView>(c.intercepted); });
        ScriptedModalResponder responder;
        std::int32_t limitWidth = 0, limitHeight = 0, unitsWidth = 0, unitsHeight = 0;
        responder.Then([&](LWindow& window) {
            // The cast gives access to the dialog's unit sizes. Being a cast to a reference, it
            // throws if another kind of window is shown.
            auto& signIn = dynamic_cast<RecordingSignIn&>(window);
            signIn.GetSizeLimit(&limitWidth, &limitHeight);
            // Adding 0.5 before the cast rounds to the nearest pixel: a unit of 1.74 gives 69.6,
            // which becomes 70 and not 69.
            unitsWidth = static_cast<std::int32_t>(signIn.dialogUnitX * 40 + 0.5f);
            unitsHeight = static_cast<std::int32_t>(signIn.dialogUnitY * 6 + 0.5f);
            // The other cases are closed by their intercepted address, so a command here would
            // blur which of the two ended the window.
            if (c.cancel) window.SendCommand(kLCommandCancel);
        });
        const LSignInWindowRequest request = Request();
        RecordingSignIn dialog(request);
        LSignInWindowResult result;
        ASSERT_TRUE(dialog.Run(nullptr, result));
        LSetWebViewBackendFactory(std::move(previous));
        // Calling front() on an empty vector is undefined, so the test stops here if the window
        // closed without EndDialog.
        ASSERT_FALSE(dialog.codes.empty());
        EXPECT_EQ(dialog.codes.front(), c.closing);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.code, c.code);
        // The window's size limit is its minimum, 40 by 6 dialog units.
        EXPECT_EQ(limitWidth, unitsWidth);
        EXPECT_EQ(limitHeight, unitsHeight);
    }
}

TEST_F(BrowserSignIn, AWindowLeftWaitingEndsAtTheLimit) {
    // The web view has no answer to give and the step below does nothing, which leaves the time
    // limit as the one thing that can end the window.
    LWebViewBackendFactory previous = LSetWebViewBackendFactory([] { return std::make_unique<ScriptedWebView>(""); });
    ScriptedModalResponder responder;
    responder.Then([](LWindow&) {});
    const LSignInWindowRequest request = Request();
    RecordingSignIn dialog(request);
    // The limit is lowered to 300 milliseconds before Run, so the test need not sit through the
    // usual wait.
    dialog.waitLimitMs = 300;
    LSignInWindowResult result;
    ASSERT_TRUE(dialog.Run(nullptr, result));
    LSetWebViewBackendFactory(std::move(previous));
    // The whole list is compared, so a second closing call would fail too. Running out of time
    // reports status 1, the same as a Cancel.
    EXPECT_EQ(dialog.codes, std::vector<std::int32_t>{kLCommandCancel});
    EXPECT_EQ(result.status, 1);
}

TEST_F(BrowserSignIn, DropboxSignsInThroughTheWindowAndExchangesTheCode) {
    service.web.Route("/oauth2/authorize", [](const FakeRequest& r) { return ProviderRedirect(r, "granted-code"); });
    service.api.Route("/oauth2/token", 200, R"({"access_token":"window-token","refresh_token":"window-refresh"})");
    TestBrowser browser;
    ScriptedModalResponder responder;
    responder.Then([](LWindow&) {});
    // Setting no runner hands back the one in place, which is kept and restored after the sign-in.
    // LInstallSignInWindows then starts from an empty slot.
    LSignInWindowRunner previous = LSetSignInWindowRunner(nullptr);
    LInstallSignInWindows(nullptr);
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Done);
    LSetSignInWindowRunner(previous);
    ASSERT_TRUE(browser.WaitIdle());
    EXPECT_STREQ(client.Token(), "window-token");
    const std::string form = service.api.Requests().back().body;
    // The form is checked up to the code verifier, whose value is left open. The redirect address
    // is looked for separately, up to its port, for the same reason.
    EXPECT_EQ(form.rfind("code=granted-code&grant_type=authorization_code&client_id=testappkey&code_verifier=", 0), 0u);
    EXPECT_NE(form.find("&redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos);
}

// The browser cannot be started: the window does not open, the paste-code
// fallback asks for nothing, and the sign-in fails saying why.
TEST_F(BrowserSignIn, WithoutABrowserTheDropboxSignInFailsWithoutAskingForACode) {
    // The recorder notes each address and reports that it could not be opened.
    UrlOpenRecorder opened(false);
    ScriptedAnswerer answers;
    ScriptedModalResponder responder;
    LSignInWindowRunner previous = LSetSignInWindowRunner(nullptr);
    LInstallSignInWindows(nullptr);
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Failed);
    LSetSignInWindowRunner(previous);
    EXPECT_EQ(progress.Errors(), std::vector<std::string>{"No web browser could open the Dropbox sign-in page."});
    EXPECT_TRUE(answers.prompts().empty());
    // No title was recorded, so no window came up. Without a code there is nothing to exchange
    // either, which is why the api host saw no request.
    EXPECT_TRUE(responder.titles().empty());
    EXPECT_EQ(opened.opened().size(), 2u);  // the window's page, then the paste-code page
    EXPECT_TRUE(service.api.Requests().empty());
}

}  // namespace
}  // namespace tessary::test
