// The main window's e-mail command: what its information bar says after the
// archive went to a mail server, and after the mail program only composed it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"
#include "net/LNetServices.h"
#include "net/dialogs/EmailArchiveDlg.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakeXdgEmail.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/net/FakeSmtpServer.h"
#include "tests/support/qt/DialogTestKit.h"

namespace tessary::test {
namespace {

// Runs the e-mail command against a fake mail server, with the dialog and the message boxes
// answered by scripts. Method() picks the way of sending, then SendAndReadTheBar() runs the whole
// course and returns what the bar says.
class MainWindowEmail : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        LInstallNetServices();
        // Clears these sections whole, so that settings or contacts left by an earlier test cannot
        // change the way of sending or fill the dialog.
        for (const char* section : {kEmailSettingsSection, "Settings", "Contacts"}) {
            SettingsDeleteKey(kSettingsCurrentUser, section);
        }
        // The classic dialog, whatever the split test would draw.
        SettingsWriteStringCurrentUser("Software", "SVar", "TESSARYNewemaildlgoff");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "SetViewed", "1");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "ReplyToEmail", "me@example.org");
    }
    void TearDown() override {
        // The window is taken down first, then both global senders are removed so that later tests
        // do not inherit them.
        MainWindowFixture::TearDown();
        LSetSmtpMailSender(nullptr);
        LSetMailApplicationSender(nullptr);
    }
    // Turns on one way of sending and turns the other three off. The fake server's address is
    // stored in both cases, so a message sent by mistake in the mail program case would show up in
    // server.Messages().
    void Method(bool mailProgram) {
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseAppleMail", mailProgram ? "1" : "0");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseSendMail", "0");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "SendDirect", "0");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseSMTPHost", mailProgram ? "0" : "1");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", server.HostPort().c_str());
    }
    // Opens an archive, runs the command and sends from the dialog.
    std::string SendAndReadTheBar() {
        Start();
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a function that returns a string.
        EXPECT_TRUE(Open(MakeArchive("send.zip")));
        // Queued before EmailArchive() is called, since the dialog runs inside that call.
        responder.Then([](LWindow& dialog) {
            dialog.SetComboBoxText(kEmailArchiveRecipient, "you@example.org");
            dialog.SetControlText(kEmailArchiveSubject, "The archive");
            LEditViewSetText(&dialog, kEmailArchiveBody, "Here it is.");
            dialog.SendCommand(kLCommandOK);
            // A failed send keeps the dialog open.
            if (dialog.IsAlive()) dialog.SendCommand(kLCommandCancel);
        });
        window->EmailArchive();
        // Fails if the dialog never opened, which an empty bar text alone would not tell from a
        // failed send.
        EXPECT_TRUE(responder.ScriptDone());
        // A hidden bar gives the empty string, so the failure test can compare with "".
        return window->infoBar.shown ? window->infoBar.message : "";
    }

    FakeSmtpServer server;
    ScriptedModalResponder responder;
    ScriptedAnswerer answerer;
};

TEST_F(MainWindowEmail, TheBarSaysSentOnlyWhenTheServerTookTheMessage) {
    Method(false);
    EXPECT_EQ(SendAndReadTheBar(), "Email sent successfully.");
    ASSERT_EQ(server.Messages().size(), 1u);
    // Success is told in the bar alone, with no message box on top.
    EXPECT_TRUE(answerer.boxes().empty());
}

TEST_F(MainWindowEmail, AComposedMessageWaitsInTheMailProgram) {
    Method(true);
    FakeXdgEmail mailProgram;
    answerer.AnswerBox(1);  // "Email Ready"
    EXPECT_EQ(SendAndReadTheBar(), kEmailComposedInMailProgram);
    // The arguments are recorded one to a line. Searching with the line breaks makes sure that the
    // full path comes directly after --attach and that nothing is added to it.
    EXPECT_NE(mailProgram.Arguments().find("--attach\n" + (dir / "send.zip") + "\n"), std::string::npos);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Email Ready");
    EXPECT_TRUE(server.Messages().empty());
}

TEST_F(MainWindowEmail, AFailedSendLeavesTheBarAlone) {
    Method(false);
    // The server refuses the sender, so the send fails before any message is taken. The dialog
    // stays open and the script cancels it.
    server.SetReply("MAIL FROM", "550 Not you");
    answerer.AnswerBox(1);  // the server's refusal
    answerer.AnswerBox(1);  // "Sending email failed"
    EXPECT_EQ(SendAndReadTheBar(), "");
}

}  // namespace
}  // namespace tessary::test
