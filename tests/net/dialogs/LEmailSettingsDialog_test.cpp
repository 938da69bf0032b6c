/*
 * Works the e-mail settings dialog as a user would and checks the bubbles it shows, the settings
 * it writes and how it looks. Each test queues a step on the responder and then calls
 * OpenEmailSettingsDialog, which returns once the step has closed the dialog with OK or Cancel.
 * What a step reads from the controls is copied into locals, since the controls are there only
 * while the dialog is open. The fixture clears the e-mail section before each test, so the values
 * found afterwards come from that test.
 */
#include "net/dialogs/LEmailSettingsDialog.h"

#include <QColor>
#include <functional>

#include "foundation/settings/SettingsEncrypted.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCommands.h"
#include "net/endpoints/LEndpointTable.h"
#include "tests/net/dialogs/EmailDialogTestKit.h"
#include "tests/support/UrlOpenRecorder.h"

namespace {

using namespace tessary::test;

// Chooses a send method as a click would: its radio on, the group's others off
// (setting a button's state touches that button only).
void Check(LWindow& window, std::int32_t id) {
    // All four radios are set, so exactly one ends up on when the id is one of them. Any other id
    // would turn the whole group off.
    for (std::int32_t method : {kEmailUseMailProgram, kEmailSendDirect, kEmailUseSmtp, kEmailUseSendmail})
        LButtonSetCheck(&window, method, method == id);
}

// A complete set of SMTP values that passes validation; the cases below spoil one field of it at a
// time. The blanks around the server and the user name are deliberate: the saving test expects
// them trimmed, and the blank inside the password kept.
void FillSmtp(LWindow& window) {
    Check(window, kEmailUseSmtp);
    window.SetComboBoxText(kEmailServerCombo, "  mail.example.net:2525 ");
    window.SetControlText(kEmailUserNameField, " me ");
    window.SetControlText(kEmailPasswordField, "s3cret pass");
    window.SetControlText(kEmailReplyField, "me@example.net");
}

class EmailSettings : public EmailDialogTest {};

TEST_F(EmailSettings, ValidationKeepsTheDialogOpenAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(LWindow&)> fill;
        std::int32_t control;  // 0: the dialog closes
        const char* message;
    };
    const Case cases[] = {
        {"the mail program needs nothing", [](LWindow& w) { Check(w, kEmailUseMailProgram); }, 0, ""},
        {"direct sending needs a reply address", [](LWindow& w) { Check(w, kEmailSendDirect); }, kEmailReplyField,
         "If you choose SMTP you must enter a valid reply-to address. Enter your email address."},
        {"a reply address list must be valid",
         [](LWindow& w) {
             // Two addresses with just a blank between them are no valid list, although each would
             // pass alone.
             FillSmtp(w);
             w.SetControlText(kEmailReplyField, "me@example.net you@example.net");
         },
         kEmailReplyField, "Please enter a valid reply-to email address."},
        {"SMTP needs a server",
         [](LWindow& w) {
             // A server of blanks counts as none, so the trimming has to come before the check for
             // empty text.
             FillSmtp(w);
             w.SetComboBoxText(kEmailServerCombo, "   ");
         },
         kEmailServerCombo,
         "If you choose SMTP you must enter an SMTP mail host. Call your ISP if you don't know what your SMTP mail "
         "host is."},
        {"the heading row is no server",
         [](LWindow& w) {
             // Row 0 is a heading in the list. Choosing it puts text in the box, yet it must be
             // refused like an empty server.
             FillSmtp(w);
             w.SelectComboBoxItem(kEmailServerCombo, 0);
         },
         kEmailServerCombo,
         "If you choose SMTP you must enter an SMTP mail host. Call your ISP if you don't know what your SMTP mail "
         "host is."},
        {"SMTP needs a user name",
         [](LWindow& w) {
             FillSmtp(w);
             w.SetControlText(kEmailUserNameField, "");
         },
         kEmailUserNameField,
         "If your SMTP server requires authentication, you must enter a SMTP username to connect to your server."},
        {"SMTP needs a password",
         [](LWindow& w) {
             // A password of two blanks is refused like an empty one.
             FillSmtp(w);
             w.SetControlText(kEmailPasswordField, "  ");
         },
         kEmailPasswordField,
         "If your SMTP server requires authentication, you must enter a valid SMTP password to connect to your "
         "server."},
    };
    for (const Case& c : cases) {
        // The first case saves its values, and the check at the end compares the whole section, so
        // each pass starts without it. The recorded bubbles are cleared for the same reason.
        SettingsDeleteKey(kSettingsCurrentUser, kEmailSettingsSection);
        bubbles.shown.clear();
        bool stayedOpen = false;
        // An accepted OK closes the dialog, and then no further command may be sent. A refused OK
        // leaves it open, and the step has to cancel it so that the call below returns.
        responder.Then([&](LWindow& window) {
            c.fill(window);
            window.SendCommand(kLCommandOK);
            stayedOpen = window.IsAlive();
            if (stayedOpen) window.SendCommand(kLCommandCancel);
        });
        const bool saved = OpenEmailSettingsDialog(nullptr);
        EXPECT_EQ(saved, c.control == 0) << c.name;
        EXPECT_EQ(stayedOpen, c.control != 0) << c.name;
        if (c.control == 0) {
            EXPECT_TRUE(bubbles.shown.empty()) << c.name;
            // The accepted case has written its settings, so the check for an untouched section
            // does not apply to it.
            continue;
        }
        // Exactly one bubble: validation stops at the first field it refuses. The check also
        // guards the indexing below.
        ASSERT_EQ(bubbles.shown.size(), 1u) << c.name;
        EXPECT_EQ(bubbles.shown[0].id, c.control) << c.name;
        EXPECT_EQ(bubbles.shown[0].text, c.message) << c.name;
        // Only the once-per-user mark was written.
        EXPECT_EQ(SectionValues(kEmailSettingsSection), (std::map<std::string, std::string>{{"DefaultsSet", "1"}}))
            << c.name;
    }
}

