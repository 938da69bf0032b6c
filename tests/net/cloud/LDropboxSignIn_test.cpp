/*
 * Tests the Dropbox sign-in from the redirect reader and the PKCE helpers up to complete runs of
 * Authorize. Authorize gets a code in one of two ways: through a sign-in window runner if one is
 * set, or else by opening the browser and prompting for a pasted code. Either way the code goes to
 * the token endpoint with the verifier that belongs to the challenge on the sign-in page, and the
 * tokens are stored encrypted. The runner is shared by the whole process, so the fixture clears it
 * before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "foundation/containers/LStringMap.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "net/cloud/LDropboxStorage.h"
#include "net/http/LHttpUrl.h"
#include "net/signin/LWebView.h"
#include "net/signin/LPkce.h"
#include "net/signin/LSignInRedirect.h"
#include "tests/net/cloud/DropboxTestKit.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/TestBrowser.h"

namespace {

using namespace tessary::test;

// The query parameters of a URL or form.
std::string Parameter(const std::string& text, const char* name) {
    LStringMap map;
    // A form body has no question mark and is parsed from its start, while a URL is parsed after
    // the mark. Values come back decoded, and a missing parameter gives an empty string.
    std::size_t query = text.find('?');
    ParseQueryString(map, query == std::string::npos ? text.c_str() : text.c_str() + query + 1);
    LStringMapNode* node = map.Find(name);
    return node && node->value ? node->value->c_str() : "";
}

TEST(SignInReceiver, RedirectsAreReadWithTheStateChecked) {
    struct Case {
        const char* url;
        const char* state;
        LSignInOutcome outcome;
        const char* code;
    };
    // A wrong or missing state outranks the code, which is then not handed out. An empty expected
    // state turns the check off, as in the last row, where "4%2F0A" is also decoded to "4/0A". A
    // redirect with neither code nor error counts as still waiting.
    const Case cases[] = {
        {"http://127.0.0.1:5/?code=X&scope=Y&state=S", "S", LSignInOutcome::Code, "X"},
        {"http://127.0.0.1:5/?code=X&state=T", "S", LSignInOutcome::StateMismatch, ""},
        {"http://127.0.0.1:5/?code=X", "S", LSignInOutcome::StateMismatch, ""},
        {"http://127.0.0.1:5/?error=access_denied&state=S", "S", LSignInOutcome::Error, ""},
        {"http://127.0.0.1:5/?state=S", "S", LSignInOutcome::Waiting, ""},
        {"http://127.0.0.1:5/", "S", LSignInOutcome::Waiting, ""},
        {"http://localhost/?code=4%2F0A&scope=a", "", LSignInOutcome::Code, "4/0A"},
    };
    for (const Case& c : cases) {
        std::string code;
        EXPECT_EQ(LReadSignInRedirect(c.url, c.state, code), c.outcome) << c.url;
        EXPECT_EQ(code, c.code) << c.url;
    }
}

TEST(SignInReceiver, PkceChallengeIsTheHashOfTheVerifier) {
    // Reference value from `openssl dgst -sha256 -binary | base64` in the URL alphabet.
    EXPECT_EQ(LPkceChallenge("dBjftJeZ4CVP-mJ92IZ1gy4ZZRVdV_pCDtkuqqelXc1"), "-83kcMDmnycuPnbPGIG8yeIDUuYcJdMul9fQeSx4VbY");
    LPkce first, second;
    ASSERT_TRUE(LMakePkce(first));
    ASSERT_TRUE(LMakePkce(second));
    // 43 characters is the shortest verifier that PKCE allows.
    EXPECT_EQ(first.verifier.size(), 43u);
    // Each sign-in needs a verifier of its own; a repeated one would no longer tie a code to the
    // attempt that asked for it.
    EXPECT_NE(first.verifier, second.verifier);
    EXPECT_EQ(first.challenge, LPkceChallenge(first.verifier));
}

// Gives each test a fake service and a token endpoint that succeeds. Tests that need a refusal or
// other tokens replace that route.
class DropboxSignIn : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a runner Authorize takes the pasted-code way, so tests of the window flow have
        // to set their own.
        previousRunner_ = LSetSignInWindowRunner(nullptr);
        service_.api.Route("/oauth2/token", 200,
                           R"({"access_token":"new-token","token_type":"bearer","refresh_token":"new-refresh"})");
    }
    // The runners set by tests refer to local variables of the test body. Those are gone by now,
    // so the runner must not stay in place for a later test.
    void TearDown() override { LSetSignInWindowRunner(previousRunner_); }

    FakeDropbox service_;
    LSignInWindowRunner previousRunner_;
};

TEST_F(DropboxSignIn, CodeFlowStoresTheTokenEncipheredAndPrivate) {
    UrlOpenRecorder opened;
    ScriptedAnswerer answers;
    // The spaces around the code imitate a careless paste; the form checked below begins with the
    // trimmed code.
    answers.AnswerPrompt("  pasted-code  ");
    LDropboxStorage client;
    LHeadlessProgress progress;
    ASSERT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Done);
    EXPECT_STREQ(client.Token(), "new-token");
    ASSERT_EQ(answers.prompts().size(), 1u);
    EXPECT_EQ(answers.prompts()[0].title, "Dropbox Access Code");
    EXPECT_EQ(answers.prompts()[0].label, "Copy and paste the code from the Dropbox web page here:");
    ASSERT_EQ(opened.opened().size(), 1u);
    const std::string page = opened.opened()[0];
    // The rfind with position 0 checks the start of the address only, because the challenge that
    // follows differs on each run.
    EXPECT_EQ(page.rfind("https://" + service_.web.HostPort() +
                             "/oauth2/authorize?response_type=code&client_id=testappkey&code_challenge=",
                         0),
              0u);
    // The offline access type asks for a refresh token along with the access token.
    EXPECT_NE(page.find("&code_challenge_method=S256&token_access_type=offline"), std::string::npos);
    const std::string form = service_.api.Requests().back().body;
    EXPECT_EQ(form.rfind("code=pasted-code&grant_type=authorization_code&client_id=testappkey&code_verifier=", 0), 0u);
    // Hashing the verifier sent to the token endpoint must give the challenge shown on the page,
    // otherwise the service would refuse the exchange.
    EXPECT_EQ(LPkceChallenge(Parameter(form, "code_verifier")), Parameter(page, "code_challenge"));
    EXPECT_EQ(service_.api.Requests().back().contentType, "application/x-www-form-urlencoded");

    // The settings file is private, and no file of the test's home holds a
    // token in plain text (settings, logs).
    const std::string settings = TestHome() + "/config/tessary/com.orvelsoftware.tessary.conf";
    struct stat info {};
    ASSERT_EQ(stat(settings.c_str(), &info), 0);
    // Read and write for the owner and nothing for others; the mask drops the file type bits from
    // the mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(settings);
    std::stringstream text;
    text << in.rdbuf();
    // Shows that the token was really saved in this file, so the search below does not pass merely
    // because nothing was written.
    EXPECT_NE(text.str().find("DropboxV2/__Token="), std::string::npos);
    // The exclamation mark turns the exit code round, so 0 means that grep found neither token.
    // The -a option makes it search binary files as text too.
    EXPECT_EQ(system(("! grep -rqa -e new-token -e new-refresh " + TestHome()).c_str()), 0);
    EXPECT_STREQ(LDropboxStorage().Token(), "new-token");
}

TEST_F(DropboxSignIn, CodeFlowFailuresSayWhat) {
    UrlOpenRecorder opened;
    ScriptedAnswerer answers;
    LDropboxStorage client;
    // Cancelling the prompt gives Cancelled, which is kept apart from the failures below.
    answers.CancelPrompt();
    LHeadlessProgress cancelled;
    EXPECT_EQ(client.Authorize(cancelled, LCloudAccess::AppItems), LTaskResult::Cancelled);

    service_.api.Route("/oauth2/token", 400, R"({"error":"invalid_grant"})");
    answers.AnswerPrompt("bad");
    LHeadlessProgress refused;
    EXPECT_EQ(client.Authorize(refused, LCloudAccess::AppItems), LTaskResult::Failed);
    EXPECT_EQ(refused.Errors(), std::vector<std::string>{"Couldn't request access token."});

    // The exchange itself succeeds here but brings no access_token, so it is reported with a
    // message of its own and not as a refused request.
    service_.api.Route("/oauth2/token", 200, R"({"token_type":"bearer"})");
    answers.AnswerPrompt("odd");
    LHeadlessProgress malformed;
    EXPECT_EQ(client.Authorize(malformed, LCloudAccess::AppItems), LTaskResult::Failed);
    EXPECT_EQ(malformed.Errors(), std::vector<std::string>{"Couldn't parse access token from response."});
    // None of the three attempts replaced the token saved before, so a failed sign-in does not
    // cost the user a working one.
    EXPECT_STREQ(LDropboxStorage().Token(), "stored-token");
}

TEST_F(DropboxSignIn, TheWindowFlowSendsTheRedirectAndStateAndChecksTheOutcome) {
    std::string shownUrl;
    int status = 0;
    // Plays the part of the window: it supplies the redirect address, has the page address built
    // from it, and reports status and code. The status is read through a reference, so the
    // assignments further down change the outcome of later runs.
    LSetSignInWindowRunner([&](const LSignInWindowRequest& request, LSignInWindowResult& result) {
        result.redirectUri = "http://127.0.0.1:5555";
        shownUrl = request.authorizationUrl(result.redirectUri.c_str());
        // The window gets the state separately from the address, because it needs the value to
        // check the redirect; both must agree.
        EXPECT_EQ(Parameter(shownUrl, "state"), request.state);
        EXPECT_STREQ(request.title, "Dropbox Authorization");
        result.status = status;
        result.code = "window-code";
        return true;
    });
    ScriptedAnswerer answers;
    LDropboxStorage client;
    LHeadlessProgress progress;
    ASSERT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Done);
    EXPECT_EQ(Parameter(shownUrl, "redirect_uri"), "http://127.0.0.1:5555");
    // Parameter decodes what it returns, so the escaping of the address is checked on the raw text
    // here.
    EXPECT_NE(shownUrl.find("&redirect_uri=http%3A%2F%2F127.0.0.1%3A5555&state="), std::string::npos);
    const std::string form = service_.api.Requests().back().body;
    EXPECT_EQ(Parameter(form, "code"), "window-code");
    // The exchange must repeat the redirect address used on the page. The pasted-code flow sends
    // none.
    EXPECT_EQ(Parameter(form, "redirect_uri"), "http://127.0.0.1:5555");
    EXPECT_EQ(LPkceChallenge(Parameter(form, "code_verifier")), Parameter(shownUrl, "code_challenge"));

    // The runner still returns a code in the next two runs, so it is the status that decides: 0
    // goes on to the exchange, 1 is a cancel and 2 a failure.
    status = 1;
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Cancelled);
    status = 2;
    // The failure is shown in a message box during Authorize, so its answer has to be scripted
    // before the call.
    answers.AnswerBox(1);
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Failed);
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].headline, "Authorization Failed");
    EXPECT_EQ(answers.boxes()[0].text, "Couldn't authorize application.");
    EXPECT_TRUE(answers.ScriptDone());
}

// No browser could show the sign-in page: no code is asked for, and the
// sign-in fails saying why.
TEST_F(DropboxSignIn, WithoutABrowserNoCodeIsAskedFor) {
    // With false the recorder still notes the address but reports that it could not be opened.
    UrlOpenRecorder opened(false);
    ScriptedAnswerer answers;
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Failed);
    EXPECT_EQ(progress.Errors(), std::vector<std::string>{"No web browser could open the Dropbox sign-in page."});
    // A prompt would be pointless here, since the user never saw a page to copy a code from.
    EXPECT_TRUE(answers.prompts().empty());
    EXPECT_EQ(opened.opened().size(), 1u);
    // The sign-in stops before the exchange, and the stored token remains in use.
    EXPECT_TRUE(service_.api.Requests().empty());
    EXPECT_STREQ(client.Token(), "stored-token");
}

// Tokens and codes are kept whole, whatever their length: stored, read
// back, sent as the bearer and as the refresh token.
TEST_F(DropboxSignIn, TokensAndCodesOfAnyLengthAreKeptWhole) {
    for (std::size_t length : {100u, 259u, 260u, 2000u}) {
        SCOPED_TRACE(length);
        // The first letter differs from the rest and between the three values, so a lost beginning
        // or a mix-up shows, while a cut end changes the length.
        const std::string access = "a" + std::string(length - 1, 'A');
        const std::string refresh = "r" + std::string(length - 1, 'R');
        const std::string code = "c" + std::string(length - 1, 'C');
        service_.api.Route("/oauth2/token", 200,
                           "{\"access_token\":\"" + access + "\",\"refresh_token\":\"" + refresh + "\"}");
        // Set anew in each round because it refers to the code of that round.
        LSetSignInWindowRunner([&](const LSignInWindowRequest&, LSignInWindowResult& result) {
            result.redirectUri = "http://127.0.0.1:5555";
            result.status = 0;
            result.code = code;
            return true;
        });
        LDropboxStorage client;
        LHeadlessProgress progress;
        ASSERT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Done);
        EXPECT_EQ(Parameter(service_.api.Requests().back().body, "code"), code);
        EXPECT_EQ(client.Token(), access);
        // The refresh token has no accessor used here, so it is read straight from the settings.
        LString stored;
        SettingsReadEncrypted(kDropboxSettingsSection, kDropboxRefreshTokenName, nullptr, &stored);
        EXPECT_EQ(stored.c_str(), refresh);

        // Read back by a new client and sent as the bearer; a refused one is
        // renewed with the whole refresh token.
        service_.api.Route("/2/users/get_current_account", [&](const FakeRequest& request) {
            return JsonReply(request.authorization == "Bearer " + access ? 401 : 200, "{}");
        });
        // The renewal reply carries only an access token, so the route no longer returns the long
        // values.
        service_.api.Route("/oauth2/token", 200, R"({"access_token":"renewed"})");
        LDropboxStorage again;
        EXPECT_EQ(again.Token(), access);
        // The reason may be null when the caller does not need it.
        EXPECT_EQ(again.VerifyAccess(progress, nullptr, LCloudAccess::AppItems), LTaskResult::Done);
        const std::vector<FakeRequest> requests = service_.api.Requests();
        // The recorder also holds the exchange made by Authorize, so the checks count from the
        // end: the refused check, the refresh, and the repeated check. The size is asserted first
        // because the unsigned subtraction would wrap round on a shorter list.
        ASSERT_GE(requests.size(), 3u);
        EXPECT_EQ(requests[requests.size() - 3].authorization, "Bearer " + access);
        EXPECT_EQ(Parameter(requests[requests.size() - 2].body, "refresh_token"), refresh);
        EXPECT_EQ(requests.back().authorization, "Bearer renewed");
    }
}

// A long code comes back in the browser's redirect: the loopback receiver
// takes the whole request, the redirect is read, and the code reaches the
// token endpoint whole.
TEST_F(DropboxSignIn, ALongCodeInTheRedirectReachesTheExchangeWhole) {
    // One c, 1998 times C and one z make 2000 characters. The differing ends reveal a loss at
    // either side.
    const std::string code = "c" + std::string(1998, 'C') + "z";
    ASSERT_EQ(code.size(), 2000u);
    // The sign-in window's steps on the browser's backend: open the
    // receiver, intercept the redirect, read it.
    LSetSignInWindowRunner([&](const LSignInWindowRequest& request, LSignInWindowResult& result) {
        const std::unique_ptr<LWebViewBackend> backend = LMakeBrowserWebViewBackend();
        LString redirect;
        // Returning false tells the caller that the window could not be run, before any result is
        // filled in.
        if (!backend->OpenRedirectReceiver(request.state.c_str(), &redirect)) return false;
        // The backend has to know which address to intercept before the browser thread sends its
        // request.
        backend->SetMatchString(redirect.c_str());
        result.redirectUri = redirect.c_str();
        const std::string uri = result.redirectUri;
        const auto port = static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
        std::string reply;
        // The request runs on its own thread because this one has to keep asking the backend for
        // the intercepted address meanwhile.
        std::thread browser([&] { reply = LoopbackGet(port, "/?code=" + code + "&state=" + request.state); });
        LString url;
        // The deadline ends the polling if no redirect arrives; the address then stays empty and
        // the result is not a code.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            std::this_thread::yield();
            backend->GetInterceptedURL(&url);
        } while (url.IsEmpty() && std::chrono::steady_clock::now() < deadline);
        // The thread writes the reply through a reference, so it must have finished before the
        // reply is read.
        browser.join();
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
        // The code goes straight into the result, and any outcome other than a code becomes status
        // 2, which Authorize treats as a failed sign-in.
        result.status =
            LReadSignInRedirect(url.c_str(), request.state.c_str(), result.code) == LSignInOutcome::Code ? 0 : 2;
        return true;
    });
    ScriptedAnswerer answers;
    LDropboxStorage client;
    LHeadlessProgress progress;
    ASSERT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Done);
    const std::string form = service_.api.Requests().back().body;
    EXPECT_EQ(Parameter(form, "code"), code);
    EXPECT_TRUE(answers.ScriptDone());
}

TEST_F(DropboxSignIn, WithoutAnAppKeyNothingIsAsked) {
    // The fixture's fake service has set up an app key; removing it leaves the client without an
    // identity to sign in with.
    SettingsDeleteValue(kSettingsCurrentUser, kCloudKeysSection, kCloudKeyDropboxApp);
    EXPECT_FALSE(LDropboxIsSetUp());
    UrlOpenRecorder opened;
    LDropboxStorage client;
    LHeadlessProgress progress;
    EXPECT_EQ(client.Authorize(progress, LCloudAccess::AppItems), LTaskResult::Failed);
    EXPECT_STREQ(client.ErrorText(), "The cloud storage service is not set up in this version.");
    // The missing key is noticed before the browser is opened, so the user does not see a page
    // that could not work.
    EXPECT_TRUE(opened.opened().empty());
}

}  // namespace
