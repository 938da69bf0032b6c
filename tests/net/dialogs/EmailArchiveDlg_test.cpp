/*
 * Runs the dialog that e-mails an archive from opening to outcome, with scripted handlers in place
 * of the user. A test queues window handlers on the responder and box answers on the answerer,
 * then calls SendArchiveByEmail, which opens the windows and uses up both queues in order, so the
 * queueing must come first and match the order of windows and boxes. The mail goes to a fake SMTP
 * server, to a fake mail program, or to a sender function that a test installs and that reports
 * through global variables. Settings are the other shared state: the fixture writes a base set
 * before each test, and tests change single values on top of it.
 */
#include "net/dialogs/EmailArchiveDlg.h"

#include <QApplication>
#include <random>
#include <set>
#include <unistd.h>

#include "foundation/files/LFileLock.h"
#include "foundation/files/LStandardFolders.h"

#include "net/LNetServices.h"
#include "net/dialogs/EmailPartsDlg.h"
#include "net/endpoints/LEndpointTable.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "tests/net/dialogs/EmailDialogTestKit.h"
#include "tests/support/FakeXdgEmail.h"
#include "tests/support/ScriptedAnswerer.h"
#include "tests/support/ToolRunner.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/FakeSmtpServer.h"
#include "ui/framework/LModalDialog.h"

