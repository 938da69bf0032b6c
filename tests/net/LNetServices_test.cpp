/*
 * Sends one message through the installed network services to a fake SMTP server, to show that the
 * stored email settings decide where it goes.
 */
#include <gtest/gtest.h>

#include "foundation/components/LComponentInstall.h"
#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"
#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "net/LNetServices.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/net/FakeSmtpServer.h"

namespace {

using namespace tessary::test;

TEST(NetServices, TheEmailSettingsReachTheSmtpServer) {
    LInstallNetServices();
    FakeSmtpServer server;
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseAppleMail", "0");
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", server.HostPort().c_str());
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "SendDirect", "0");
    LEmailMessage message;
    message.to = "you@example.org";
    message.from = "me@example.org";
    message.subject = "Archive";
    message.body = "Attached.";
    LHeadlessProgress progress;
    // EXPECT checks let the test run on after a failure, so the cleanup below still happens.
    EXPECT_EQ(SendEmail(progress, message), LTaskResult::Done);
    EXPECT_EQ(server.Messages().size(), 1u);
    EXPECT_NE(LGetComponentSource(), nullptr);
    // The settings, the mail sender and the component source outlive this test's locals, so they
    // are cleared for the tests that follow.
    SettingsDeleteKey(kSettingsCurrentUser, kEmailSettingsSection);
    LSetSmtpMailSender(nullptr);
    LSetComponentSource(nullptr);
}

}  // namespace
