// Signing in to the OAuth mail servers through the sign-in window, with the
// browser played by the test and fake Google and Microsoft hosts.
#include "net/dialogs/LMailSignIn.h"

#include <gtest/gtest.h>

#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/mail/LMailTokens.h"
#include "net/signin/LOAuthTokens.h"
#include "net/signin/LPkce.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeDropboxServer.h"
#include "tests/support/net/TestBrowser.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {
namespace {

// Three fake hosts take the place of the providers: Google has one for the page and one for
// tokens, while Microsoft's single host serves both.
class MailSignIn : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The fakes' ports are known only at run time, so the endpoints are pointed at them
        // through the environment before any sign-in starts.
        env.Set("TESSARY_ENDPOINT_GOOGLE_ACCOUNTS", accounts.HostPort().c_str())
            .Set("TESSARY_ENDPOINT_GOOGLE_TOKEN", google.HostPort().c_str())
            .Set("TESSARY_ENDPOINT_MICROSOFT_LOGIN", login.HostPort().c_str());
        // These client ids come back in the page's address and in the token form, where the tests
        // look for them.
        SettingsWriteStringCurrentUser(kCloudKeysSection, kCloudKeyGoogleClient, "g-client");
        SettingsWriteStringCurrentUser(kCloudKeysSection, kCloudKeyMicrosoftClient, "ms-client");
        responder.Then([](LWindow&) {});  // the sign-in window: the browser does the work
    }
    // The keys and the stored tokens are removed, so the next test does not start out signed in.
    void TearDown() override {
        SettingsDeleteKey(kSettingsCurrentUser, kCloudKeysSection);
        SettingsDeleteKey(kSettingsCurrentUser, kGmailAuthSection);
        SettingsDeleteKey(kSettingsCurrentUser, kMicrosoftAuthSection);
        WindowTest::TearDown();
    }
    // Gives empty text when nothing is stored, which the refusal test relies on. The value is
    // copied into the returned string before the local goes away.
    static std::string Stored(const char* section, const char* name) {
        LString value;
        SettingsReadEncrypted(section, name, nullptr, &value);
        return value.c_str();
    }
    // Takes one value out of a query or form, still percent-encoded. The name must stand at the
    // start or right after "&", so "code" does not match inside another name. In
    // "code=4&code_verifier=v" the key "code_verifier=" is found at 7, its value starts at 21, and
    // the result is "v". A missing name gives empty text.
    static std::string Parameter(const std::string& text, const char* name) {
        const std::string key = std::string(name) + "=";
        std::size_t at = text.find("&" + key);
        at = text.rfind(key, 0) == 0 ? 0 : (at == std::string::npos ? at : at + 1);
        if (at == std::string::npos) return "";
        const std::size_t start = at + key.size();
        // With no further "&" the count is npos less start, still more than what is left, so
        // substr runs to the end.
        return text.substr(start, text.find('&', start) - start);
    }

    // Members are destroyed in reverse order, so the environment goes before the hosts it points
    // to.
    FakeDropboxServer accounts, google, login;
    ScopedEnv env;
    ScriptedModalResponder responder;
};

TEST_F(MailSignIn, GoogleSignsInThroughTheBrowserAndKeepsTheScope) {
    // The code has a slash in it, so the form below shows whether it was escaped: "4/g-code" has
    // to arrive as "4%2Fg-code".
    accounts.Route("/o/oauth2/v2/auth", [](const FakeRequest& r) { return ProviderRedirect(r, "4/g-code"); });
    // The answer names no scope, so the scope checked at the end has to come from what was asked
    // for.
    google.Route("/token", 200, R"({"access_token":"g-access","expires_in":3599,"refresh_token":"g-refresh"})");
    TestBrowser browser;
    ASSERT_EQ(AuthorizeMailHost(nullptr, "smtp.gmail.com"), LTaskResult::Done);
    ASSERT_TRUE(browser.WaitIdle());
    const std::string page = browser.Opened().at(0);
    EXPECT_EQ(page.rfind("https://" + accounts.HostPort() + "/o/oauth2/v2/auth?client_id=g-client&redirect_uri=", 0),
              0u);
    EXPECT_NE(page.find("&response_type=code&include_granted_scopes=true&scope=https%3A%2F%2Fwww.googleapis.com%2F"
                        "auth%2Fgmail.send&access_type=offline&prompt=consent&state="),
              std::string::npos);
    const std::string form = google.Requests().at(0).body;
    EXPECT_EQ(Parameter(form, "code"), "4%2Fg-code");
    // The page carries the challenge and the form the verifier it was made from, so hashing the
    // one must give the other. Neither uses characters that need escaping, which lets the raw
    // texts be compared.
    EXPECT_EQ(LPkceChallenge(Parameter(form, "code_verifier")), Parameter(page, "code_challenge"));
    EXPECT_EQ(Stored(kGmailAuthSection, "AccessToken"), "g-access");
    EXPECT_EQ(Stored(kGmailAuthSection, "RefreshToken"), "g-refresh");
    EXPECT_TRUE(HasScopes(kGmailAuthSection, kGmailSendScope));
    EXPECT_EQ(responder.titles(), std::vector<std::string>{"Google Email Authorization"});
}

TEST_F(MailSignIn, MicrosoftSignsInAndARefusalSaysSo) {
    login.Route("/consumers/oauth2/v2.0/authorize",
                [](const FakeRequest& r) { return ProviderRedirect(r, "ms-code"); });
    login.Route("/consumers/oauth2/v2.0/token", 200,
                R"({"access_token":"ms-access","expires_in":3600,"refresh_token":"ms-refresh"})");
    {
        // The block ends the first browser before the second one is made for the refusal.
        TestBrowser browser;
        ASSERT_EQ(AuthorizeMailHost(nullptr, "smtp-mail.outlook.com"), LTaskResult::Done);
        ASSERT_TRUE(browser.WaitIdle());
    }
    const std::string form = login.Requests().back().body;
    EXPECT_EQ(form.rfind("client_id=ms-client&scope=https%3A%2F%2Foutlook.office.com%2FSMTP.Send%20offline_access"
                         "&code=ms-code&grant_type=authorization_code&redirect_uri=",
                         0),
              0u);
    EXPECT_EQ(Stored(kMicrosoftAuthSection, "AccessToken"), "ms-access");
    EXPECT_EQ(Stored(kMicrosoftAuthSection, "RefreshToken"), "ms-refresh");

    // The user refuses at the provider: the window ends and says why.
    login.Route("/consumers/oauth2/v2.0/authorize", [](const FakeRequest& r) { return ProviderRedirect(r, ""); });
    // Each step serves one window. The one queued in SetUp was used by the first sign-in.
    responder.Then([](LWindow&) {});
    ScriptedAnswerer answers;
    // The failed sign-in shows a message box, which needs an answer ready before the call.
    answers.AnswerBox(1);
    TestBrowser browser;
    EXPECT_EQ(MicrosoftMailSignIn(nullptr, kOutlookMailScope), LTaskResult::Failed);
    ASSERT_TRUE(browser.WaitIdle());
    ASSERT_EQ(answers.boxes().size(), 1u);
    EXPECT_EQ(answers.boxes()[0].text, "Couldn't authorize application.");
    EXPECT_EQ(answers.boxes()[0].headline, "Authentication Failed");
    // The first sign-in stored "ms-access" here, so the empty text shows that a refused sign-in
    // also drops the earlier token.
    EXPECT_EQ(Stored(kMicrosoftAuthSection, "AccessToken"), "");
}

}  // namespace
}  // namespace tessary::test
