/*
 * Checks how mail access tokens are kept fresh and then used to send, with local fake servers in
 * place of Microsoft, Google and Gmail. Tokens live in encrypted settings with a plain expiry time
 * beside them, and the tests write these directly, call the token or send function, then read the
 * settings and the recorded requests back. Expiry is judged against a fixed clock, which makes the
 * refresh limit testable to the second. The last two tests carry a stored token into an actual
 * send, through the Gmail interface and through SMTP.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/codecs/LBase64.h"
#include "foundation/memory/LByteBuffer.h"
#include "foundation/mail/LEmailMessage.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/time/LClock.h"
#include "net/cloud/LCloudAppKeys.h"
#include "net/mail/LMailTokens.h"
#include "net/mail/LSmtpClient.h"
#include "net/signin/LOAuthTokens.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeDropboxServer.h"
#include "tests/support/net/FakeSmtpServer.h"

namespace {

using namespace tessary::test;

// Expiry times in these tests are offsets from this moment, so kNow + 1201 means a token with
// 1,201 seconds left.
constexpr std::int64_t kNow = 1700000000;

// Fake Microsoft (identity and Graph), Google token and Gmail hosts, a fixed
// clock, client ids set up; every token section emptied afterwards.
class MailTokens : public ::testing::Test {
protected:
    void SetUp() override {
        // These variables redirect the service hosts to the local fakes, so they have to be set
        // before a test makes its first request.
        env.Set("TESSARY_ENDPOINT_MICROSOFT_LOGIN", login.HostPort().c_str())
            .Set("TESSARY_ENDPOINT_MICROSOFT_GRAPH", graph.HostPort().c_str())
            .Set("TESSARY_ENDPOINT_GOOGLE_TOKEN", google.HostPort().c_str())
            .Set("TESSARY_ENDPOINT_GMAIL_API", gmail.HostPort().c_str());
        // The clock is replaced for the whole process, so the previous one is kept and put back in
        // TearDown.
        previousClock_ = LSetClock([] { return kNow; });
        SettingsWriteStringCurrentUser(kCloudKeysSection, kCloudKeyMicrosoftClient, "ms-client");
        SettingsWriteStringCurrentUser(kCloudKeysSection, kCloudKeyGoogleClient, "g-client");
        // With no client secret stored, the Google refresh body expected below has no such field.
        SettingsDeleteValue(kSettingsCurrentUser, kCloudKeysSection, kCloudKeyGoogleSecret);
    }
    void TearDown() override {
        LSetClock(previousClock_);
        SettingsDeleteKey(kSettingsCurrentUser, kMicrosoftAuthSection);
        SettingsDeleteKey(kSettingsCurrentUser, kGmailAuthSection);
        SettingsDeleteKey(kSettingsCurrentUser, kCloudKeysSection);
    }
    // Writes the same three values a sign-in leaves behind: both tokens encrypted, the expiry as
    // plain decimal seconds.
    static void StoreMicrosoft(const char* token, std::int64_t expires, const char* refresh) {
        SettingsWriteEncrypted(kMicrosoftAuthSection, "AccessToken", token);
        SettingsWriteStringCurrentUser(kMicrosoftAuthSection, "AccessTokenExpires", std::to_string(expires).c_str());
        SettingsWriteEncrypted(kMicrosoftAuthSection, "RefreshToken", refresh);
    }
    static std::string Stored(const char* section, const char* name) {
        LString value;
        SettingsReadEncrypted(section, name, nullptr, &value);
        return value.c_str();
    }
    // Reads a value without decrypting it. The default is empty, so an empty result for a token
    // means that no readable copy was stored.
    static std::string Plain(const char* section, const char* name) {
        char value[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser(section, name, "", value);
        return value;
    }

    // Members are destroyed in reverse order, so env goes before the servers its variables point
    // to.
    FakeDropboxServer login, graph, google, gmail;
    ScopedEnv env;
    std::function<std::int64_t()> previousClock_;
};

// The limit lies between the two lifetimes tried here. With 1,201 seconds left the stored token is
// kept after a check with Graph; with 1,199 it is replaced through the login host. The two calls
// also use different Outlook host names, and both must lead to the same stored token.
TEST_F(MailTokens, AMicrosoftTokenCloseToItsExpiryIsRefreshed) {
    graph.Route("/v1.0/me", 200, R"({"mail":"me@outlook.test"})");
    login.Route("/consumers/oauth2/v2.0/token", 200,
                R"({"access_token":"ms-new","expires_in":3600,"refresh_token":"ms-refresh-2"})");
    // 1,201 seconds left: still fresh, checked with the service.
    StoreMicrosoft("ms-old", kNow + 1201, "ms-refresh-1");
    LHeadlessProgress fresh;
    EXPECT_EQ(EnsureMailAccessToken(fresh, "smtp-mail.outlook.com"), LTaskResult::Done);
    // at(0) throws when no request arrived, which fails the test instead of reading past the end.
    EXPECT_EQ(graph.Requests().at(0).authorization, "Bearer ms-old");
    EXPECT_TRUE(login.Requests().empty());
    // 1,199 seconds left: stale, refreshed without asking Graph.
    StoreMicrosoft("ms-old", kNow + 1199, "ms-refresh-1");
    LHeadlessProgress stale;
    EXPECT_EQ(EnsureMailAccessToken(stale, "smtp.office365.com"), LTaskResult::Done);
    // Still the single request from the first half: the stale token was not tried against Graph.
    EXPECT_EQ(graph.Requests().size(), 1u);
    ASSERT_EQ(login.Requests().size(), 1u);
    // Form values are percent-encoded, with the space between the two scopes sent as %20.
    EXPECT_EQ(login.Requests()[0].body,
              "client_id=ms-client&scope=https%3A%2F%2Foutlook.office.com%2FSMTP.Send%20offline_access"
              "&refresh_token=ms-refresh-1&grant_type=refresh_token");
    EXPECT_EQ(Stored(kMicrosoftAuthSection, "AccessToken"), "ms-new");
    EXPECT_EQ(Plain(kMicrosoftAuthSection, "AccessToken"), "");  // never kept in plain text
    // The stored expiry is the clock plus the reply's "expires_in": 1700000000 + 3600 =
    // 1700003600.
    EXPECT_EQ(Plain(kMicrosoftAuthSection, "AccessTokenExpires"), std::to_string(kNow + 3600));
    // The reply carried a new refresh token, which must replace ms-refresh-1 or the next refresh
    // would send the old one.
    EXPECT_EQ(Stored(kMicrosoftAuthSection, "RefreshToken"), "ms-refresh-2");
    LString token;
    GetMailAccessToken("smtp-mail.outlook.com", &token);
    EXPECT_STREQ(token.c_str(), "ms-new");
    // A refused token is forgotten, so the next send signs in again.
    graph.Route("/v1.0/me", 401, "{}");
    LHeadlessProgress refused;
    EXPECT_EQ(ValidateMicrosoftToken(refused), LTaskResult::Failed);
    EXPECT_EQ(Stored(kMicrosoftAuthSection, "AccessToken"), "");
}

TEST_F(MailTokens, AGoogleRefreshMustGrantEveryScopeAndDefaultsItsLifetime) {
    // Records which scope the user granted. The refresh is measured against it, and the reply has
    // to name it again.
    SaveScopes(kGmailAuthSection, kGmailSendScope);
    SettingsWriteEncrypted(kGmailAuthSection, "AccessToken", "g-old");
    SettingsWriteStringCurrentUser(kGmailAuthSection, "AccessTokenExpires", std::to_string(kNow + 1199).c_str());
    // The slashes and the plus sign have a meaning in form data, so the request body must carry
    // them as %2F and %2B.
    SettingsWriteEncrypted(kGmailAuthSection, "RefreshToken", "1//r+t");
    // Fewer scopes than asked: refused, the old values stay.
    google.Route("/token", 200, R"({"access_token":"g-new","expires_in":3599,"scope":"https://www.googleapis.com/auth/drive.file"})");
    LHeadlessProgress partial;
    // The reply grants drive.file but not the Gmail send scope. The stored expiry stays at 1,199
    // seconds as well, which is why the next call refreshes again.
    EXPECT_EQ(EnsureMailAccessToken(partial, "smtp.gmail.com"), LTaskResult::Failed);
    EXPECT_EQ(Stored(kGmailAuthSection, "AccessToken"), "g-old");
    EXPECT_EQ(google.Requests().at(0).body, "refresh_token=1%2F%2Fr%2Bt&client_id=g-client&grant_type=refresh_token");
    // No "expires_in": a year.
    google.Route("/token", 200, R"({"access_token":"g-new","scope":"https://www.googleapis.com/auth/gmail.send openid"})");
    LHeadlessProgress refreshed;
    // An additional scope such as openid does no harm; the reply only has to include the one asked
    // for.
    EXPECT_EQ(EnsureMailAccessToken(refreshed, "smtp.gmail.com"), LTaskResult::Done);
    EXPECT_EQ(Stored(kGmailAuthSection, "AccessToken"), "g-new");
    // 31557600 seconds are 365.25 days of 86400 seconds.
    EXPECT_EQ(Plain(kGmailAuthSection, "AccessTokenExpires"), std::to_string(kNow + 31557600));
    // Fresh now: no request at all.
    const std::size_t before = google.Requests().size();
    LHeadlessProgress again;
    EXPECT_EQ(EnsureMailAccessToken(again, "smtp.gmail.com"), LTaskResult::Done);
    // The year-long expiry just stored puts the token far above the refresh limit, so the request
    // count must not move.
    EXPECT_EQ(google.Requests().size(), before);
    // A scope never granted is not refreshed at all.
    SettingsWriteStringCurrentUser(kGmailAuthSection, "AccessTokenExpires", "1");
    LHeadlessProgress notGranted;
    // No scopes were saved under this section, unlike the Gmail one.
    EXPECT_EQ(RefreshGoogleToken(notGranted, "OtherSection", kGmailSendScope), LTaskResult::Failed);
}

// The message travels as base64 text inside a small JSON object. The test unwraps it and compares
// the whole MIME text, then checks that a 200 status alone doesn't count as sent: the reply must
// carry the SENT label.
TEST_F(MailTokens, GmailSendsTheRawMessageAndNeedsItsConfirmation) {
    SettingsWriteEncrypted(kGmailAuthSection, "AccessToken", "g-token");
    ScopedTempDir folder;
    ASSERT_TRUE(WriteFile(folder / "report.pdf", "PDF-bytes"));
    LEmailMessage message;
    message.server = "smtp.gmail.com";
    message.to = "you@example.org";
    message.subject = "Files";
    message.body = "See attached.";
    // missing.zip is never created. The send still succeeds, and the expected text below holds the
    // PDF as its one attachment.
    message.attachments = {folder / "report.pdf", folder / "missing.zip"};
    gmail.Route("/gmail/v1/users/me/messages/send", 200, R"({"id":"1","labelIds":["SENT"]})");
    LHeadlessProgress progress;
    ASSERT_EQ(GmailSendMessage(progress, message), LTaskResult::Done);
    FakeRequest request = gmail.Requests().at(0);
    EXPECT_EQ(request.authorization, "Bearer g-token");
    EXPECT_EQ(request.contentType, "application/json");
    ASSERT_EQ(request.body.rfind("{\"raw\":\"", 0), 0u);
    // The wrapper has 8 characters before the encoded text and 2 after it, hence the start at 8
    // and the length of size minus 10. The prefix check above makes sure the body is long enough
    // for this.
    const std::string encoded = request.body.substr(8, request.body.size() - 10);
    LByteBuffer decoded;
    Base64Decode(encoded.c_str(), encoded.size(), &decoded);
    const std::string raw(reinterpret_cast<const char*>(decoded.data), decoded.length);
    // The attachment's type follows from its .pdf extension. Its 9 bytes become 12 base64
    // characters without padding, inside a message that is itself encoded once more for the JSON.
    EXPECT_EQ(raw,
              "To: you@example.org\nSubject: Files\nMIME-Version: 1.0\n"
              "Content-Type: multipart/mixed; boundary=\"boundarymixed\"\n\n--boundarymixed\n"
              "Content-Type: text/plain; charset=\"UTF-8\"\n\nSee attached."
              "\n\n--boundarymixed\nContent-Type: application/pdf\n"
              "Content-Disposition: attachment; filename=\"report.pdf\"\nContent-Transfer-Encoding: base64\n\n"
              "UERGLWJ5dGVz\n\n--boundarymixed--");
    // Without Gmail's word that it was sent, it was not: an empty reply too.
    for (const char* reply : {R"({"id":"1","labelIds":["DRAFT"]})", ""}) {
        // Setting the route again replaces the earlier reply for the same path.
        gmail.Route("/gmail/v1/users/me/messages/send", 200, reply);
        LHeadlessProgress unconfirmed;
        EXPECT_EQ(GmailSendMessage(unconfirmed, message), LTaskResult::Failed) << reply;
    }
    // Splitting this at the comma leaves only blanks, so nobody is left to send to. The exact
    // error text tells this failure apart from an unconfirmed send.
    message.to = " , ";
    LHeadlessProgress nobody;
    EXPECT_EQ(GmailSendMessage(nobody, message), LTaskResult::Failed);
    EXPECT_EQ(nobody.Errors(), std::vector<std::string>{"No recipients listed to receive email."});
}

// One call, SmtpSendMail, takes two routes depending on the host. Outlook is spoken to over SMTP
// with the token as the sign-in; Gmail's SMTP host is recognised, but the message goes to the HTTP
// interface instead.
TEST_F(MailTokens, SmtpSignsInWithXOAuth2OrHandsGmailToItsInterface) {
    FakeSmtpServer outlook(FakeSmtpServer::Security::StartTls);
    outlook.SetReply("AUTH XOAUTH2", "235 Accepted");
    FakeSmtpServer gmailSmtp(FakeSmtpServer::Security::StartTls);
    // Servers are told apart by host name: one fake host at a time.
    ScopedEnv hosts("TESSARY_ENDPOINT_SMTP_OUTLOOK", outlook.HostPort().c_str());
    // Graph accepts the stored token, and 4,000 seconds are well above the refresh limit, so no
    // refresh is needed on the way.
    graph.Route("/v1.0/me", 200, "{}");
    StoreMicrosoft("tok", kNow + 4000, "r");
    LEmailMessage message;
    message.to = "you@example.org";
    message.from = "me@example.org";
    message.subject = "Hello";
    message.body = "Hi";
    message.userName = "me@example.org";
    message.useTls = true;
    // The address equals the one in the Outlook variable, which is what makes this local server
    // count as Outlook.
    message.server = outlook.HostPort();
    LHeadlessProgress progress;
    EXPECT_EQ(SmtpSendMail(progress, message), LTaskResult::Done);
    // "user=me@example.org\1auth=Bearer tok\1\1"
    const std::vector<std::string> lines = outlook.LinesUnderTls();
    // The sign-in line must be among those received after the handshake, since the token is as
    // good as a password.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "C: AUTH XOAUTH2 dXNlcj1tZUBleGFtcGxlLm9yZwFhdXRoPUJlYXJlciB0b2sBAQ=="),
              lines.end());

    // The Outlook variable has to go first. Both fakes share one host name, so the Gmail address
    // would otherwise still match Outlook.
    hosts.Restore();
    hosts.Set("TESSARY_ENDPOINT_SMTP_GMAIL", gmailSmtp.HostPort().c_str());
    SaveScopes(kGmailAuthSection, kGmailSendScope);
    SettingsWriteEncrypted(kGmailAuthSection, "AccessToken", "g-token");
    SettingsWriteStringCurrentUser(kGmailAuthSection, "AccessTokenExpires", std::to_string(kNow + 4000).c_str());
    gmail.Route("/gmail/v1/users/me/messages/send", 200, R"({"labelIds":["SENT"]})");
    message.server = gmailSmtp.HostPort();
    LHeadlessProgress viaGmail;
    EXPECT_EQ(SmtpSendMail(viaGmail, message), LTaskResult::Done);
    EXPECT_EQ(gmail.Requests().size(), 1u);
    // gmailSmtp only lends its address; no message may reach it over SMTP.
    EXPECT_TRUE(gmailSmtp.Messages().empty());
}

}  // namespace
