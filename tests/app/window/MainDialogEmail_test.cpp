// The main window's e-mail command: what its information bar says after the
// archive went to a mail server, and after the mail program only composed it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"
#include "net/LNetServices.h"
#include "net/dialogs/EmailArchiveDlg.h"
#include "net/dialogs/EmailPartsDlg.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakeXdgEmail.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/net/FakeSmtpServer.h"
#include "tests/support/qt/DialogTestKit.h"

namespace tessary::test {
namespace {

class MainWindowEmail : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        LInstallNetServices();
        for (const char* section : {kEmailSettingsSection, "Settings", "Contacts"}) {
            SettingsDeleteKey(kSettingsCurrentUser, section);
        }
        // The classic dialog, whatever the split test would draw.
        SettingsWriteStringCurrentUser("Software", "SVar", "TESSARYNewemaildlgoff");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "SetViewed", "1");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "ReplyToEmail", "me@example.org");
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        LSetSmtpMailSender(nullptr);
        LSetMailApplicationSender(nullptr);
    }
    void Method(bool mailProgram) {
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseAppleMail", mailProgram ? "1" : "0");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseSendMail", "0");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "SendDirect", "0");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseSMTPHost", mailProgram ? "0" : "1");
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", server.HostPort().c_str());
    }
    // The user fills in the Send Archive as Email dialog and sends.
    void AnswerTheDialog() {
        responder.Then([](LWindow& dialog) {
            dialog.SetComboBoxText(kEmailArchiveRecipient, "you@example.org");
            dialog.SetControlText(kEmailArchiveSubject, "The archive");
            LEditViewSetText(&dialog, kEmailArchiveBody, "Here it is.");
            dialog.SendCommand(kLCommandOK);
            // A failed send keeps the dialog open.
            if (dialog.IsAlive()) dialog.SendCommand(kLCommandCancel);
        });
    }
    // Opens an archive, runs the command and sends from the dialog.
    std::string SendAndReadTheBar() {
        Start();
        EXPECT_TRUE(Open(MakeArchive("send.zip")));
        AnswerTheDialog();
        window->EmailArchive();
        EXPECT_TRUE(responder.ScriptDone());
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
    EXPECT_TRUE(answerer.boxes().empty());
}

// "-EmZip list": the listed file zipped beside it, then the Send by E-mail
// command, whose message shows in the information bar.
TEST_F(MainWindowEmail, EmZipZipsTheListThenSendsAndSaysSoInTheBar) {
    Method(false);
    SettingsWriteStringCurrentUser("Settings", "RightClickUseName", "1");
    SettingsWriteStringCurrentUser("Settings", "RightClickUsePath", "1");
    const std::string list = dir / "list.txt";
    ASSERT_TRUE(WriteFile(list, source + "/top.txt"));
    Start();
    AnswerTheDialog();
    std::string form = "-EmZip";
    char empty[] = "";
    char* argv[] = {empty, form.data(), const_cast<char*>(list.c_str()), nullptr};
    window->ProcessStartupArguments(argv, 3);
    EXPECT_TRUE(responder.ScriptDone());
    EXPECT_TRUE(window->infoBar.shown);
    EXPECT_EQ(std::string(window->infoBar.message), "Email sent successfully.");
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_NE(server.Messages()[0].find("top.zip"), std::string::npos);
    EXPECT_EQ(RunTool({"unzip", "-Z1", source + "/top.zip"}).output, "top.txt\n");
}

TEST_F(MainWindowEmail, AComposedMessageWaitsInTheMailProgram) {
    Method(true);
    FakeXdgEmail mailProgram;
    answerer.AnswerBox(1);  // "Email Ready"
    EXPECT_EQ(SendAndReadTheBar(), kEmailComposedInMailProgram);
    EXPECT_NE(mailProgram.Arguments().find("--attach\n" + (dir / "send.zip") + "\n"), std::string::npos);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Email Ready");
    EXPECT_TRUE(server.Messages().empty());
}

TEST_F(MainWindowEmail, AFailedSendLeavesTheBarAlone) {
    Method(false);
    server.SetReply("MAIL FROM", "550 Not you");
    answerer.AnswerBox(1);  // the server's refusal
    answerer.AnswerBox(1);  // "Sending email failed"
    EXPECT_EQ(SendAndReadTheBar(), "");
}

// A three-part set the zip tool split, opened in the window and sent from the
// Send by E-mail command: all parts in one message, or one message per part
// named "(Part k of 3)"; each part goes exactly once, byte for byte.
TEST_F(MainWindowEmail, ASplitSetOpenedInTheWindowGoesTogetherOrOnePerPart) {
    Method(false);
    ASSERT_TRUE(WriteFile(dir / "big.bin", Noise(150000)));
    ASSERT_EQ(RunTool({"zip", "-q", "-0", "-s", "64k", "set.zip", "big.bin"}, dir.path()).exitCode, 0);
    const std::vector<std::string> names = {"set.z01", "set.z02", "set.zip"};
    for (const std::string& name : names) ASSERT_TRUE(PathExists(dir / name)) << name;
    ASSERT_FALSE(PathExists(dir / "set.z03"));
    Start();
    answerer.AnswerBox(1);  // "Splitzip Archive": a split set is not edited in place
    ASSERT_TRUE(Open(dir / "set.zip"));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Splitzip Archive");
    for (const bool onePerPart : {false, true}) {
        SCOPED_TRACE(onePerPart ? "one per part" : "together");
        const std::size_t before = server.Messages().size();
        AnswerTheDialog();
        responder.Then([&](LWindow& parts) {
            ASSERT_TRUE(parts.IsAlive());
            LButtonSetCheck(&parts, onePerPart ? kEmailPartsOnePerPart : kEmailPartsTogether, true);
            parts.SendCommand(kLCommandOK);
        });
        window->EmailArchive();
        EXPECT_TRUE(responder.ScriptDone());
        EXPECT_EQ(std::string(window->infoBar.message), "Email sent successfully.");
        const std::vector<std::string> all = server.Messages();
        ASSERT_GE(all.size(), before);
        const std::vector<std::string> messages(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        ASSERT_EQ(messages.size(), onePerPart ? 3u : 1u);
        std::vector<std::pair<std::string, std::string>> sent;
        for (std::size_t k = 0; k < messages.size(); ++k) {
            const std::string subject =
                onePerPart ? "The archive (Part " + std::to_string(k + 1) + " of 3)" : "The archive";
            EXPECT_NE(messages[k].find("\r\nSubject: " + subject + "\r\n"), std::string::npos) << k;
            const auto attached = FakeSmtpServer::Attachments(messages[k]);
            if (onePerPart) {
                EXPECT_EQ(attached.size(), 1u) << k;
            }
            sent.insert(sent.end(), attached.begin(), attached.end());
        }
        ASSERT_EQ(sent.size(), names.size());
        for (std::size_t k = 0; k < names.size(); ++k) {
            EXPECT_EQ(sent[k].first, names[k]);
            EXPECT_TRUE(sent[k].second == ReadFile(dir / names[k])) << names[k];
        }
    }
    EXPECT_EQ(answerer.boxes().size(), 1u);
}

}  // namespace
}  // namespace tessary::test
