/*
 * Runs email messages through the desktop mail program path and checks the exact arguments handed
 * to xdg-email. The fixture supplies a message with two recipients, a two-line body and one real
 * attachment, and each test sends it as it is or changes it first. A fake xdg-email records its
 * arguments, while a headless progress object collects the status lines and errors that a user
 * would see. Settings and mail senders are shared by the whole process, so the fixture clears them
 * around each test.
 */
#include <gtest/gtest.h>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "net/LNetServices.h"
#include "net/mail/LMailApplication.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/FakeXdgEmail.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

// The email settings are deleted on both sides of a test, so the dispatcher's default choice can't
// be changed by settings left from elsewhere.
class MailProgram : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsDeleteKey(kSettingsCurrentUser, kEmailSettingsSection);
        LInstallNetServices();
        ASSERT_TRUE(WriteFile(folder / "Backup 1.zip", "PK"));
        message.to = "you@example.org, them@example.org";
        // A shell would expand this subject and create a file named pwned. The first test looks
        // for that file, so it fails if the command is ever built as one shell string instead of
        // separate arguments.
        message.subject = "Archive: $(touch pwned)";
        message.body = "Line 1\r\nLine 2";
        message.attachments = {folder / "Backup 1.zip"};
    }
    void TearDown() override {
        SettingsDeleteKey(kSettingsCurrentUser, kEmailSettingsSection);
        // Both senders are unregistered again, so a later test in the same process doesn't inherit
        // them.
        LSetSmtpMailSender(nullptr);
        LSetMailApplicationSender(nullptr);
    }
    ScopedTempDir folder;
    LEmailMessage message;
};

// With no settings at all the dispatcher picks the mail program, which now
// composes the message through xdg-email instead of failing.
TEST_F(MailProgram, DefaultSettingsComposeThroughXdgEmail) {
    FakeXdgEmail tool;
    EXPECT_TRUE(LEmailComposesInMailProgram());
    LHeadlessProgress progress;
    ASSERT_EQ(SendEmail(progress, message), LTaskResult::Done);
    EXPECT_TRUE(progress.Errors().empty());
    // The fake tool lists one argument per line. The body keeps its CR LF inside a single
    // argument, and the "To" text is split at the comma and trimmed into two recipients at the
    // end.
    EXPECT_EQ(tool.Arguments(), "--subject\nArchive: $(touch pwned)\n--body\nLine 1\r\nLine 2\n--attach\n" +
                                    (folder / "Backup 1.zip") + "\nyou@example.org\nthem@example.org\n");
    EXPECT_EQ(progress.StatusText(1), "Email opened in your mail program");
    EXPECT_FALSE(PathExists("pwned"));
}

// A subject the user chose to leave empty: composed without one.
TEST_F(MailProgram, AnEmptySubjectIsLeftOut) {
    message.subject.clear();
    EXPECT_EQ(LMailProgramCommand(message),
              (std::vector<std::string>{"xdg-email", "--body", "Line 1\r\nLine 2", "--attach", folder / "Backup 1.zip",
                                        "you@example.org", "them@example.org"}));
    FakeXdgEmail tool;
    LHeadlessProgress progress;
    ASSERT_EQ(SendEmail(progress, message), LTaskResult::Done);
    EXPECT_TRUE(progress.Errors().empty());
    // rfind with position 0 is a prefix test: the first argument must be --body, with no --subject
    // before it.
    EXPECT_EQ(tool.Arguments().rfind("--body\n", 0), 0u) << tool.Arguments();
}

TEST_F(MailProgram, RefusalsAndToolFailures) {
    {
        // Without xdg-email the message names the package that brings it.
        ScopedEnv path("PATH", "/nonexistent");
        LHeadlessProgress progress;
        EXPECT_EQ(SendEmail(progress, message), LTaskResult::Failed);
        ASSERT_EQ(progress.Errors().size(), 1u);
        EXPECT_NE(progress.Errors()[0].find("Install the \"xdg-utils\" package"), std::string::npos);
    }
    {
        // The fake tool ends with status 3, and that number has to show up in the reported error.
        FakeXdgEmail tool(3);
        LHeadlessProgress progress;
        EXPECT_EQ(SendEmail(progress, message), LTaskResult::Failed);
        ASSERT_EQ(progress.Errors().size(), 1u);
        EXPECT_NE(progress.Errors()[0].find("(\"xdg-email\" ended with status 3)."), std::string::npos);
    }
    struct Case {
        const char* name;
        // Lambdas that capture nothing convert to this plain function pointer.
        void (*change)(LEmailMessage&);
        const char* error;
    };
    const Case cases[] = {
        {"missing attachment", [](LEmailMessage& m) { m.attachments = {"/nonexistent/a.zip"}; },
         "The attachment \"/nonexistent/a.zip\" does not exist"},
        {"no recipient for an attachment", [](LEmailMessage& m) { m.to.clear(); }, "Email address must not be empty"},
        {"a line break in the subject", [](LEmailMessage& m) { m.subject = "Hi\nBcc: x@example.org"; },
         "The email field \"Subject\" contains a line break"},
    };
    for (const Case& c : cases) {
        FakeXdgEmail tool;
        // Each case changes a fresh copy, so one case's bad field doesn't carry over into the
        // next.
        LEmailMessage changed = message;
        c.change(changed);
        LHeadlessProgress progress;
        EXPECT_EQ(SendEmailViaAppleScript(progress, changed, true), LTaskResult::Failed) << c.name;
        ASSERT_EQ(progress.Errors().size(), 1u) << c.name;
        EXPECT_NE(progress.Errors()[0].find(c.error), std::string::npos) << c.name << ": " << progress.Errors()[0];
        // An empty argument record shows the message was refused before the tool was started.
        EXPECT_EQ(tool.Arguments(), "") << c.name;
    }
}

}  // namespace