namespace {

using namespace tessary::test;

class SendArchive : public EmailDialogTest {
protected:
    void SetUp() override {
        // The base class is set up first, and torn down last, so the settings written here and the
        // senders cleared in TearDown fall within its lifetime.
        EmailDialogTest::SetUp();
        LInstallNetServices();
        // "SetViewed" at 1 keeps the "Email Configuration" question away. Of the ways to send,
        // only "UseSMTPHost" is on, so a test that wants another one has to switch this off as
        // well.
        for (const auto& [name, value] : std::map<std::string, std::string>{{"SetViewed", "1"},
                                                                            {"UseAppleMail", "0"},
                                                                            {"UseSendMail", "0"},
                                                                            {"SendDirect", "0"},
                                                                            {"UseSMTPHost", "1"},
                                                                            {"ReplyToEmail", "me@example.org"}}) {
            SettingsWriteStringCurrentUser(kEmailSettingsSection, name.c_str(), value.c_str());
        }
        // The server is a member and is constructed before SetUp runs, so its address is already
        // known here.
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", server.HostPort().c_str());
    }
    void TearDown() override {
        // A sender installed by a test is held outside the fixture object and would outlast it.
        // Clearing it here, with LInstallNetServices called in each SetUp, keeps one test's sender
        // out of the next.
        LSetSmtpMailSender(nullptr);
        LSetMailApplicationSender(nullptr);
        EmailDialogTest::TearDown();
    }
    // A zip split by the zip tool into three parts.
    LEmailArchive SplitArchive() {
        // The fixed seed gives the same bytes on each run. They are stored without compression
        // ("-0"), so the number of parts is predictable: 150000 bytes fill two parts of 65536, and
        // the remaining 18928 with the zip directory go into the third.
        std::mt19937 random(7);
        std::string bytes(150000, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        EXPECT_TRUE(WriteFile(folder / "data.bin", bytes));
        EXPECT_EQ(RunTool({"zip", "-q", "-0", "-s", "64k", "split.zip", "data.bin"}, folder.path()).exitCode, 0);
        LEmailArchive archive;
        archive.path = folder / "split.zip";
        archive.extension = ".zip";
        archive.multiVolume = true;
        // The zip tool gives the last part the plain ".zip" name and numbers those before it. The
        // order of this list is the order in which the parts are sent and counted.
        archive.parts = {folder / "split.z01", folder / "split.z02", archive.path};
        for (const std::string& part : archive.parts) EXPECT_TRUE(PathExists(part)) << part;
        return archive;
    }
    // A plain archive of one file.
    LEmailArchive OneArchive() {
        // The tests attach this file without unpacking it, so two bytes are enough.
        EXPECT_TRUE(WriteFile(folder / "one.zip", "PK"));
        LEmailArchive archive;
        archive.path = folder / "one.zip";
        archive.extension = ".zip";
        return archive;
    }
    // The command is carried out before SendCommand returns, so a caller can ask window.IsAlive()
    // right afterwards to learn whether the dialog closed or refused.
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

// A sender that notes whether the lock file is held while the e-mail goes.
std::string gLockWhileSending;
bool gLockedWhileSending = false;
// Installed as a plain function pointer, it cannot capture anything, so the path to check comes in
// and the answer goes out through the two globals.
LTaskResult NoteLockAndSend(LWaitable&, const LEmailMessage&) {
    gLockedWhileSending = LIsFileLocked(gLockWhileSending.c_str());
    return LTaskResult::Done;
}

// The lines the progress window shows while an e-mail goes.
std::vector<std::string> ShownProgressLines() {
    // The window is found by its visible title, as no handle to it reaches the sender. The first
    // child view that belongs to an LWindow gives access to the two lines; an empty list means
    // that no progress window was showing.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowTitle() != "Sending Email") continue;
        for (QWidget* view : top->findChildren<QWidget*>()) {
            LWindow* window = LGetWindowForView(LNativeViewOf(view));
            if (window == nullptr) continue;
            char line0[kLShortStringSize] = {}, line1[kLShortStringSize] = {};
            window->GetControlText(kLProgressLine0Id, line0);
            window->GetControlText(kLProgressLine1Id, line1);
            return {line0, line1};
        }
    }
    return {};
}

// A sender that notes the progress window's lines, then answers as told.
std::vector<std::vector<std::string>> gShownWhileSending;
LTaskResult gSenderAnswer = LTaskResult::Done;
LTaskResult NoteLinesAndAnswer(LWaitable& progress, const LEmailMessage&) {
    progress.SetStatusText("Connecting to server", 1);
    gShownWhileSending.push_back(ShownProgressLines());
    // Only a failure brings an error text, and with it a box of its own that the test must have an
    // answer for. A cancel reports nothing here.
    if (gSenderAnswer == LTaskResult::Failed) progress.ReportError("The server said no.");
    return gSenderAnswer;
}

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
// returned.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The 11 skips the search text itself: two characters of line break, eight of "Subject:" and one
// space. The message must have that header somewhere after its first line, and the value is read
// up to the next line break.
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
        // One e-mail per part is chosen explicitly here, so the test does not depend on the option
        // the dialog starts with.
        LButtonSetCheck(&parts, kEmailPartsOnePerPart, true);
        parts.SendCommand(kLCommandOK);
    });
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), LEmailSendOutcome::Sent);
    EXPECT_TRUE(closed);
    // rfind with position 0 matches only at the start, so this compares a prefix and leaves the
    // rest of the summary open. 150000 bytes show as 0.15, which means a megabyte is counted as
    // 1000000 bytes; with 1048576 it would be 0.14.
    EXPECT_EQ(summary.rfind("This is a split archive with 3 parts. The total size of the archive is 0.15", 0), 0u)
        << summary;
    const std::vector<std::string> messages = server.Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(SubjectOf(messages[i]), "Backup (Part " + std::to_string(i + 1) + " of 3)");
        // The messages arrive in part order, so the second one has the subject "Backup (Part 2 of
        // 3)" and carries split.z02.
        const std::string name = i == 0 ? "split.z01" : i == 1 ? "split.z02" : "split.zip";
        EXPECT_NE(messages[i].find("filename=\"" + name + "\""), std::string::npos) << i;
        // The body goes with the first and the last only.
        EXPECT_EQ(messages[i].find("Here it is.") != std::string::npos, i != 1) << i;
    }
    // The recipient is remembered twice after a send: as the first contact and as the last address
    // used.
    EXPECT_EQ(SectionValues("Contacts")["Item 1"], "you@example.org");
    char last[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", "EmailLastAddress", "", last);
    EXPECT_STREQ(last, "you@example.org");
    // The lock taken for the send went with it.
    EXPECT_EQ(FolderEntries(folder.path()),
              (std::set<std::string>{"data.bin", "split.z01", "split.z02", "split.zip"}));
}

