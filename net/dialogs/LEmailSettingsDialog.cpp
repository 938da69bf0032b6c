/*
 * Shows the stored e-mail settings, checks what the user entered and writes it back. Build makes
 * the controls, OnInitDialog fills them from the settings, and UpdateControls enables the fields
 * that fit the chosen send method. Picking a server row also sets the TLS box through OnCommand.
 * OnOK validates first, then signs in to hosts that use OAuth, and writes to the settings only
 * after both have succeeded, so a refused OK leaves the stored values as they were. ChosenServer
 * turns the server list's text into a bare host.
 */
#include "net/dialogs/LEmailSettingsDialog.h"

#include <cstring>
#include <optional>
#include <string>

#include "foundation/files/LOpenURL.h"
#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/text/LTrimSpaces.h"
#include "net/dialogs/LEmailProviders.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/mail/LEmailAddress.h"
#include "net/mail/LEmailDefaults.h"
#include "net/dialogs/LMailSignIn.h"
#include "net/mail/LMailOAuth.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"

namespace {

constexpr const char* kEmailSettingsTitle = "Email Settings";
constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 425;

// A missing setting reads as an empty text, which callers treat as not set.
std::string ReadEmailText(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kEmailSettingsSection, name, "", value);
    return value;
}

void WriteEmail(const char* name, const char* value) {
    SettingsWriteStringCurrentUser(kEmailSettingsSection, name, value);
}

void WriteEmailFlag(const char* name, bool on) { WriteEmail(name, on ? "1" : "0"); }

// Surrounding spaces are dropped, so a field holding only spaces counts as empty in the checks of
// OnOK.
std::string FieldText(LWindow* window, std::int32_t id) {
    char text[kLShortStringSize] = {};
    window->GetControlText(id, text);
    return LTrimSpaces(text);
}

}  // namespace

// All positions are offsets from x and y. The groups are 604 wide from x + 18 and end at 622,
// which leaves 18 free in the 640-wide window; the input fields share the column at x + 208.
void LEmailSettingsDialog::Build(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons) {
    const LTextStaticFormat label{};
    LGroupCreateInRect(window, kEmailSendMethodGroup, "Send Method", x + 18, y + 14, 604, 292);
    LButtonCreateRadio(window, kEmailUseMailProgram, "Use your mail application to send email", x + 30, y + 40, 578,
                       21);
    LButtonCreateRadio(window, kEmailUseSendmail, "Use sendmail unix default script", x + 30, y + 66, 578, 21);
    LButtonCreateRadio(window, kEmailSendDirect, "Send directly to other side (work as own SMTP server)", x + 30,
                       y + 92, 578, 21);
    LButtonCreateRadio(window, kEmailUseSmtp, "Use SMTP to send email directly to the mail server", x + 30, y + 118,
                       578, 21);
    LTextStaticCreate(window, kEmailServerLabel, "SMTP Mail Host:", label, x + 54, y + 156, 154, 21);
    LComboBoxCreate(window, kEmailServerCombo, x + 208, y + 154, 400);
    LTextStaticCreate(window, kEmailUserNameLabel, "User Name:", label, x + 54, y + 188, 146, 21);
    LTextInputCreate(window, kEmailUserNameField, LTextInputFormat{}, x + 208, y + 186, 240);
    LTextStaticCreate(window, kEmailPasswordLabel, "Password:", label, x + 54, y + 220, 146, 21);
    LTextInputFormat secret{};
    secret.password = 1;
    LTextInputCreate(window, kEmailPasswordField, secret, x + 208, y + 218, 240);
    LButtonCreateCheckBox(window, kEmailUseTlsCheck, "Use secure connection (SSL/TLS) if available", x + 54, y + 250,
                          554, 21);
    LButtonCreateCheckBox(window, kEmailDownSendCheck, "If server is down, attempt to send directly", x + 54, y + 276,
                          554, 21);
    LGroupCreateInRect(window, kEmailReplyGroup, "Default Reply Email", x + 18, y + 316, 604, 62);
    LTextStaticCreate(window, kEmailReplyLabel, "Default reply email:", label, x + 30, y + 344, 170, 21);
    LTextInputCreate(window, kEmailReplyField, LTextInputFormat{}, x + 208, y + 342, 400);
    if (!withButtons) return;
    LButtonCreateHelp(window, x + 18, y + 388);
    LButtonCreateCancel(window, x + 408, y + 388, 100);
    LButtonCreateOK(window, x + 522, y + 388, 100, "OK");
}

