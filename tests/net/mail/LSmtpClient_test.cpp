/*
 * Drives the SMTP client against scripted local servers and checks the conversation line by line.
 * A test builds a message, sends it with SmtpSendMail, then reads the fake server's transcript,
 * where "C: " marks client lines, "S: " server lines and "-- TLS --" the handshake. This covers
 * plain sending, STARTTLS, TLS from the first byte, refusals, the MIME text, direct delivery by MX
 * records and token sign-in. Several tests set process-wide overrides for ports, resolver, clock
 * or sign-in functions, and these have to be put back before the next test runs.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ctime>
#include <functional>
#include <sstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/mail/LMimeText.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "net/endpoints/LNetTestMode.h"
#include "net/mail/LMailOAuth.h"
#include "net/mail/LSmtpClient.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeDnsServer.h"
#include "tests/support/net/FakeSmtpServer.h"

namespace {

using namespace tessary::test;
using Security = FakeSmtpServer::Security;

// The smallest message that can be sent: no credentials, no attachments and no request for TLS.
// Tests add what they need to it.
LEmailMessage MessageVia(const FakeSmtpServer& server) {
    LEmailMessage message;
    message.to = "you@example.org";
    message.from = "me@example.org";
    message.subject = "Hello";
    message.body = "Hi there";
    message.server = server.HostPort();
    return message;
}

// The client introduces itself with the machine's own name, so expected HELO and EHLO lines have
// to be computed at run time.
std::string LocalName() {
    LShortString name;
    GetLocalHostName(name);
    return name.c_str();
}

// True when some line begins with the prefix. Transcript lines carry their "C: " or "S: " marker,
// so the prefix must include it.
bool Contains(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// Without credentials or TLS the client opens with HELO, as it needs no list of extensions.
// Comparing the complete transcript also catches an extra or missing command.
TEST(SmtpSendMail, PlainConversation) {
    FakeSmtpServer server;
    LHeadlessProgress progress;
    ASSERT_EQ(SmtpSendMail(progress, MessageVia(server)), LTaskResult::Done);
    const std::vector<std::string> expected = {
        "S: 220 fake.test ESMTP",
        "C: HELO " + LocalName(),
        "S: 250 fake.test",
        "C: MAIL FROM:<me@example.org>",
        "S: 250 OK",
        "C: RCPT TO:<you@example.org>",
        "S: 250 OK",
        "C: DATA",
        "S: 354 End data with <CR><LF>.<CR><LF>",
        "C: <message>",
        "S: 250 Queued",
        "C: QUIT",
        "S: 221 Bye",
    };
    EXPECT_EQ(server.Transcript(), expected);
    EXPECT_EQ(progress.StatusText(0), "To: you@example.org");
    EXPECT_EQ(progress.StatusText(1), "Email sent");
    // The progress value rests at 0.95 after a successful send; it does not reach 1.
    EXPECT_DOUBLE_EQ(progress.Progress(), 0.95);
}

// EHLO is sent twice because what the server said before the handshake no longer counts once the
// connection is encrypted. The second answer lacks STARTTLS, and the login starts only after it.
// User name and password go out in base64: "user" as dXNlcg== and "secret" as c2VjcmV0.
TEST(SmtpSendMail, StartTlsThenLogin) {
    FakeSmtpServer server(Security::StartTls);
    LEmailMessage message = MessageVia(server);
    message.userName = "user";
    message.password = "secret";
    message.useTls = true;
    LHeadlessProgress progress;
    ASSERT_EQ(SmtpSendMail(progress, message), LTaskResult::Done);
    const std::vector<std::string> expected = {
        "S: 220 fake.test ESMTP",
        "C: EHLO " + LocalName(),
        "S: 250-fake.test",
        "S: 250-AUTH LOGIN",
        "S: 250-STARTTLS",
        "S: 250 8BITMIME",
        "C: STARTTLS",
        "S: 220 Ready to start TLS",
        "-- TLS --",
        "C: EHLO " + LocalName(),
        "S: 250-fake.test",
        "S: 250-AUTH LOGIN",
        "S: 250 8BITMIME",
        "C: AUTH LOGIN",
        "S: 334 VXNlcm5hbWU6",
        "C: dXNlcg==",
        "S: 334 UGFzc3dvcmQ6",
        "C: c2VjcmV0",
        "S: 235 Authentication succeeded",
        "C: MAIL FROM:<me@example.org>",
        "S: 250 OK",
        "C: RCPT TO:<you@example.org>",
        "S: 250 OK",
        "C: DATA",
        "S: 354 End data with <CR><LF>.<CR><LF>",
        "C: <message>",
        "S: 250 Queued",
        "C: QUIT",
        "S: 221 Bye",
    };
    EXPECT_EQ(server.Transcript(), expected);
    // The transcript gives the order; this confirms that the login was received through the
    // encrypted connection.
    EXPECT_TRUE(Contains(server.LinesUnderTls(), "C: AUTH LOGIN"));
}

// With TLS not asked for, a server that offers STARTTLS still gets it before
// the login: otherwise the password would have to go out in clear, which is
// refused, and such a send could never succeed.
TEST(SmtpSendMail, StartTlsWheneverOfferedEvenWithTlsOff) {
    FakeSmtpServer server(Security::StartTls);
    LEmailMessage message = MessageVia(server);
    message.userName = "user";
    message.password = "secret";
    message.useTls = false;
    LHeadlessProgress progress;
    // The first error is printed on failure, but only if there is one, since indexing an empty
    // list would be undefined.
    ASSERT_EQ(SmtpSendMail(progress, message), LTaskResult::Done) << (progress.Errors().empty() ? "" : progress.Errors()[0]);
    EXPECT_TRUE(Contains(server.Transcript(), "C: STARTTLS"));
    EXPECT_TRUE(Contains(server.LinesUnderTls(), "C: AUTH LOGIN"));
    // This is the base64 form of "secret", so the password itself went out under TLS.
    EXPECT_TRUE(Contains(server.LinesUnderTls(), "C: c2VjcmV0"));
    EXPECT_EQ(server.Messages().size(), 1u);
}

// Here the handshake comes before the server's greeting, so there is no STARTTLS step. The client
// says EHLO on this route even though it has no credentials to offer.
TEST(SmtpSendMail, TlsFromTheFirstByte) {
    FakeSmtpServer server(Security::ImplicitTls);
    // TLS from the first byte is chosen by port, normally 465. The fake server listens on another
    // one, so the client is told to treat that port the same way.
    LNetSetTestImplicitTlsPort(server.Port());
    LHeadlessProgress progress;
    // EXPECT rather than ASSERT, so a failed send still reaches the reset of the port on the next
    // line.
    EXPECT_EQ(SmtpSendMail(progress, MessageVia(server)), LTaskResult::Done);
    LNetSetTestImplicitTlsPort(0);
    std::vector<std::string> transcript = server.Transcript();
    // Stops here if the transcript is too short for the three indexed reads below.
    ASSERT_GE(transcript.size(), 3u);
    EXPECT_EQ(transcript[0], "-- TLS --");
    EXPECT_EQ(transcript[1], "S: 220 fake.test ESMTP");
    EXPECT_EQ(transcript[2], "C: EHLO " + LocalName());
    EXPECT_EQ(server.Messages().size(), 1u);
}

// Each case names a client line that must not appear, which pins down how far a failed send may
// get. Problems in the message itself forbid even HELO, missing encryption forbids AUTH or MAIL
// FROM, and a refused recipient forbids DATA.
TEST(SmtpSendMail, WhatMustNeverHappen) {
    struct Case {
        const char* name;
        Security security;
        ServerCertificate certificate;
        // Runs after the default message is built, so a case can script server replies, change the
        // message or do both.
        std::function<void(FakeSmtpServer&, LEmailMessage&)> setUp;
        LTaskResult result;
        std::string error;      // a part of the reported message ("" when none is reported)
        std::string forbidden;  // no client line may begin with this
    };
    // The address with a zero byte passes its length, 34, because a plain literal would end at
    // that byte: 15 characters, the zero, 2 separators and 16 more. In the last case an empty
    // reply to QUIT stands for silence. The result is still Done, since the server had already
    // accepted the message, and a failure there could make the user send it twice.
    const Case cases[] = {
        {"STARTTLS accepted but the handshake fails", Security::StartTls, ServerCertificate::WrongName,
         [](FakeSmtpServer&, LEmailMessage& m) {
             // The certificate carries the wrong name, so the handshake fails after STARTTLS was
             // accepted. Credentials are set to prove that the client doesn't fall back to a login
             // in clear.
             m.userName = "user";
             m.password = "secret";
             m.useTls = true;
         },
         LTaskResult::Failed, "Unable to make a secure connection to mail server \"localhost:", "C: AUTH"},
        {"credentials on a server without TLS", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer&, LEmailMessage& m) {
             m.userName = "user";
             m.password = "secret";
             m.useTls = true;
         },
         LTaskResult::Failed,
         "offers no encrypted connection (neither STARTTLS nor TLS on port 465), so the password was not sent", "C: AUTH"},
        {"STARTTLS offered, then refused", Security::StartTls, ServerCertificate::Good,
         [](FakeSmtpServer& s, LEmailMessage& m) {
             // The server advertises STARTTLS and then answers 454. That code must appear in the
             // error, and the send must stop before the login.
             s.SetReply("STARTTLS", "454 4.7.0 TLS not available due to temporary reason");
             m.userName = "user";
             m.password = "secret";
             m.useTls = true;
         },
         LTaskResult::Failed,
         "offers STARTTLS but refused to start an encrypted connection (it answered 454), so the password was not sent",
         "C: AUTH"},
        {"TLS asked for on a server without it", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer&, LEmailMessage& m) { m.useTls = true; }, LTaskResult::Failed,
         "offers no encrypted connection, so the email was not sent", "C: MAIL FROM"},
        {"credentials on a server without TLS, TLS not asked for", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer&, LEmailMessage& m) {
             // useTls stays off here, yet the password is withheld all the same: the rule depends
             // on having credentials, not on the setting.
             m.userName = "user";
             m.password = "secret";
         },
         LTaskResult::Failed, "so the password was not sent: anyone on the way could read it", "C: AUTH"},
        {"one recipient refused", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer& s, LEmailMessage& m) {
             // One good and one bad address: a single refusal stops the send before DATA, so the
             // good recipient gets nothing either.
             m.to = "you@example.org, bad@example.org";
             // The reply is bound to a command prefix, so it hits bad@ and leaves the other
             // recipient accepted. Its code and text are reported separately, as "(550): 5.1.1 No
             // such user".
             s.SetReply("RCPT TO:<bad@", "550 5.1.1 No such user");
         },
         LTaskResult::Failed, "bad@example.org (550): 5.1.1 No such user", "C: DATA"},
        {"every recipient refused", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer& s, LEmailMessage&) { s.SetReply("RCPT TO:", "550 5.1.1 No such user"); },
         LTaskResult::Failed, "Error while trying to send email. Email address may be wrong", "C: DATA"},
        {"a header field with a line break", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer&, LEmailMessage& m) { m.subject = "Hi\r\nBcc: everyone@example.org"; }, LTaskResult::Failed,
         "The email field \"Subject\" contains a line break", "C: HELO"},
        {"a zero byte in an address", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer&, LEmailMessage& m) { m.to = std::string("you@example.org\0, evil@example.org", 34); },
         LTaskResult::Failed, "The email field \"To\" contains a line break or a zero byte", "C: HELO"},
        {"an envelope address that would close the bracket", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer&, LEmailMessage& m) { m.to = "you@example.org>NOTIFY=NEVER"; }, LTaskResult::Failed,
         "Invalid email address to send to", "C: HELO"},
        {"an attachment that cannot be read", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer&, LEmailMessage& m) { m.attachments = {"/nonexistent/archive.zip"}; }, LTaskResult::Failed,
         "The attachment \"/nonexistent/archive.zip\" could not be read.", "C: HELO"},
        {"the message is too large", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer& s, LEmailMessage&) { s.SetReply(".", "552 Too much mail data"); }, LTaskResult::Failed,
         "The email exceeds the size limits set for this account. (Subject Hello)", "C: QUIT"},
        {"the greeting command is refused", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer& s, LEmailMessage&) { s.SetReply("HELO", "504 Bad name"); }, LTaskResult::Failed,
         "Mail host server error (HELO not accepted, error code 504)", "C: MAIL"},
        {"no reply to QUIT after the message was taken", Security::Plain, ServerCertificate::Good,
         [](FakeSmtpServer& s, LEmailMessage&) { s.SetReply("QUIT", ""); }, LTaskResult::Done, "", "C: RSET"},
    };
    for (const Case& c : cases) {
        // A new server for each case keeps scripted replies and transcript lines from leaking into
        // the next one.
        FakeSmtpServer server(c.security, c.certificate);
        LEmailMessage message = MessageVia(server);
        c.setUp(server, message);
        LHeadlessProgress progress;
        EXPECT_EQ(SmtpSendMail(progress, message), c.result) << c.name;
        std::vector<std::string> errors = progress.Errors();
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << c.name;
        } else {
            // One failure must give exactly one error, even where several recipients were refused.
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.name << ": " << errors[0];
        }
        EXPECT_FALSE(Contains(server.Transcript(), c.forbidden)) << c.name;
    }
}

// With no sender given, the address is made from the server's host name. The port in the server
// field must be cut off, or it would end up in the address.
TEST(SmtpSendMail, DefaultSenderIsNamedAfterTheServerHost) {
    FakeSmtpServer server;
    LEmailMessage message = MessageVia(server);
    message.from.clear();
    LHeadlessProgress progress;
    ASSERT_EQ(SmtpSendMail(progress, message), LTaskResult::Done);
    EXPECT_TRUE(Contains(server.Transcript(), "C: MAIL FROM:<Tessary@localhost>"));
}

// Compares a complete MIME message with a stored file, so whatever varies between runs, such as
// the date and time zone, has to be fixed first. The body and attachments are picked to touch the
// awkward parts of the format.
TEST(SmtpSendMail, MimeMessageMatchesTheGoldenFile) {
    ScopedEnv zone("TZ", "UTC0");
    // The C library reads TZ again when tzset is called, so the change of variable needs this
    // call, and so does its reversal below.
    tzset();
    LSetMimeClockForTesting(1700000000);
    ScopedTempDir folder;
    std::string wav;
    // 58 bytes are one more than the 57 that fill a 76-character base64 line, the longest MIME
    // allows. The values 0 to 57 also include a zero byte, a line feed and a carriage return.
    for (int i = 0; i < 58; ++i) wav += static_cast<char>(i);
    // The quotes in the name would end a quoted file name parameter early if they were written
    // unescaped.
    ASSERT_TRUE(WriteFile(folder / "say \"hi\".wav", wav));
    ASSERT_TRUE(WriteFile(folder / "empty.bin", ""));
    FakeSmtpServer server;
    LEmailMessage message = MessageVia(server);
    message.to = "you@example.org, other@example.org";
    // The two bytes C3 A9 are one UTF-8 letter, and a header field can't carry them raw without an
    // extension.
    message.subject = "Caf\xc3\xa9 report";
    // A leading dot could be taken for the end of the message, a bare line feed must become CR LF,
    // and a line of 1,000 characters is over the 998 that mail allows.
    message.body = ".starts with a dot\nbare LF line\r\n" + std::string(1000, 'x') + "\r\n" + std::string(700, 'y') +
                   ".continued\r\nlast";
    message.attachments = {folder / "say \"hi\".wav", folder / "empty.bin"};
    LHeadlessProgress progress;
    ASSERT_EQ(SmtpSendMail(progress, message), LTaskResult::Done);
    // Clock and time zone go back before the checks below, because an ASSERT there would leave the
    // test early.
    LSetMimeClockForTesting(0);
    zone.Restore();
    tzset();

    ASSERT_EQ(server.Messages().size(), 1u);
    std::string wire = server.Messages()[0];
    // Every line ends in CR LF on the wire.
    for (std::size_t at = wire.find('\n'); at != std::string::npos; at = wire.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && wire[at - 1] == '\r') << "bare line feed at " << at;
    }
    std::string text;
    // The wire check above has already covered the line ends, so carriage returns are dropped to
    // match the golden file's plain line feeds.
    for (char c : wire) {
        if (c != '\r') text += c;
    }
    std::string golden = ReadFile(std::string(TESSARY_NET_TEST_DATA) + "/mail/golden/message.eml");
    ASSERT_FALSE(golden.empty());
    std::istringstream got(text), want(golden);
    std::string gotLine, wantLine;
    // The golden file sets the pace: a message that is too short fails inside the loop, and one
    // that is too long fails just after it.
    for (int number = 1; std::getline(want, wantLine); ++number) {
        ASSERT_TRUE(std::getline(got, gotLine)) << "the message ends before line " << number;
        EXPECT_EQ(gotLine, wantLine) << "line " << number;
    }
    EXPECT_FALSE(std::getline(got, gotLine)) << "more lines than the golden file: " << gotLine;
    EXPECT_TRUE(Contains(server.Transcript(), "C: RCPT TO:<other@example.org>"));
}

// With sendDirect there is no configured server. The client looks up the MX records of the
// recipient's domain and tries the hosts from the lowest preference number upwards.
TEST(SmtpSendMail, DirectDeliveryToTheExchangersInPreferenceOrder) {
    FakeDnsServer dns;
    FakeSmtpServer exchanger(Security::StartTls);
    // Lookups go to the fake DNS server, and exchangers, normally reached on port 25, are expected
    // on the fake server's port.
    LNetSetTestResolver(dns.HostPort().c_str());
    LNetSetTestMailExchangerPort(exchanger.Port());
    // A listener on 127.0.0.2 at the same port that must never be chosen
    // while a preferred exchanger works.
    int decoy = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(exchanger.Port());
    inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    ASSERT_EQ(bind(decoy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(decoy, 4), 0);

    LEmailMessage message;
    message.to = "you@example.test";
    message.from = "me@example.org";
    message.subject = "Direct";
    message.body = "Hello";
    message.sendDirect = true;
    message.useTls = true;
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> records;
        LTaskResult result;
        bool decoyContacted;
    };
    const Case cases[] = {
        // The preferred exchanger comes first whatever the answer's order;
        // its certificate is checked against its own name.
        {"preference decides", {{20, "127.0.0.2"}, {10, "localhost"}}, LTaskResult::Done, false},
        // When the preferred one cannot be reached, the next is tried.
        {"next on failure", {{10, "127.0.0.3"}, {20, "localhost"}}, LTaskResult::Done, false},
        // An exchanger reached by a name its certificate does not carry.
        {"certificate of another name", {{10, "127.0.0.1"}}, LTaskResult::Failed, false},
    };
    for (const Case& c : cases) {
        // The same domain gets new records each time, so a remembered answer from an earlier case
        // would give the wrong exchanger.
        dns.SetMx("example.test", c.records);
        LHeadlessProgress progress;
        EXPECT_EQ(SmtpSendMail(progress, message), c.result) << c.name;
        // A timeout of 0 makes poll answer at once. A result of 1 means that a connection is
        // waiting on the decoy.
        pollfd pending {decoy, POLLIN, 0};
        EXPECT_EQ(poll(&pending, 1, 0) == 1, c.decoyContacted) << c.name;
    }
    EXPECT_GE(dns.QueryCount(), 3);
    // Two of the three cases succeed, so exactly two messages arrive.
    EXPECT_EQ(exchanger.Messages().size(), 2u);
    EXPECT_TRUE(Contains(exchanger.Transcript(), "-- TLS --"));
    close(decoy);
    // An empty resolver and port 0 remove the overrides, which would otherwise steer later tests
    // to servers that are gone.
    LNetSetTestResolver("");
    LNetSetTestMailExchangerPort(0);
}

// Recipients in different domains may have different exchangers, so each gets its own connection.
TEST(SmtpSendMail, DirectDeliveryHasOneConversationPerRecipient) {
    FakeDnsServer dns;
    FakeSmtpServer exchanger;
    LNetSetTestResolver(dns.HostPort().c_str());
    LNetSetTestMailExchangerPort(exchanger.Port());
    // Both domains lead to the same fake server, which lets one connection counter see both
    // conversations.
    dns.SetMx("one.test", {{10, "localhost"}});
    dns.SetMx("two.test", {{10, "localhost"}});
    LEmailMessage message;
    message.to = "a@one.test, b@two.test";
    message.body = "Hello";
    message.sendDirect = true;
    LHeadlessProgress progress;
    ASSERT_EQ(SmtpSendMail(progress, message), LTaskResult::Done);
    EXPECT_EQ(exchanger.ConnectionCount(), 2);
    // With no sender given, direct delivery names it after the recipient's domain, one.test, and
    // not after the exchanger's host, localhost.
    EXPECT_TRUE(Contains(exchanger.Transcript(), "C: MAIL FROM:<Tessary@one.test>"));
    EXPECT_TRUE(Contains(exchanger.Transcript(), "C: RCPT TO:<b@two.test>"));
    LNetSetTestResolver("");
    LNetSetTestMailExchangerPort(0);
}

// Stand-ins for the sign-in code.
LTaskResult EnsureToken(LWaitable&, const char*, const char*) { return LTaskResult::Done; }
// This fixed token is what appears in the encoded sign-in line below.
std::string Token(const char*, const char*) { return "tok"; }

// A known OAuth host is signed in to with a token, not a password, so the message has none. The
// first send runs before any operations are registered and must fail with advice to sign in; the
// second has them and succeeds.
TEST(SmtpSendMail, OAuthServersSignInWithTheirToken) {
    FakeSmtpServer server(Security::StartTls);
    server.SetReply("AUTH XOAUTH2", "235 Accepted");
    // Makes the local server count as the Outlook host, which selects the token sign-in.
    ScopedEnv endpoint("TESSARY_ENDPOINT_SMTP_OUTLOOK", server.HostPort().c_str());
    LEmailMessage message = MessageVia(server);
    message.userName = "me@example.org";
    message.useTls = true;
    {
        LHeadlessProgress progress;
        EXPECT_EQ(SmtpSendMail(progress, message), LTaskResult::Failed);
        // No sign-in has been made for the account.
        EXPECT_NE(progress.Errors().at(0).find("Open Email Settings and press OK to sign in again."),
                  std::string::npos);
    }
    LMailOAuthOperations operations;
    operations.ensureAccessToken = &EnsureToken;
    operations.accessToken = &Token;
    // operations is a local variable, so the registration is withdrawn with nullptr before the
    // test ends. The send in between uses EXPECT, so that a failure doesn't skip this.
    LSetMailOAuthOperations(&operations);
    LHeadlessProgress progress;
    EXPECT_EQ(SmtpSendMail(progress, message), LTaskResult::Done);
    LSetMailOAuthOperations(nullptr);
    // "user=me@example.org\1auth=Bearer tok\1\1"
    EXPECT_TRUE(
        Contains(server.LinesUnderTls(), "C: AUTH XOAUTH2 dXNlcj1tZUBleGFtcGxlLm9yZwFhdXRoPUJlYXJlciB0b2sBAQ=="));
    // The host name must match as a whole: a longer name that merely begins with a known one must
    // not be given the token, while a port after the name is ignored.
    EXPECT_FALSE(IsOAuthMailHost("smtp.office365.com.example.org"));
    EXPECT_TRUE(IsOAuthMailHost("smtp.office365.com:587"));
}

}  // namespace