TEST_F(EmailSettings, SavedKeysAndTheEncipheredPassword) {
    responder.Then([&](LWindow& window) {
        FillSmtp(window);
        // Both boxes are set by hand, so UseSSL "0" and SMTPDownSend "1" below follow from the
        // boxes whatever they showed on opening.
        LButtonSetCheck(&window, kEmailUseTlsCheck, false);
        LButtonSetCheck(&window, kEmailDownSendCheck, true);
        window.SendCommand(kLCommandOK);
    });
    ASSERT_TRUE(OpenEmailSettingsDialog(nullptr));
    std::map<std::string, std::string> values = SectionValues(kEmailSettingsSection);
    // The enciphered password is taken out of the map and checked by itself, which lets the
    // remaining keys be compared with fixed text.
    const std::string stored = values["__SMTPPassword"];
    EXPECT_FALSE(stored.empty());
    values.erase("__SMTPPassword");
    const std::map<std::string, std::string> expected = {
        {"DefaultsSet", "1"},  {"SMTPDownSend", "1"},     {"UseAppleMail", "0"},
        {"UseSendMail", "0"},  {"SendDirect", "0"},       {"UseSMTPHost", "1"},
        {"MailSMTPHost", "mail.example.net:2525"},        {"SMTPUserName", "me"},
        {"ReplyToEmail", "me@example.net"},               {"UseSSL", "0"},
        {"SetViewed", "1"},
    };
    // Comparing the whole map also catches a key that is written but not expected.
    EXPECT_EQ(values, expected);
    // Never in clear: not as a value, not in the file.
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    char password[kLShortStringSize] = {};
    // The password is asked for as "SMTPPassword" though it is stored as "__SMTPPassword": the
    // encrypted settings add the two underscores themselves.
    ASSERT_TRUE(ReadEncryptedSetting(kEmailSettingsSection, "SMTPPassword", nullptr, password));
    EXPECT_STREQ(password, "s3cret pass");
    const std::string file = ReadFile(TestHome() + "/config/tessary/com.orvelsoftware.tessary.conf");
    // Finding the key proves that the right file was read and already holds the password. Without
    // it the next check would pass on an empty file.
    EXPECT_NE(file.find("__SMTPPassword"), std::string::npos);
    EXPECT_EQ(file.find("s3cret"), std::string::npos);

    // Opened again, the dialog shows what was saved, the password deciphered.
    std::string server, user, secret;
    // Both start as the opposite of what is expected, so the test fails if the step does not run.
    bool smtp = false, tls = true;
    responder.Then([&](LWindow& window) {
        char text[kLShortStringSize] = {};
        window.GetComboBoxText(kEmailServerCombo, text);
        server = text;
        window.GetControlText(kEmailUserNameField, text);
        user = text;
        window.GetControlText(kEmailPasswordField, text);
        secret = text;
        smtp = LButtonIsChecked(&window, kEmailUseSmtp);
        tls = LButtonIsChecked(&window, kEmailUseTlsCheck);
        window.SendCommand(kLCommandCancel);
    });
    // Cancel makes the call return false, where OK above made it return true.
    EXPECT_FALSE(OpenEmailSettingsDialog(nullptr));
    EXPECT_EQ(server, "mail.example.net:2525");
    EXPECT_EQ(user, "me");
    EXPECT_EQ(secret, "s3cret pass");
    EXPECT_TRUE(smtp);
    EXPECT_FALSE(tls);
}

