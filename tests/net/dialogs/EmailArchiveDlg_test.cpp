#include "net/dialogs/EmailArchiveDlg.h"

#include <random>

#include "net/LNetServices.h"
#include "net/dialogs/EmailPartsDlg.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "tests/net/dialogs/EmailDialogTestKit.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/net/FakeSmtpServer.h"

namespace {

using namespace tessary::test;

class SendArchive : public EmailDialogTest {
protected:
    void SetUp() override {
        EmailDialogTest::SetUp();
        LInstallNetServices();
        for (const auto& [name, value] : std::map<std::string, std::string>{{"SetViewed", "1"},
                                                                            {"UseAppleMail", "0"},
                                                                            {"UseSendMail", "0"},
                                                                            {"SendDirect", "0"},
                                                                            {"UseSMTPHost", "1"},
                                                                            {"ReplyToEmail", "me@example.org"}}) {
            SettingsWriteStringCurrentUser(kEmailSettingsSection, name.c_str(), value.c_str());
        }
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", server.HostPort().c_str());
    }
    void TearDown() override {
        LSetSmtpMailSender(nullptr);
        LSetMailApplicationSender(nullptr);
        EmailDialogTest::TearDown();
    }
    // A zip split by the zip tool into three parts.
    LEmailArchive SplitArchive() {
        std::mt19937 random(7);
        std::string bytes(150000, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        EXPECT_TRUE(WriteFile(folder / "data.bin", bytes));
        EXPECT_EQ(RunTool({"zip", "-q", "-0", "-s", "64k", "split.zip", "data.bin"}, folder.path()).exitCode, 0);
        LEmailArchive archive;
        archive.path = folder / "split.zip";
        archive.extension = ".zip";
        archive.multiVolume = true;
        archive.parts = {folder / "split.z01", folder / "split.z02", archive.path};
        for (const std::string& part : archive.parts) EXPECT_TRUE(PathExists(part)) << part;
        return archive;
    }
    void FillAndSend(LWindow& window, const char* subject, const char* body) {
        window.SetComboBoxText(kEmailArchiveRecipient, "you@example.org");
        window.SetControlText(kEmailArchiveSubject, subject);
        LEditViewSetText(&window, kEmailArchiveBody, body);
        window.SendCommand(kLCommandOK);
    }
    FakeSmtpServer server;
    ScopedTempDir folder;
    ScriptedAnswerer answerer;
};

std::string SubjectOf(const std::string& message) {
    const std::size_t start = message.find("\r\nSubject: ") + 11;
    return message.substr(start, message.find("\r\n", start) - start);
}

TEST_F(SendArchive, ThreePartsOneEmailEach) {
    const LEmailArchive archive = SplitArchive();
    std::string summary;
    bool closed = false;
    responder.Then([&](LWindow& window) {
        FillAndSend(window, "Backup", "Here it is.");
        closed = !window.IsAlive();
    });
    responder.Then([&](LWindow& parts) {
        LString text;
        LControlGetTextLong(&parts, kEmailPartsSummary, &text);
        summary = text.c_str();
        LButtonSetCheck(&parts, kEmailPartsOnePerPart, true);
        parts.SendCommand(kLCommandOK);
    });
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(summary.rfind("This is a split archive with 3 parts. The total size of the archive is 0.15", 0), 0u)
        << summary;
    const std::vector<std::string> messages = server.Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(SubjectOf(messages[i]), "Backup (Part " + std::to_string(i + 1) + " of 3)");
        const std::string name = i == 0 ? "split.z01" : i == 1 ? "split.z02" : "split.zip";
        EXPECT_NE(messages[i].find("filename=\"" + name + "\""), std::string::npos) << i;
        // The body goes with the first and the last only.
        EXPECT_EQ(messages[i].find("Here it is.") != std::string::npos, i != 1) << i;
    }
    EXPECT_EQ(SectionValues("Contacts")["Item 1"], "you@example.org");
    char last[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "EmailLastAddress", "", last);
    EXPECT_STREQ(last, "you@example.org");
    // The lock file went with the send.
    EXPECT_FALSE(PathExists(folder / "split.lck"));
}

TEST_F(SendArchive, RefusalsKeepTheDialogOpen) {
    ASSERT_TRUE(WriteFile(folder / "one.zip", "PK"));
    LEmailArchive archive;
    archive.path = folder / "one.zip";
    archive.extension = ".zip";
    // An empty recipient, an invalid one, a subject with a line break, then
    // a server that refuses: each keeps the dialog open with its message.
    std::vector<bool> open;
    responder.Then([&](LWindow& window) {
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
        window.SetComboBoxText(kEmailArchiveRecipient, "you@example.org other@example.org");
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
        window.SetComboBoxText(kEmailArchiveRecipient, "you@example.org");
        window.SetControlText(kEmailArchiveSubject, "Hi\nBcc: all@example.org");
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
        server.SetReply("MAIL FROM", "550 Not you");
        window.SetControlText(kEmailArchiveSubject, "Hi");
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
        window.SendCommand(kLCommandCancel);
    });
    answerer.AnswerBox(1);  // the line break
    answerer.AnswerBox(1);  // the server's refusal, from the progress dialog
    answerer.AnswerBox(1);  // "Sending email failed"
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), 0);
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, true}));
    ASSERT_EQ(bubbles.shown.size(), 2u);
    EXPECT_EQ(bubbles.shown[0].text, "You must enter an email address");
    EXPECT_EQ(bubbles.shown[1].text, "Email address is invalid");
    ASSERT_EQ(answerer.boxes().size(), 3u);
    EXPECT_NE(answerer.boxes()[0].text.find("The email field \"Subject\" contains a line break"), std::string::npos);
    EXPECT_NE(answerer.boxes()[1].text.find("MAIL FROM not accepted"), std::string::npos);
    EXPECT_EQ(answerer.boxes()[2].text, "Sending email failed");
    EXPECT_EQ(answerer.boxes()[2].headline, "Error Sending Email");
    // The line break never reached the server: only the refused attempt did.
    EXPECT_TRUE(server.Messages().empty());
}