// The send locks the archive for its time with a file of the program's own
// making; whatever lay beside the archive before is there after, unchanged.
TEST_F(SendArchive, TheSendLeavesEveryFileBesideTheArchiveAsItWas) {
    LShortString lockName;
    ASSERT_TRUE(LLockFile::PathFor((folder / "archive.zip").c_str(), lockName));
    // Only the file name is kept, because each case below works in a fresh folder. This relies on
    // the lock's name being the same for an "archive.zip" in whichever folder it lies.
    const std::string ownName = FileNameOf(lockName.c_str());
    struct Case {
        const char* name;
        std::map<std::string, std::string> beside;  // file name -> content, besides the archive
    };
    const Case cases[] = {
        {"nothing", {}},
        {"a user's archive.lck", {{"archive.lck", "user data\n"}}},
        {"a file under the program's lock name", {{ownName, "left by another send\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir place;
        ASSERT_TRUE(WriteFile(place / "archive.zip", "PK"));
        for (const auto& [name, content] : c.beside) ASSERT_TRUE(WriteFile(place / name, content));
        // Taken after the case's files are in place and before the send. Names and contents are
        // compared, so a lock file left behind, a user's file removed and a file overwritten would
        // all show.
        const std::map<std::string, std::string> before = TreeContents(place.path());
        LEmailArchive archive;
        archive.path = place / "archive.zip";
        archive.extension = ".zip";
        LShortString lock;
        LLockFile::PathFor(archive.path.c_str(), lock);
        gLockWhileSending = lock.c_str();
        // Reset for each case, so a sender that is not called leaves false and fails the first two
        // cases instead of passing on an earlier result. In the third case the name is already
        // taken, and false is what is expected.
        gLockedWhileSending = false;
        LSetSmtpMailSender(&NoteLockAndSend);
        responder.Then([&](LWindow& window) { FillAndSend(window, "Archive", "Here it is."); });
        EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), LEmailSendOutcome::Sent);
        EXPECT_EQ(TreeContents(place.path()), before);
        // The program's own lock held the archive while it went, unless the
        // name was taken.
        EXPECT_EQ(gLockedWhileSending, c.beside.count(ownName) == 0);
    }
}

// An empty subject the user allows: the mail program composes the message
// without one; "No" keeps the dialog open and composes nothing.
TEST_F(SendArchive, AnAllowedEmptySubjectComposesWithoutOne) {
    // With these two values swapped, the message goes to the mail program instead of the SMTP
    // server, and the fake program records the arguments it was started with.
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseAppleMail", "1");
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseSMTPHost", "0");
    FakeXdgEmail mailProgram;
    const LEmailArchive archive = OneArchive();
    std::vector<bool> open;
    responder.Then([&](LWindow& window) {
        FillAndSend(window, "", "Here it is.");
        open.push_back(window.IsAlive());
        // The fields keep their text after the "No", so pressing OK again is enough to bring the
        // same question back.
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
    });
    // The numbers count a box's buttons from 1, and the answers are used in the order queued: "No"
    // keeps the dialog open, "Yes" lets the message go, and the last one closes the notice that
    // follows.
    answerer.AnswerBox(2);  // "No"
    answerer.AnswerBox(1);  // "Yes"
    answerer.AnswerBox(1);  // "Email Ready"
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), LEmailSendOutcome::Composed);
    EXPECT_EQ(open, (std::vector<bool>{true, false}));
    ASSERT_EQ(answerer.boxes().size(), 3u);
    EXPECT_EQ(answerer.boxes()[0].text, "Subject Field is empty. Do you wish to proceed?");
    EXPECT_EQ(answerer.boxes()[2].headline, "Email Ready");
    // The arguments are recorded one to a line. An allowed empty subject leaves the option out
    // altogether; it does not pass an empty one.
    EXPECT_EQ(mailProgram.Arguments(),
              "--body\nHere it is.\n--attach\n" + archive.path + "\nyou@example.org\n");
}

// Each part's own line stays the heading while that part goes; the
// dispatch's and the sender's lines share the detail line.
TEST_F(SendArchive, EachPartKeepsItsProgressHeading) {
    const LEmailArchive archive = SplitArchive();
    // The record is global and other tests use the same sender, so their entries have to be
    // dropped before the whole list is compared.
    gShownWhileSending.clear();
    gSenderAnswer = LTaskResult::Done;
    LSetSmtpMailSender(&NoteLinesAndAnswer);
    responder.Then([&](LWindow& window) { FillAndSend(window, "Backup", "Here it is."); });
    responder.Then([&](LWindow& parts) {
        LButtonSetCheck(&parts, kEmailPartsOnePerPart, true);
        parts.SendCommand(kLCommandOK);
    });
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), LEmailSendOutcome::Sent);
    // One row for each call of the sender. The first two headings carry a count, while the last
    // part goes under the plain "Sending Email ..." heading. The detail line joins the recipient
    // and the sender's status with a dash.
    const std::vector<std::vector<std::string>> expected = {
        {"Sending Email (1 of 3)...", "To: you@example.org \u2013 Connecting to server"},
        {"Sending Email (2 of 3)...", "To: you@example.org \u2013 Connecting to server"},
        {"Sending Email ...", "To: you@example.org \u2013 Connecting to server"},
    };
    EXPECT_EQ(gShownWhileSending, expected);
}

