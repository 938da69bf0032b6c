/*
 * Sends mail through both transports without a real mail system. For sendmail, a shell script
 * placed first on PATH stores its arguments and the message in a temporary folder, where the tests
 * read them back. For SMTP, a recording function is installed as the sender and keeps the request
 * it was given. The SendEmail tests write settings first, since these decide which transport is
 * used and what the request holds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

namespace {

using namespace tessary::test;

// A sendmail first on PATH that records its arguments and takes the message
// from its input; only a message whose input ended is delivered. Like a mail
// system busy committing a message, it does not stop for SIGTERM.
class FakeSendmail {
public:
    explicit FakeSendmail(int status = 0) {
        // The script finds its folder through $0 and writes one argument per line. The rename runs
        // only after cat has seen the end of its input, so a file named message proves that the
        // whole message arrived. Programs started by the script inherit the ignored SIGTERM, so
        // cat does not stop for it either.
        std::string script =
            "#!/bin/sh\n"
            "trap '' TERM\n"
            "dir=$(dirname \"$0\")\n"
            "printf '%s\\n' \"$@\" > \"$dir/args\"\n"
            "cat > \"$dir/message.partial\" || exit 70\n"
            "mv \"$dir/message.partial\" \"$dir/message\"\n";
        // Added behind the rename, so a failing run still stores the message before it prints its
        // complaint and exits.
        if (status != 0) script += "echo 'mail queue is full' >&2\nexit " + std::to_string(status) + "\n";
        EXPECT_TRUE(WriteFile(folder_ / "sendmail", script));
        chmod((folder_ / "sendmail").c_str(), 0755);
        // The rest of PATH is kept because the script itself needs dirname, cat and mv.
        path_.Set("PATH", (folder_.path() + ":" + std::getenv("PATH")).c_str());
    }
    std::string Arguments() const { return ReadFile(folder_ / "args"); }
    bool Delivered() const { return PathExists(folder_ / "message"); }
    std::string Message() const { return ReadFile(folder_ / "message"); }

private:
    // Declared before path_ and therefore destroyed after it, so the folder outlives the PATH
    // entry that names it.
    ScopedTempDir folder_;
    ScopedEnv path_;
};

LEmailMessage Message() {
    LEmailMessage message;
    message.to = "you@example.org";
    message.from = "me@example.org";
    message.subject = "Hello";
    message.body = "Body line";
    return message;
}

TEST(SendEmailWithSendmail, WritesTheMessageAndJudgesTheExitStatus) {
    {
        // Each block has its own fake and folder, so files from one run cannot satisfy the checks
        // of the next.
        FakeSendmail sendmail;
        LHeadlessProgress progress;
        ASSERT_EQ(SendEmailWithSendmail(progress, Message()), LTaskResult::Done);
        // With -t sendmail takes the recipients from the message headers, and with -oi a line
        // holding a single dot does not end the message. The -f pair names the sender and is left
        // out when there is none, as the next block shows.
        EXPECT_EQ(sendmail.Arguments(), "-f\nme@example.org\n-oi\n-t\n");
        EXPECT_EQ(sendmail.Message(),
                  "Mime-Version: 1.0\nFrom: me@example.org\nTo: you@example.org\nSubject: Hello\n"
                  "Content-Type: text/plain; charset=\"utf-8\"\n\nBody line");
        EXPECT_EQ(progress.StatusText(0), "Sending Email");
        EXPECT_EQ(progress.StatusText(1), "you@example.org");
    }
    {
        FakeSendmail sendmail;
        LHeadlessProgress progress;
        LEmailMessage message = Message();
        message.from.clear();
        ASSERT_EQ(SendEmailWithSendmail(progress, message), LTaskResult::Done);
        EXPECT_EQ(sendmail.Arguments(), "-oi\n-t\n");
    }
    {
        // The error must carry both the exit status and what the tool wrote to its error output.
        FakeSendmail sendmail(75);
        LHeadlessProgress progress;
        EXPECT_EQ(SendEmailWithSendmail(progress, Message()), LTaskResult::Failed);
        ASSERT_EQ(progress.Errors().size(), 1u);
        EXPECT_NE(progress.Errors()[0].find("exit status 75"), std::string::npos);
        EXPECT_NE(progress.Errors()[0].find("mail queue is full"), std::string::npos);
    }
    {
        // With this PATH no sendmail can be found by name, which leads to the advice to use SMTP.
        ScopedEnv path("PATH", "/nonexistent");
        LHeadlessProgress progress;
        EXPECT_EQ(SendEmailWithSendmail(progress, Message()), LTaskResult::Failed);
        EXPECT_EQ(progress.Errors().at(0),
                  "Unable to run the unix \"sendmail\" tool to send the email. We suggest you try selecting the SMTP "
                  "email option using Email Settings.");
    }
}

TEST(SendEmailWithSendmail, AttachmentsAsBase64Parts) {
    ScopedTempDir folder;
    std::string bytes;
    // A line of 76 base64 characters holds 57 bytes, so 58 bytes are the fewest that need a second
    // line. The last byte, 57 or 0x39, becomes OQ==.
    for (int i = 0; i < 58; ++i) bytes += static_cast<char>(i);
    ASSERT_TRUE(WriteFile(folder / "data.bin", bytes));
    FakeSendmail sendmail;
    LHeadlessProgress progress;
    LEmailMessage message = Message();
    // The body quotes the boundary that would be used first, so the message has to take the next
    // one, ending in 1.
    message.body = "see gc0p4Jq0M2Yt08jU534c0";
    message.attachments = {folder / "data.bin"};
    ASSERT_EQ(SendEmailWithSendmail(progress, message), LTaskResult::Done);
    const std::string boundary = "gc0p4Jq0M2Yt08jU534c1";
    // The base64 lines end in CR LF while all other lines end in LF. The comparison is exact, so a
    // change to either breaks it.
    EXPECT_EQ(sendmail.Message(),
              "Mime-Version: 1.0\nFrom: me@example.org\nTo: you@example.org\nSubject: Hello\n"
              "Content-Type: multipart/mixed; boundary=" +
                  boundary + "\n\n--" + boundary +
                  "\n"
                  "Content-Type: text/plain; charset=\"utf-8\"\n\nsee gc0p4Jq0M2Yt08jU534c0"
                  "\n--" +
                  boundary +
                  "\nContent-Type: application/octet-stream; name=\"data.bin\"\n"
                  "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"data.bin\"\n\n"
                  "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
                  "OQ==\r\n"
                  "\n--" +
                  boundary + "--\n");
    // A finished send leaves the progress at 0.9, not at 1.
    EXPECT_DOUBLE_EQ(progress.Progress(), 0.9);
}

TEST(SendEmailWithSendmail, UnsafeFieldsAndUnreadableAttachmentsNeverReachTheTool) {
    ToolRunRecorder recorder;
    FakeSendmail sendmail;
    LEmailMessage injected = Message();
    // Written out as it stands, this subject would start a Bcc line of its own, and sendmail -t
    // would deliver to that address as well.
    injected.subject = "Hi\r\nBcc: everyone@example.org";
    LEmailMessage unreadable = Message();
    unreadable.attachments = {"/nonexistent/file.zip"};
    for (const LEmailMessage& message : {injected, unreadable}) {
        LHeadlessProgress progress;
        EXPECT_EQ(SendEmailWithSendmail(progress, message), LTaskResult::Failed);
        EXPECT_EQ(progress.Errors().size(), 1u);
    }
    // No run at all shows that both messages were refused before the tool was started, not stopped
    // halfway.
    EXPECT_TRUE(recorder.runs().empty());
    EXPECT_FALSE(sendmail.Delivered());
}

TEST(SendEmailWithSendmail, ACancelEndsTheToolBeforeItSeesTheEndOfTheMessage) {
    ScopedTempDir folder;
    // One MiB grows to about 1.4 million bytes in base64, far more than a pipe holds by default,
    // so the message is still being written when the cancel comes.
    ASSERT_TRUE(WriteFile(folder / "big.bin", std::string(1 << 20, 'x')));
    FakeSendmail sendmail;
    LHeadlessProgress progress;
    progress.CancelAfterPolls(2000);
    LEmailMessage message = Message();
    message.attachments = {folder / "big.bin"};
    EXPECT_EQ(SendEmailWithSendmail(progress, message), LTaskResult::Cancelled);
    // The fake ignores SIGTERM and would take a closed input for the end of the message. The tool
    // must therefore be ended for good before its input is closed, or a truncated mail would count
    // as delivered.
    EXPECT_FALSE(sendmail.Delivered());
}

// The SMTP sender the dispatch hands its request to, recorded.
LEmailMessage gSmtpRequest;
LTaskResult RecordSmtpRequest(LWaitable&, const LEmailMessage& message) {
    // The sender is installed as a plain function and cannot carry state, hence the global. It
    // keeps the last request across tests, so it tells something only after a send that returned
    // Done.
    gSmtpRequest = message;
    return LTaskResult::Done;
}

class SendEmailTest : public testing::Test {
protected:
    // Settings outlast a single test, so the section is cleared on both sides: before, to start
    // from the defaults, and afterwards, to leave nothing behind.
    void SetUp() override { SettingsDeleteKey(kSettingsCurrentUser, kEmailSettingsSection); }
    void TearDown() override {
        SettingsDeleteKey(kSettingsCurrentUser, kEmailSettingsSection);
        LSetSmtpMailSender(nullptr);
    }
    void Set(const char* name, const char* value) {
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(SettingsWriteStringCurrentUser(kEmailSettingsSection, name, value));
    }
};

TEST_F(SendEmailTest, WithoutSettingsTheMailApplicationIsAskedFor) {
    LHeadlessProgress progress;
    // With nothing written the mail application is the default choice, which is why the tests for
    // the other transports first set UseAppleMail to 0.
    EXPECT_EQ(SendEmail(progress, Message()), LTaskResult::Failed);
    ASSERT_EQ(progress.Errors().size(), 1u);
    EXPECT_NE(progress.Errors()[0].find("mail application is not supported"), std::string::npos);
    EXPECT_EQ(progress.StatusHistory(0).at(0), "To: you@example.org");
    EXPECT_EQ(progress.StatusHistory(1).at(0), "Preparing message");
}

TEST_F(SendEmailTest, SendmailWhenChosen) {
    FakeSendmail sendmail;
    Set("UseAppleMail", "0");
    Set("UseSendMail", "1");
    LHeadlessProgress progress;
    EXPECT_EQ(SendEmail(progress, Message()), LTaskResult::Done);
    EXPECT_TRUE(sendmail.Delivered());
}

TEST_F(SendEmailTest, SmtpTakesTheServerSettings) {
    LSetSmtpMailSender(&RecordSmtpRequest);
    Set("UseAppleMail", "0");
    // Neither UseSendMail nor UseSMTPHost has been written here: the first then counts as off and
    // the second as on, so the request goes to SMTP with this server.
    Set("MailSMTPHost", "smtp.example.org:587");
    Set("SMTPUserName", "me");
    ASSERT_TRUE(SettingsWriteEncrypted(kEmailSettingsSection, "SMTPPassword", "s3cret"));
    LHeadlessProgress progress;
    ASSERT_EQ(SendEmail(progress, Message()), LTaskResult::Done);
    EXPECT_EQ(gSmtpRequest.server, "smtp.example.org:587");
    EXPECT_EQ(gSmtpRequest.userName, "me");
    EXPECT_EQ(gSmtpRequest.password, "s3cret");
    EXPECT_FALSE(gSmtpRequest.sendDirect);  // unchecked while never written
    EXPECT_FALSE(gSmtpRequest.useTls);      // this one must be present

    Set("UseSSL", "1");
    ASSERT_EQ(SendEmail(progress, Message()), LTaskResult::Done);
    EXPECT_TRUE(gSmtpRequest.useTls);

    // The host, user name, password and UseSSL are all still stored. Turning the server off must
    // keep every one of them out of the request and switch to direct delivery.
    Set("UseSMTPHost", "0");
    ASSERT_EQ(SendEmail(progress, Message()), LTaskResult::Done);
    EXPECT_EQ(gSmtpRequest.server, "");
    EXPECT_EQ(gSmtpRequest.userName, "");
    EXPECT_EQ(gSmtpRequest.password, "");
    EXPECT_TRUE(gSmtpRequest.sendDirect);
    EXPECT_FALSE(gSmtpRequest.useTls);
}

// Direct delivery is tried with a server only when "If server is down,
// attempt to send directly" is checked; without a server it is the way.
TEST_F(SendEmailTest, SendDirectlyFollowsTheServerDownCheckBox) {
    LSetSmtpMailSender(&RecordSmtpRequest);
    Set("UseAppleMail", "0");
    Set("UseSendMail", "0");
    Set("MailSMTPHost", "localhost:2599");
    // Counting to 8 covers every combination of the three boxes. At 5 the server and SendDirect
    // are on and SMTPDownSend is off, and sendDirect must be false: the SendDirect setting has no
    // effect in any of the cases.
    for (int bits = 0; bits < 8; ++bits) {
        const bool server = bits & 1, downSend = bits & 2, sendDirect = bits & 4;
        SCOPED_TRACE(std::string("UseSMTPHost=") + (server ? "1" : "0") + " SMTPDownSend=" + (downSend ? "1" : "0") +
                     " SendDirect=" + (sendDirect ? "1" : "0"));
        Set("UseSMTPHost", server ? "1" : "0");
        Set("SMTPDownSend", downSend ? "1" : "0");
        Set("SendDirect", sendDirect ? "1" : "0");
        LHeadlessProgress progress;
        ASSERT_EQ(SendEmail(progress, Message()), LTaskResult::Done);
        EXPECT_EQ(gSmtpRequest.sendDirect, server ? downSend : true);
        EXPECT_EQ(gSmtpRequest.server, server ? "localhost:2599" : "");
    }
}

}  // namespace