TEST_F(SendArchive, UnseenSettingsAreOfferedFirst) {
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "SetViewed", "0");
    ASSERT_TRUE(WriteFile(folder / "one.zip", "PK"));
    LEmailArchive archive;
    archive.path = folder / "one.zip";
    archive.extension = ".zip";
    answerer.AnswerBox(2);  // "Cancel"
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), 0);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Email Configuration");
    EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Open Email Settings", "Cancel"}));
    EXPECT_TRUE(responder.titles().empty());
}

TEST_F(SendArchive, DefaultsAndScreenshot) {
    SettingsWriteStringCurrentUser("Settings", "EmailDefSend", "1");
    SettingsWriteStringCurrentUser("Settings", "EmailDefSendAdr", "default@example.org");
    SettingsWriteStringCurrentUser("Settings", "EmailUseLastAddress", "1");
    SettingsWriteStringCurrentUser("Settings", "EmailLastAddress", "last@example.org");
    ASSERT_TRUE(WriteFile(folder / "one.zip", "PK"));
    LEmailArchive archive;
    archive.path = folder / "one.zip";
    archive.extension = ".zip";
    std::vector<std::string> recipients;
    QImage image;
    auto read = [&](LWindow& window) {
        char text[260] = {};
        window.GetComboBoxText(kEmailArchiveRecipient, text);
        recipients.push_back(text);
    };
    responder.Then([&](LWindow& window) {
        read(window);
        window.SetControlText(kEmailArchiveSubject, "Archive");
        LEditViewSetText(&window, kEmailArchiveBody, "Hello,\nthe archive is attached.");
        RunPendingEvents();
        image = Screenshot(window, "send-archive.png");
        window.SendCommand(kLCommandCancel);
    });
    // Opened again: the first opening wrote "EmailUseLastAddress" = "0".
    responder.Then([&](LWindow& window) {
        read(window);
        window.SendCommand(kLCommandCancel);
    });
    SendArchiveByEmail(nullptr, archive, false);
    SendArchiveByEmail(nullptr, archive, false);
    EXPECT_EQ(recipients, (std::vector<std::string>{"last@example.org", "default@example.org"}));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 325);
    EXPECT_GT(image.pixelColor(5, 5).lightness(), 200);
    // The subject field's white base.
    EXPECT_EQ(image.pixelColor(128 + 400, 88 + 12).lightness(), 255);
}

}  // namespace