// A send counts under "email" when it went; a failure is recorded as the
// last one; an abort changes neither.
TEST_F(SendArchive, UsageCountsTheSendsThatWent) {
    const LEmailArchive archive = OneArchive();
    // Counting has to start from nothing, as the first row expects exactly "1".
    SettingsDeleteKey(kSettingsCurrentUser, "UsageStats");
    LSetSmtpMailSender(&NoteLinesAndAnswer);
    struct Case {
        LTaskResult answer;
        int boxes;  // what the user is told and answers
        const char* count;
        const char* lastFailed;
        const char* reason;
    };
    // The rows build on each other and cannot be reordered: the count goes 1, 1, 1, 2. The failure
    // in the second row stays recorded through the cancel and through the later success, which
    // does not clear it.
    const Case cases[] = {
        {LTaskResult::Done, 0, "1", "", ""},
        {LTaskResult::Failed, 2, "1", "email", "The server said no."},
        {LTaskResult::Cancelled, 1, "1", "email", "The server said no."},
        {LTaskResult::Done, 0, "2", "email", "The server said no."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        gSenderAnswer = c.answer;
        responder.Then([&](LWindow& window) {
            FillAndSend(window, "Archive", "Here it is.");
            // A failed or cancelled send leaves the dialog open, and SendArchiveByEmail would not
            // return until it is closed. After a send that went, the window is already gone.
            if (window.IsAlive()) window.SendCommand(kLCommandCancel);
        });
        for (int i = 0; i < c.boxes; ++i) answerer.AnswerBox(1);
        SendArchiveByEmail(nullptr, archive, false);
        // This is a copy of the section, and looking up a missing name in it gives an empty
        // string. That is how the first row can expect "" for a failure that was never recorded.
        std::map<std::string, std::string> usage = SectionValues("UsageStats");
        EXPECT_EQ(usage["email"], c.count);
        EXPECT_EQ(usage["LastFailed"], c.lastFailed);
        EXPECT_EQ(usage["LastFailedReason"], c.reason);
    }
    // Confirms that each queued handler was used, so each row really opened its dialog.
    EXPECT_TRUE(responder.ScriptDone());
}

// After a failed send over a webmail provider's server the page on setting
// it up is offered, and only when the maker's site is known.
TEST_F(SendArchive, TheWebmailHintOffersItsPageOnlyWithTheSiteKnown) {
    const LEmailArchive archive = OneArchive();
    // The sender is replaced, so nothing connects to this host; the stored name alone is what
    // brings up the hint.
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", "smtp.gmail.com:587");
    LSetSmtpMailSender(&NoteLinesAndAnswer);
    gSenderAnswer = LTaskResult::Failed;
    // The first value is a bare host name and counts as a known site. The second has a path after
    // the host and is treated as if no site were set, so the hint falls back to the plain failure
    // text.
    for (const char* site : {"www.example.org", "example.org/evil"}) {
        SCOPED_TRACE(site);
        const bool known = std::string(site) == "www.example.org";
        SettingsWriteStringCurrentUser(kEndpointSettingsSection, kEndpointWeb, site);
        UrlOpenRecorder opened;
        // The answerer keeps the boxes of both rounds, so each round counts from here: the
        // sender's error is at seen and the hint at seen + 1.
        const std::size_t seen = answerer.boxes().size();
        responder.Then([&](LWindow& window) {
            FillAndSend(window, "Archive", "Here it is.");
            window.SendCommand(kLCommandCancel);
        });
        answerer.AnswerBox(1);  // the sender's error
        answerer.AnswerBox(1);  // "Go to page", or OK
        EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), LEmailSendOutcome::NotSent);
        ASSERT_EQ(answerer.boxes().size(), seen + 2);
        const auto& hint = answerer.boxes()[seen + 1];
        if (known) {
            EXPECT_NE(hint.text.find("please refer to this page "
                                                 "https://www.example.org/support/email-setup.html."),
                      std::string::npos);
            EXPECT_EQ(hint.buttons, (std::vector<std::string>{"Go to page", "No"}));
            // The page is opened exactly once and has the same address that the hint's text shows.
            EXPECT_EQ(opened.opened(), std::vector<std::string>{"https://www.example.org/support/email-setup.html"});
        } else {
            EXPECT_EQ(hint.text, "Sending email failed");
            EXPECT_TRUE(opened.opened().empty());
        }
    }
    // SetUp does not write this value, so it is removed here and not left for whatever runs next.
    SettingsDeleteValue(kSettingsCurrentUser, kEndpointSettingsSection, kEndpointWeb);
}