TEST_F(EmailSettings, ProviderRowsPickTheServerAndTheTlsBox) {
    // The setting holds the bare host. The dialog has to find the provider row that has it in
    // brackets and show that row's full text.
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", "smtp.fastmail.com");
    std::string shown, afterPort25;
    // Again the opposites of the expected values, so a step that did not run cannot pass.
    bool tlsAfterPort25 = true, tlsAfterOther = false;
    bool disabledWithoutSmtp = false;
    responder.Then([&](LWindow& window) {
        char text[kLShortStringSize] = {};
        window.GetComboBoxText(kEmailServerCombo, text);
        shown = text;
        // Read before FillSmtp chooses SMTP, because the box is meant to be disabled while another
        // method is chosen.
        disabledWithoutSmtp = !LQtWidget(LFindControlView(window.view, kEmailServerCombo))->isEnabled();
        FillSmtp(window);
        window.UpdateControls();
        // "Cox [smtp.cox.net:25]" is a port-25 row: TLS goes off.
        for (std::int32_t i = 0; i < window.GetComboBoxItemCount(kEmailServerCombo); ++i) {
            window.GetComboBoxItemText(kEmailServerCombo, i, text);
            // The closing bracket belongs to the search: ":25]" matches port 25 but not a row
            // ending in ":2525]".
            if (std::string(text).find(":25]") != std::string::npos) {
                window.SelectComboBoxItem(kEmailServerCombo, i);
                break;
            }
        }
        // The row was selected by code, so the command for a changed selection is sent by hand;
        // the TLS box is read after it.
        window.SendCommand(kEmailServerSelectionCommand);
        tlsAfterPort25 = LButtonIsChecked(&window, kEmailUseTlsCheck);
        window.GetComboBoxText(kEmailServerCombo, text);
        afterPort25 = text;
        // Row 1 is the first provider, just below the heading. It is no port-25 row, so the TLS
        // box must come back on.
        window.SelectComboBoxItem(kEmailServerCombo, 1);
        window.SendCommand(kEmailServerSelectionCommand);
        tlsAfterOther = LButtonIsChecked(&window, kEmailUseTlsCheck);
        window.SendCommand(kLCommandOK);
    });
    ASSERT_TRUE(OpenEmailSettingsDialog(nullptr));
    EXPECT_EQ(shown, "Fastmail [smtp.fastmail.com]");
    EXPECT_TRUE(disabledWithoutSmtp);
    EXPECT_FALSE(tlsAfterPort25) << afterPort25;
    EXPECT_TRUE(tlsAfterOther);
    // The first provider row's bracketed server is what is saved.
    char host[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", "", host);
    // An empty host would pass the search for a bracket below, so it is ruled out first.
    EXPECT_NE(std::string(host), "");
    EXPECT_EQ(std::string(host).find('['), std::string::npos);
}

TEST_F(EmailSettings, Screenshot) {
    QImage image;
    responder.Then([&](LWindow& window) {
        FillSmtp(window);
        window.UpdateControls();
        // The changed controls have to be laid out and painted before the window is grabbed.
        RunPendingEvents();
        image = Screenshot(window, "email-settings.png");
        window.SendCommand(kLCommandCancel);
    });
    OpenEmailSettingsDialog(nullptr);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 425);
    // The window background at the top left and inside the reply group.
    const QColor background = image.pixelColor(5, 5);
    EXPECT_GT(background.lightness(), 200);
    // The text field of the server draws its own (white) base.
    EXPECT_EQ(image.pixelColor(208 + 200, 154 + 12).lightness(), 255);
}

// Help opens the article on the maker's site, and nothing when the site's
// address is not a plain host.
TEST_F(EmailSettings, HelpOpensTheArticleOnlyWithTheSiteKnown) {
    // The second value has a path after the host, so no address may be built from it.
    for (const char* site : {"www.example.org", "example.org/evil"}) {
        SCOPED_TRACE(site);
        SettingsWriteStringCurrentUser(kEndpointSettingsSection, kEndpointWeb, site);
        UrlOpenRecorder opened;
        responder.Then([](LWindow& window) {
            // Help leaves the dialog open, so Cancel has to follow for the call to return.
            window.SendCommand(kLCommandHelp);
            window.SendCommand(kLCommandCancel);
        });
        EXPECT_FALSE(OpenEmailSettingsDialog(nullptr));
        EXPECT_EQ(opened.opened(), std::string(site) == "www.example.org"
                                       ? std::vector<std::string>{"https://www.example.org/kb/10018.html"}
                                       : std::vector<std::string>{});
    }
    // The endpoint section is not among those the fixture clears, so the value is removed here and
    // does not reach later tests.
    SettingsDeleteValue(kSettingsCurrentUser, kEndpointSettingsSection, kEndpointWeb);
}

}  // namespace