void LEmailSettingsDialog::OnInitDialog() {
    // This runs before any setting is read, so the reads below can see the defaults.
    EnsureEmailDefaults();
    // The first flag that is set wins, in the order SendDirect, UseSMTPHost, UseSendMail. The mail
    // program is what remains when none of them is set; its own flag, UseAppleMail, is not
    // consulted here.
    std::int32_t method = kEmailUseMailProgram;
    if (LEmailSettingIsSet("SendDirect")) {
        method = kEmailSendDirect;
    } else if (LEmailSettingIsSet("UseSMTPHost")) {
        method = kEmailUseSmtp;
    } else if (LEmailSettingIsSet("UseSendMail")) {
        method = kEmailUseSendmail;
    }
    LButtonSetCheck(this, method, true);
    LButtonSetCheck(this, kEmailDownSendCheck, LEmailSettingIsSet("SMTPDownSend"));

    SetComboBoxPrompt(kEmailServerCombo, "smtp.example.com");
    SetControlPrompt(kEmailReplyField, "you@example.com");
    for (const std::string& row : LEmailProviderRows()) {
        if (row == kLEmailProviderSeparator) {
            AddComboBoxSeparator(kEmailServerCombo);
        } else {
            AddComboBoxItem(kEmailServerCombo, row.c_str());
        }
    }
    SetControlText(kEmailReplyField, ReadEmailText("ReplyToEmail").c_str());
    const std::string host = ReadEmailText("MailSMTPHost");
    // The brackets make the search compare the whole host: "[smtp.cox.net]" is not found in "Cox
    // [smtp.cox.net:25]". It starts at 1 to skip the heading and stops at the first match, so a
    // provider listed twice is selected among the popular rows. A host that no row contains is
    // shown as typed text instead.
    if (!host.empty()) {
        const std::string wanted = "[" + host + "]";
        std::int32_t match = -1;
        const std::int32_t count = GetComboBoxItemCount(kEmailServerCombo);
        for (std::int32_t index = 1; index < count && match < 0; ++index) {
            char row[kLShortStringSize] = {};
            GetComboBoxItemText(kEmailServerCombo, index, row);
            if (std::strstr(row, wanted.c_str())) match = index;
        }
        if (match >= 0) {
            SelectComboBoxItem(kEmailServerCombo, match);
        } else {
            SetComboBoxText(kEmailServerCombo, host.c_str());
        }
    }
    // From here on a selection is reported to OnCommand, which sets the TLS box by the row. The
    // stored UseSSL value is applied further down, after the server has been filled in, so it
    // decides what the user first sees.
    SetComboBoxSelectionCommand(kEmailServerCombo, kEmailServerSelectionCommand);
    SetControlText(kEmailUserNameField, ReadEmailText("SMTPUserName").c_str());
    char password[kLShortStringSize] = {};
    ReadEncryptedSetting(kEmailSettingsSection, "SMTPPassword", nullptr, password);
    SetControlText(kEmailPasswordField, password);
    std::memset(password, 0, sizeof password);
    LButtonSetCheck(this, kEmailUseTlsCheck, LEmailSettingIsSet("UseSSL"));
    // This comes last because it reads the radio buttons set above.
    UpdateControls();
}

// SMTP enables the server fields and the reply address; sending directly enables the reply address
// alone; the mail program and sendmail need neither. Disabled fields keep their text, and OnOK
// still reads and stores it.
void LEmailSettingsDialog::UpdateControls() {
    const bool smtp = LButtonIsChecked(this, kEmailUseSmtp);
    const bool direct = LButtonIsChecked(this, kEmailSendDirect);
    EnableControl(kEmailUseMailProgram, true);
    for (std::int32_t id : {kEmailServerCombo, kEmailServerLabel, kEmailUserNameField, kEmailUserNameLabel,
                            kEmailPasswordField, kEmailPasswordLabel, kEmailUseTlsCheck, kEmailDownSendCheck}) {
        EnableControl(id, smtp);
    }
    EnableControl(kEmailReplyField, smtp || direct);
    EnableControl(kEmailReplyLabel, smtp || direct);
}

// Picking "Cox [smtp.cox.net:25]" unchecks TLS and picking "GMX [mail.gmx.com]" checks it. The
// user can change the box afterwards, as it is touched again only by the next selection. Every
// command goes on to the base class, including the two handled here.
void LEmailSettingsDialog::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id == kEmailServerSelectionCommand || id == kEmailServerSelectionCommand2) {
        const std::int32_t selected = GetComboBoxSelection(kEmailServerCombo);
        if (selected >= 0) {
            char row[kLShortStringSize] = {};
            GetComboBoxItemText(kEmailServerCombo, selected, row);
            // Providers on port 25 take no TLS there.
            LButtonSetCheck(this, kEmailUseTlsCheck, std::strstr(row, ":25") == nullptr);
        }
    }
    LDialog::OnCommand(id, detail);
}