// What the dialog starts with under the stored defaults, and what a send
// stores, the default body's file written whole and read back whole.
TEST_F(SendArchive, DefaultsShownAndStored) {
    LShortString shared;
    ASSERT_TRUE(GetSharedFolder(shared));
    const std::string bodyFile = std::string(shared.c_str()) + "/EmailDefBody.txt";
    std::string longBody;
    // The 400 lines come to 11890 bytes: 27 fixed characters a line plus 1090 digits. A body cut
    // off at a smaller fixed buffer, on reading or on writing, would fail the comparison.
    for (int line = 0; line < 400; ++line) longBody += "Line " + std::to_string(line) + " of the default body.\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;  // "Settings" before
        const char* bodyFileContent;                  // null: no file
        std::string recipient, subject, body;         // shown at opening
        bool keepChecked;
        // Stored after Send (the recipient typed is "new@example.org", the
        // subject "Typed subject" where none was shown).
        std::map<std::string, std::string> stored;
        const char* storedBody;  // the body file after Send (null: none)
    };
    // The rows fix which recipient is shown: the last address if "EmailUseLastAddress" is 1,
    // otherwise the default if "EmailDefSend" is 1, otherwise the last address again. Each send
    // puts "EmailUseLastAddress" back to 0, so asking for the last address holds for one opening.
    // Only with "KeepTheseSettingsSet" do the typed recipient, subject and body become the new
    // defaults; the other rows leave the stored defaults as they were.
    const std::vector<Case> cases = {
        {"nothing stored", {{"EmailLastAddress", "last@example.org"}}, nullptr, "last@example.org", "", "", false,
         {{"EmailLastAddress", "new@example.org"}, {"KeepTheseSettingsSet", "0"}, {"EmailUseLastAddress", "0"}},
         nullptr},
        {"a default recipient",
         {{"EmailDefSend", "1"}, {"EmailDefSendAdr", "def@example.org"}, {"EmailLastAddress", "last@example.org"}},
         nullptr, "def@example.org", "", "", false,
         {{"EmailDefSend", "1"}, {"EmailDefSendAdr", "def@example.org"}, {"EmailLastAddress", "new@example.org"},
          {"KeepTheseSettingsSet", "0"}, {"EmailUseLastAddress", "0"}},
         nullptr},
        {"the last recipient asked for",
         {{"EmailDefSend", "1"}, {"EmailDefSendAdr", "def@example.org"}, {"EmailLastAddress", "last@example.org"},
          {"EmailUseLastAddress", "1"}},
         nullptr, "last@example.org", "", "", false,
         {{"EmailDefSend", "1"}, {"EmailDefSendAdr", "def@example.org"}, {"EmailLastAddress", "new@example.org"},
          {"KeepTheseSettingsSet", "0"}, {"EmailUseLastAddress", "0"}},
         nullptr},
        {"the default message", {{"EmailDefMsg", "1"}, {"EmailDefSubject", "Weekly backup"}}, longBody.c_str(), "",
         "Weekly backup", longBody, false,
         {{"EmailDefMsg", "1"}, {"EmailDefSubject", "Weekly backup"}, {"EmailLastAddress", "new@example.org"},
          {"KeepTheseSettingsSet", "0"}, {"EmailUseLastAddress", "0"}},
         longBody.c_str()},
        {"the default message without its file", {{"EmailDefMsg", "1"}, {"EmailDefSubject", "Weekly backup"}}, nullptr,
         "", "Weekly backup", "", false,
         {{"EmailDefMsg", "1"}, {"EmailDefSubject", "Weekly backup"}, {"EmailLastAddress", "new@example.org"},
          {"KeepTheseSettingsSet", "0"}, {"EmailUseLastAddress", "0"}},
         nullptr},
        {"keep these settings", {{"KeepTheseSettingsSet", "1"}}, nullptr, "", "", "", true,
         {{"KeepTheseSettingsSet", "1"}, {"EmailDefSend", "1"}, {"EmailDefMsg", "1"},
          {"EmailDefSendAdr", "new@example.org"}, {"EmailDefSubject", "Typed subject"},
          {"EmailLastAddress", "new@example.org"}, {"EmailUseLastAddress", "0"}},
         "Typed body\nsecond line\n"},
    };
    LSetSmtpMailSender(&NoteLinesAndAnswer);
    gSenderAnswer = LTaskResult::Done;
    const LEmailArchive archive = OneArchive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole section is compared after the send, so anything left from the row before would
        // show up as an extra value. The body file is removed for the same reason, since the row
        // with the default message leaves one.
        SettingsDeleteKey(kSettingsCurrentUser, "Settings");
        SettingsDeleteKey(kSettingsCurrentUser, "Contacts");
        unlink(bodyFile.c_str());
        for (const auto& [name, value] : c.settings) SettingsWriteStringCurrentUser("Settings", name.c_str(), value.c_str());
        if (c.bodyFileContent) {
            ASSERT_TRUE(WriteFile(bodyFile, c.bodyFileContent));
        }
        std::string recipient, subject, body;
        bool keep = false;
        responder.Then([&](LWindow& window) {
            char text[kLShortStringSize] = {};
            window.GetComboBoxText(kEmailArchiveRecipient, text);
            recipient = text;
            window.GetControlText(kEmailArchiveSubject, text);
            subject = text;
            LString long_;
            LControlGetTextLong(&window, kEmailArchiveBody, &long_);
            // Built with the stated length, so the comparison covers the whole text and not just
            // the part up to a first null character.
            body = std::string(long_.c_str(), long_.length);
            keep = LButtonIsChecked(&window, kEmailArchiveKeepDefaults);
            window.SetComboBoxText(kEmailArchiveRecipient, "new@example.org");
            // A subject is typed only where none was shown, so a default subject goes out
            // unchanged. An empty one would bring up a question that this test has no answer
            // queued for.
            if (subject.empty()) window.SetControlText(kEmailArchiveSubject, "Typed subject");
            // The line break at the end is deliberate input: the body file has to hold the text
            // exactly as typed.
            if (c.keepChecked) LEditViewSetText(&window, kEmailArchiveBody, "Typed body\nsecond line\n");
            window.SendCommand(kLCommandOK);
            // If the send was refused, the open dialog would keep SendArchiveByEmail from
            // returning. Cancelling turns that into a reported failure and lets the remaining rows
            // run.
            if (window.IsAlive()) {
                ADD_FAILURE() << "the dialog stayed open";
                window.SendCommand(kLCommandCancel);
            }
        });
        EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), LEmailSendOutcome::Sent);
        EXPECT_EQ(recipient, c.recipient);
        EXPECT_EQ(subject, c.subject);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(keep, c.keepChecked);
        // Compares the complete section, so a value that was written without being expected fails
        // as well as a missing one.
        EXPECT_EQ(SectionValues("Settings"), c.stored);
        // A null pointer means the file must not exist: a send without kept settings does not
        // create one, even when a default message is switched on.
        if (c.storedBody) {
            EXPECT_EQ(ReadFile(bodyFile), c.storedBody);
        } else {
            EXPECT_FALSE(PathExists(bodyFile));
        }
    }
    // The file lies in the shared folder, not in the test's temporary one, and the last row has
    // just written it.
    unlink(bodyFile.c_str());
}

