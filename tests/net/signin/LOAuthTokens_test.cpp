/*
 * Checks how a token service's JSON reply becomes stored credentials and how granted scopes are
 * merged and matched. The reply tests hand literal bodies straight to ParseTokenReply. The
 * exchange test runs GoogleExchangeCode against a local fake server, reached through an
 * environment variable, and then reads the settings back. Expiry is kept as an absolute time, so a
 * test that compares it pins the clock with FixedClock first. The exchange and scope tests delete
 * the token and scope sections they wrote when they end.
 */
#include <gtest/gtest.h>

#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/time/LClock.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/signin/LOAuthTokens.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeDropboxServer.h"

namespace {

using namespace tessary::test;

// A fixed clock for the test's lifetime.
class FixedClock {
public:
    // LSetClock hands back the clock it replaces, so one call both installs the fixed time and
    // saves the old clock.
    explicit FixedClock(std::int64_t now) : previous_(LSetClock([now] { return now; })) {}
    // Runs also when a failed ASSERT leaves the test early, so the fixed time does not reach the
    // next test.
    ~FixedClock() { LSetClock(previous_); }

private:
    std::function<std::int64_t()> previous_;
};

TEST(TokenReply, ReadsTheTokensAndTheExpiry) {
    FixedClock clock(1000000);
    struct Case {
        const char* body;
        LTaskResult result;
        const char* access;
        std::int64_t expiry;
        const char* refresh;
    };
    // The expiry is the clock plus expires_in: 1000000 + 3600 = 1003600. A lifetime that is zero,
    // missing or a string fails with expiry 0, yet the access token read before it is still handed
    // out. Tokens given as numbers come back empty while the result stays Done.
    const Case cases[] = {
        {R"({"access_token":"A","expires_in":3600,"refresh_token":"R"})", LTaskResult::Done, "A", 1003600, "R"},
        {R"({"access_token":"A","expires_in":3599})", LTaskResult::Done, "A", 1003599, ""},
        {R"({"access_token":"A","expires_in":0,"refresh_token":"R"})", LTaskResult::Failed, "A", 0, ""},
        {R"({"access_token":"A","refresh_token":"R"})", LTaskResult::Failed, "A", 0, ""},
        {R"({"access_token":"A","expires_in":"3600"})", LTaskResult::Failed, "A", 0, ""},
        {R"({"expires_in":3600})", LTaskResult::Failed, "", 0, ""},
        {R"({"access_token":7,"expires_in":60,"refresh_token":8})", LTaskResult::Done, "", 1000060, ""},
        {R"({"access_token":"unterminated)", LTaskResult::Failed, "", 0, ""},
    };
    for (const Case& c : cases) {
        LHeadlessProgress progress;
        // Start values that no row expects: an output the parser leaves untouched shows up as
        // "old" or 5.
        LString access = "old", refresh = "old";
        std::int64_t expiry = 5;
        EXPECT_EQ(ParseTokenReply(progress, &access, &expiry, &refresh, c.body), c.result) << c.body;
        EXPECT_STREQ(access.c_str(), c.access) << c.body;
        EXPECT_EQ(expiry, c.expiry) << c.body;
        EXPECT_STREQ(refresh.c_str(), c.refresh) << c.body;
    }
}

TEST(TokenReply, ADeeplyNestedReplyFailsWithAMessage) {
    LHeadlessProgress progress;
    LString access, refresh;
    std::int64_t expiry = 0;
    // 300 arrays opened and none closed.
    const std::string nested = "{\"a\":" + std::string(300, '[');
    EXPECT_EQ(ParseTokenReply(progress, &access, &expiry, &refresh, nested.c_str()), LTaskResult::Failed);
    // Stops here on any other count, as the next line indexes the first message.
    ASSERT_EQ(progress.Errors().size(), 1u);
    EXPECT_EQ(progress.Errors()[0].rfind("Error near", 0), 0u);
}

TEST(GoogleCode, TheExchangeStoresTheTokensEnciphered) {
    FakeDropboxServer google;
    ScopedEnv env("TESSARY_ENDPOINT_GOOGLE_TOKEN", google.HostPort().c_str());
    SettingsWriteStringCurrentUser(kCloudKeysSection, kCloudKeyGoogleClient, "client-1");
    SettingsWriteStringCurrentUser(kCloudKeysSection, kCloudKeyGoogleSecret, "secret-1");
    FixedClock clock(2000000);
    google.Route("/token", 200, R"({"access_token":"ya29.A","expires_in":3599,"refresh_token":"1//R","scope":"s"})");
    LHeadlessProgress progress;
    // The code holds a slash and an ampersand on purpose: sent raw, the ampersand would end the
    // form field early.
    ASSERT_EQ(GoogleExchangeCode(progress, "4/0AX&y", "GoogleDriveAuthCache", "http://127.0.0.1:4000", "verif"),
              LTaskResult::Done);
    // The whole body is compared, so the order of the fields counts as well as their escaping.
    EXPECT_EQ(google.Requests()[0].body,
              "code=4%2F0AX%26y&client_id=client-1&client_secret=secret-1&redirect_uri=http%3A%2F%2F127.0.0.1%3A4000"
              "&grant_type=authorization_code&code_verifier=verif");
    EXPECT_EQ(progress.StatusText(0), "Requesting access token");
    LString access, refresh;
    SettingsReadEncrypted("GoogleDriveAuthCache", "AccessToken", nullptr, &access);
    SettingsReadEncrypted("GoogleDriveAuthCache", "RefreshToken", nullptr, &refresh);
    char expires[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("GoogleDriveAuthCache", "AccessTokenExpires", "", expires);
    EXPECT_STREQ(access.c_str(), "ya29.A");
    EXPECT_STREQ(refresh.c_str(), "1//R");
    // 2000000 from the fixed clock + 3599 from the reply.
    EXPECT_STREQ(expires, "2003599");
    char plain[kSettingsTextSize] = {};
    // A plain read finds no token under the name that the enciphered read above succeeds with.
    EXPECT_FALSE(SettingsReadStringCurrentUser("GoogleDriveAuthCache", "AccessToken", nullptr, plain));

    struct Case {
        int status;
        const char* reply;
        const char* error;
    };
    // The second reply parses as Done with an empty refresh token, so it is the exchange itself
    // that has to insist on one.
    const Case failures[] = {
        {400, R"({"error":"invalid_grant"})", "Unable to post authorization request."},
        {200, R"({"access_token":"ya29.B","expires_in":3599})", "Tokens were not valid"},
    };
    for (const Case& c : failures) {
        google.Route("/token", c.status, c.reply);
        LHeadlessProgress failing;
        EXPECT_EQ(GoogleExchangeCode(failing, "c", "GoogleDriveAuthCache", "http://127.0.0.1:4000", ""),
                  LTaskResult::Failed);
        EXPECT_EQ(failing.Errors(), std::vector<std::string>{c.error});
    }
    SettingsReadEncrypted("GoogleDriveAuthCache", "AccessToken", nullptr, &access);
    // Neither failure touched the stored tokens: "ya29.B" was not saved.
    EXPECT_STREQ(access.c_str(), "ya29.A");
    LHeadlessProgress cancelled;
    cancelled.Cancel();
    // The server still gives the last failing reply, so a call that ignored the cancel would
    // answer Failed.
    EXPECT_EQ(GoogleExchangeCode(cancelled, "c", "GoogleDriveAuthCache", "http://127.0.0.1:4000", ""),
              LTaskResult::Cancelled);
    SettingsDeleteKey(kSettingsCurrentUser, "GoogleDriveAuthCache");
}

TEST(ScopeCache, ScopesAreMergedAndMatchedAsWholeElements) {
    SaveScopes("GmailAuthCache/", "a+b");
    EXPECT_TRUE(HasScopes("GmailAuthCache", "b"));
    EXPECT_TRUE(HasScopes("GmailAuthCache", "a+b"));
    EXPECT_FALSE(HasScopes("GmailAuthCache", "c"));
    // One granted element is not enough: "a" is held, "c" is not.
    EXPECT_FALSE(HasScopes("GmailAuthCache", "a+c"));
    // A stored list whose text begins the request grants it.
    EXPECT_TRUE(HasScopes("GmailAuthCache", "a+b+c"));
    SaveScopes("GmailAuthCache", "b+c");
    char stored[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("GmailAuthCache", "Scopes", "", stored);
    // "a+b" merged with "b+c" keeps "b" once.
    EXPECT_STREQ(stored, "a+b+c");
    SettingsReadStringCurrentUser("GmailAuthCache/", "Scopes", "", stored);
    EXPECT_STREQ(stored, "a+b+c");
    SaveScopes("Full", "https://mail.google.com/");
    // The same beginning-of-text rule as above, for a single scope: the stored one is the start of
    // the requested one.
    EXPECT_TRUE(HasScopes("Full", "https://mail.google.com/send"));
    EXPECT_FALSE(HasScopes("Empty", "a"));
    SettingsDeleteKey(kSettingsCurrentUser, "GmailAuthCache");
    SettingsDeleteKey(kSettingsCurrentUser, "Full");
}

}  // namespace