// Returns the bare host, or an empty text when nothing is entered or the heading at index 0 is
// selected. In "Cox [smtp.cox.net:25]" the brackets are at 4 and 20, so 15 characters from
// position 5 are taken: "smtp.cox.net:25". Typed text without a bracket is returned whole, and
// without a closing bracket the rest of the text is taken.
std::string LEmailSettingsDialog::ChosenServer() {
    char text[kLShortStringSize] = {};
    GetComboBoxText(kEmailServerCombo, text);
    const std::string server = LTrimSpaces(text);
    if (server.empty() || GetComboBoxSelection(kEmailServerCombo) == 0) return std::string();
    const std::size_t open = server.find('[');
    if (open == std::string::npos) return server;
    const std::size_t close = server.find(']', open + 1);
    return server.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Returns false so that OnOK can show the bubble at the field and refuse in one statement.
bool LEmailSettingsDialog::Refuse(std::int32_t id, const char* text) {
    LControlShowBubble(this, id, text);
    return false;
}

bool LEmailSettingsDialog::OnOK() {
    const std::string server = ChosenServer();
    const std::string userName = FieldText(this, kEmailUserNameField);
    std::string password = FieldText(this, kEmailPasswordField);
    const std::string reply = FieldText(this, kEmailReplyField);
    const bool smtp = LButtonIsChecked(this, kEmailUseSmtp);
    const bool direct = LButtonIsChecked(this, kEmailSendDirect);

    // Both methods need a reply address, while the mail program and sendmail skip this check and
    // the ones for SMTP below. The checks stop at the first problem, so the user sees one bubble
    // at a time.
    if (smtp || direct) {
        if (reply.empty()) {
            return Refuse(kEmailReplyField,
                          "If you choose SMTP you must enter a valid reply-to address. Enter your email address.");
        }
        if (!IsValidEmailAddressList(reply.c_str())) {
            return Refuse(kEmailReplyField, "Please enter a valid reply-to email address.");
        }
    }
    if (smtp) {
        if (server.empty()) {
            return Refuse(kEmailServerCombo,
                          "If you choose SMTP you must enter an SMTP mail host. Call your ISP if you don't know what "
                          "your SMTP mail host is.");
        }
        if (server.find_first_of("\r\n") != std::string::npos) {
            return Refuse(kEmailServerCombo, "The SMTP mail host must not contain a line break.");
        }
        if (userName.empty()) {
            return Refuse(kEmailUserNameField,
                          "If your SMTP server requires authentication, you must enter a SMTP username to connect to "
                          "your server.");
        }
        if (password.empty()) {
            return Refuse(kEmailPasswordField,
                          "If your SMTP server requires authentication, you must enter a valid SMTP password to "
                          "connect to your server.");
        }
    }
    // The servers that sign in with OAuth get their sign-in now, so that
    // sending later needs no window (installed operations stand in for the
    // sign-in in tests).
    const LMailOAuthOperations* oauth = LMailOAuth();
    if (!server.empty() && IsOAuthMailHost(server.c_str())) {
        // The installed operation is used when there is one; without a table, or with that entry
        // unset, the real sign-in runs over this dialog.
        const LTaskResult signedIn = oauth && oauth->authorizeHost ? oauth->authorizeHost(view, server.c_str())
                                                                  : AuthorizeMailHost(view, server.c_str());
        // A cancelled or failed sign-in returns before the first write, so none of the settings
        // below change.
        if (signedIn != LTaskResult::Done) return false;
    }
    // With another method chosen this box is disabled, and the stored value is left alone.
    if (smtp) WriteEmailFlag("SMTPDownSend", LButtonIsChecked(this, kEmailDownSendCheck));
    // All four method flags are written each time, so the previous method is cleared. Choosing
    // SMTP gives UseSMTPHost "1" and the other three "0"; an old "1" left in SendDirect would win
    // when the dialog is next opened.
    WriteEmailFlag("UseAppleMail", LButtonIsChecked(this, kEmailUseMailProgram));
    WriteEmailFlag("UseSendMail", LButtonIsChecked(this, kEmailUseSendmail));
    WriteEmailFlag("SendDirect", direct);
    WriteEmailFlag("UseSMTPHost", smtp);
    // The host is stored without label or brackets, the form OnInitDialog wraps in brackets to
    // find its row again.
    WriteEmail("MailSMTPHost", server.c_str());
    WriteEmail("SMTPUserName", userName.c_str());
    // Only the enciphered form is kept; a clear value from elsewhere goes.
    SettingsDeleteValue(kSettingsCurrentUser, kEmailSettingsSection, "SMTPPassword");
    // The delete above has to come before this write, because both use the same section and name.
    SettingsWriteEncrypted(kEmailSettingsSection, "SMTPPassword", password.c_str());
    std::fill(password.begin(), password.end(), '\0');
    WriteEmail("ReplyToEmail", reply.c_str());
    WriteEmailFlag("UseSSL", LButtonIsChecked(this, kEmailUseTlsCheck));
    // This mark is set only by an accepted OK; cancelling leaves it untouched.
    WriteEmail("SetViewed", "1");
    return true;
}

void LEmailSettingsDialog::OnHelp() {
    // Without the maker's site there is no article to open.
    if (const std::optional<std::string> url = LEndpointUrl(kEndpointWeb, "/kb/10018.html")) OpenURL(url->c_str());
}

// By the time an accepted dialog returns, OnOK has already stored everything, so callers get the
// new values by reading the settings; the dialog object itself ends with this call.
bool OpenEmailSettingsDialog(LNativeView* ownerView) {
    LEmailSettingsDialog dialog;
    LDialogSpec spec;
    spec.Fill(kEmailSettingsTitle, kWidth, kHeight, &LEmailSettingsDialog::Build, 1);
    return dialog.DoModal(ownerView, spec);
}