TEST_F(SendArchive, RefusalsKeepTheDialogOpen) {
    const LEmailArchive archive = OneArchive();
    // An empty recipient, an invalid one, a subject with a line break, then
    // a server that refuses: each keeps the dialog open with its message.
    std::vector<bool> open;
    responder.Then([&](LWindow& window) {
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
        // Two addresses separated only by a space do not count as a valid recipient.
        window.SetComboBoxText(kEmailArchiveRecipient, "you@example.org other@example.org");
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
        window.SetComboBoxText(kEmailArchiveRecipient, "you@example.org");
        // Passed on as typed, the second line would become a header of its own and add a
        // recipient.
        window.SetControlText(kEmailArchiveSubject, "Hi\nBcc: all@example.org");
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
        // The refusal is set up only now, because the earlier attempts are to be stopped by the
        // dialog itself before they reach the server.
        server.SetReply("MAIL FROM", "550 Not you");
        window.SetControlText(kEmailArchiveSubject, "Hi");
        window.SendCommand(kLCommandOK);
        open.push_back(window.IsAlive());
        // None of the attempts closed the dialog, so it has to be cancelled for the call to
        // return, and the outcome is NotSent.
        window.SendCommand(kLCommandCancel);
    });
    answerer.AnswerBox(1);  // the line break
    answerer.AnswerBox(1);  // the server's refusal, from the progress dialog
    answerer.AnswerBox(1);  // "Sending email failed"
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), LEmailSendOutcome::NotSent);
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, true}));
    // The two recipient errors appear as bubbles and need no answer. The line break and the
    // server's refusal use boxes: one for the first, and two for the second, the server's own text
    // followed by the general failure.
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
    const LEmailArchive archive = OneArchive();
    answerer.AnswerBox(2);  // "Cancel"
    EXPECT_EQ(SendArchiveByEmail(nullptr, archive, false), LEmailSendOutcome::NotSent);
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].headline, "Email Configuration");
    EXPECT_EQ(answerer.boxes()[0].buttons, (std::vector<std::string>{"Open Email Settings", "Cancel"}));
    // No window was opened at all: the question comes before the dialog, and "Cancel" ends the
    // call there.
    EXPECT_TRUE(responder.titles().empty());
}

TEST_F(SendArchive, DefaultsAndScreenshot) {
    // Both a default recipient and a last address are stored, with the last one asked for, so the
    // two openings can show different recipients.
    SettingsWriteStringCurrentUser("Settings", "EmailDefSend", "1");
    SettingsWriteStringCurrentUser("Settings", "EmailDefSendAdr", "default@example.org");
    SettingsWriteStringCurrentUser("Settings", "EmailUseLastAddress", "1");
    SettingsWriteStringCurrentUser("Settings", "EmailLastAddress", "last@example.org");
    const LEmailArchive archive = OneArchive();
    std::vector<std::string> recipients;
    QImage image;
    // Shared by both openings, so the list holds the recipients in the order the dialogs showed
    // them.
    auto read = [&](LWindow& window) {
        char text[kLShortStringSize] = {};
        window.GetComboBoxText(kEmailArchiveRecipient, text);
        recipients.push_back(text);
    };
    responder.Then([&](LWindow& window) {
        read(window);
        window.SetControlText(kEmailArchiveSubject, "Archive");
        LEditViewSetText(&window, kEmailArchiveBody, "Hello,\nthe archive is attached.");
        // The new texts are drawn only when the event loop runs, so pending events are handled
        // before the picture is taken.
        RunPendingEvents();
        image = Screenshot(window, "send-archive.png");
        window.SendCommand(kLCommandCancel);
    });
    // Opened again: the first opening wrote "EmailUseLastAddress" = "0".
    responder.Then([&](LWindow& window) {
        read(window);
        window.SendCommand(kLCommandCancel);
    });
    // Each call opens one dialog and uses one of the two handlers. Both are cancelled, so the
    // change of recipient between them comes from opening the dialog and not from a send.
    SendArchiveByEmail(nullptr, archive, false);
    SendArchiveByEmail(nullptr, archive, false);
    EXPECT_EQ(recipients, (std::vector<std::string>{"last@example.org", "default@example.org"}));
    // The size and colour checks below mean nothing on a null image, so the test stops here if the
    // picture was not taken.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 325);
    // Lightness runs from 0 to 255. A point near the corner lies on the dialog's background, which
    // has to be light, though its exact shade is left open.
    EXPECT_GT(image.pixelColor(5, 5).lightness(), 200);
    // The subject field's white base.
    EXPECT_EQ(image.pixelColor(128 + 400, 88 + 12).lightness(), 255);
}

}  // namespace
