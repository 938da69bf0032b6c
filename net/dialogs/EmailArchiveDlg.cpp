/*
 * Sends an archive by e-mail, either through the full dialog defined here or through the shorter
 * LSendEmailDialog form. The dialog fills its fields from stored settings, and its OK step checks
 * the input, builds one or more messages, and sends them under a progress window. Settings link
 * one opening to the next: address, subject and flags are kept there, while the default body has a
 * file of its own. The outcome passes from OnOK to Run through lastComposed, which tells a message
 * sent from one only composed in the mail program.
 */
#include "net/dialogs/EmailArchiveDlg.h"

#include <cstring>
#include <optional>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/LArchiveBase.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/LUsageStats.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/LString.h"
#include "net/dialogs/EmailPartsDlg.h"
#include "net/dialogs/LEmailSendTask.h"
#include "net/dialogs/LEmailSettingsDialog.h"
#include "net/dialogs/LSendEmailDialog.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/mail/LEmailAddress.h"
#include "net/mail/LEmailDefaults.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "ui/framework/LHelpTopic.h"

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kEmailArchiveTitle = "Send Archive as Email";
constexpr const char* kErrorTitle = "Error Sending Email";
constexpr const char* kKeepDefaultsText = "Keep these settings as my defaults";
constexpr const char* kSettingsButtonText = "Email Settings...";
// Webmail providers whose users most often need their account set up for
// sending from other programs.
constexpr const char* kWebmailDomains[] = {"gmail.com", "yahoo.com"};

// A missing setting reads as an empty string, so callers cannot tell it from one stored empty.
std::string ReadSetting(const char* section, const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, name, "", value);
    return value;
}

bool SettingIsSet(const char* section, const char* name) {
    // Anything but empty or "0" counts as set, so flags are switched off by writing "0".
    const std::string value = ReadSetting(section, name);
    return !value.empty() && value != "0";
}

void WriteSetting(const char* name, const char* value) { SettingsWriteStringCurrentUser(kSettings, name, value); }

std::string DefaultBodyPath() {
    LShortString folder;
    // Without a shared folder the path is empty; the default body then reads as empty and is not
    // written.
    if (!GetSharedFolder(folder)) return std::string();
    return std::string(folder.c_str()) + "/EmailDefBody.txt";
}

std::string ReadDefaultBody() {
    const std::string path = DefaultBodyPath();
    std::string body;
    // A missing file, as before the first save, gives an empty body and no error.
    int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return body;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) body.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return body;
}

void WriteDefaultBody(const std::string& body) {
    const std::string path = DefaultBodyPath();
    LReplacementFile file;
    // The text goes to a replacement file that takes the old one's place at Commit, so an
    // interrupted write does not leave half a body behind.
    if (path.empty() || !file.Create(path.c_str(), 0666)) return;
    std::size_t written = 0;
    while (written < body.size()) {
        const ssize_t put = write(file.Descriptor(), body.data() + written, body.size() - written);
        if (put <= 0) return;  // the old defaults stay
        written += static_cast<std::size_t>(put);
    }
    file.Commit();
}

// The page on setting up webmail accounts for other programs; none without
// the maker's site.
std::optional<std::string> SupportPage() { return LEndpointUrl(kEndpointWeb, "/support/email-setup.html"); }

std::string SummaryOf(const LEmailArchive& archive) {
    std::uint64_t total = 0;
    for (const std::string& part : archive.parts) {
        struct stat info {};
        // A part that cannot be examined adds nothing to the size but is still counted as a part.
        if (stat(part.c_str(), &info) == 0) total += static_cast<std::uint64_t>(info.st_size);
    }
    LString text;
    // A megabyte is 1,000,000 bytes here: parts of 1,500,000 and 250,000 bytes give "1.750 MB".
    text.Format("This is a split archive with %lu parts. The total size of the archive is %.3f MB. ",
                static_cast<unsigned long>(archive.parts.size()), static_cast<double>(total) / 1000000.0);
    return text.c_str();
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "/home/a/b.zip" gives "b.zip"; a name without a slash comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The message a successful run leaves the user with when the mail program
// only composed it.
void TellComposedInMailProgram(void* ownerView) {
    LMessageBoxParams params;
    params.Init(ownerView, kEmailComposedInMailProgram, "Email Ready");
    LMessageBox(params);
}

}  // namespace

LEmailArchive LEmailArchive::From(LArchiveBase& archive) {
    LEmailArchive result;
    result.path = archive.path.c_str();
    result.extension = archive.extension.c_str();
    result.multiVolume = archive.multiVolume;
    for (std::uint64_t i = 0; i < archive.volumeNames.count; ++i) {
        if (archive.volumeNames[i] != nullptr) result.parts.push_back(archive.volumeNames[i]);
    }
    // The file at path belongs to the set as well and comes last. Volume names a.z01 and a.z02
    // with the path a.zip give three parts; if the list already ends in a.zip, nothing is added.
    if (result.multiVolume && (result.parts.empty() || result.parts.back() != result.path)) {
        result.parts.push_back(result.path);
    }
    return result;
}

void EmailArchiveDlg::Build(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons) {
    const LTextStaticFormat label{};
    LTextStaticCreate(window, kEmailArchiveRecipientLabel, "Send To:", label, x + 18, y + 16, 84, 21);
    LComboBoxCreate(window, kEmailArchiveRecipient, x + 102, y + 14, 520);
    LSeparatorCreate(window, kEmailArchiveTopSeparator, x + 18, y + 46, 604);
    LGroupCreateInRect(window, kEmailArchiveContentGroup, "Message Content", x + 18, y + 62, 604, 157);
    LTextStaticCreate(window, kEmailArchiveSubjectLabel, "Subject:", label, x + 30, y + 90, 90, 21);
    LTextInputCreate(window, kEmailArchiveSubject, LTextInputFormat{}, x + 128, y + 88, 480);
    LTextStaticCreate(window, kEmailArchiveBodyLabel, "Body:", label, x + 30, y + 123, 98, 21);
    LEditFlags flags;
    flags.verticalScroller = true;
    LEditViewCreate(window, kEmailArchiveBody, flags, x + 128, y + 120, 480, 85);
    // This row's positions (18, 229, 323, and the right edge 323 + 299 = 622) are repeated in
    // FitKeepDefaultsRow and have to change together with it.
    LButtonCreateCheckBox(window, kEmailArchiveKeepDefaults, kKeepDefaultsText, x + 18, y + 229, 299, 34);
    LButtonCreatePush(window, kEmailArchiveSettingsButton, kSettingsButtonText, x + 323, y + 229, 299, 21);
    if (!withButtons) return;
    LSeparatorCreate(window, kLSeparatorId, x + 18, y + 272, 604);
    LButtonCreateHelp(window, x + 18, y + 288);
    LButtonCreateCancel(window, x + 408, y + 288, 100);
    LButtonCreateOK(window, x + 522, y + 288, 100, "Send");
}

LEmailSendOutcome EmailArchiveDlg::Run(LNativeView* ownerView) {
    // Until the e-mail settings have been viewed once, the user is sent there first. Declining, or
    // leaving that dialog without accepting, ends the run before the send dialog appears.
    if (!SettingIsSet(kEmailSettingsSection, "SetViewed")) {
        LMessageBoxParams params;
        params.Init(ownerView,
                    "Email configuration has not been set up yet.  Would you like to set up your email configuration "
                    "now?",
                    "Email Configuration");
        params.button1.Set("Open Email Settings");
        params.button2.Set("Cancel");
        if (LMessageBox(params) != 1 || !OpenEmailSettingsDialog(ownerView)) return LEmailSendOutcome::NotSent;
    }
    LDialogSpec spec;
    spec.Fill(kEmailArchiveTitle, 640, 325, &EmailArchiveDlg::Build, 1);
    if (!DoModal(ownerView, spec)) return LEmailSendOutcome::NotSent;
    // OnOK sets lastComposed just before it returns true, so the value is current whenever DoModal
    // succeeds.
    return lastComposed ? LEmailSendOutcome::Composed : LEmailSendOutcome::Sent;
}

void EmailArchiveDlg::FitKeepDefaultsRow() {
    // A long check-box text (a larger font) takes the room it needs; the
    // button gives way, keeping its right edge.
    const double scale = LViewGetBackingScale(view);
    // The positions from Build are multiplied by the view's scale so that they can be compared
    // with the measured text width.
    const std::int32_t left = static_cast<std::int32_t>(18 * scale);
    const std::int32_t buttonLeft = static_cast<std::int32_t>(323 * scale);
    const std::int32_t buttonRight = static_cast<std::int32_t>(622 * scale);
    const std::int32_t top = static_cast<std::int32_t>(229 * scale);
    const std::int32_t needed = LWindowMeasureLabelTextPadded(this, kKeepDefaultsText) + static_cast<std::int32_t>(22 * scale);
    // At scale 1 the row stays as built while the check box needs less than 305 (323 - 18).
    if (left + needed < buttonLeft) return;
    const std::int32_t buttonWidth = LButtonGetIdealWidth(this, kSettingsButtonText);
    // Placed from the right edge: at scale 1, a button 150 wide starts at 472.
    PlaceControl(kEmailArchiveSettingsButton, buttonRight - buttonWidth, top, buttonWidth,
                 static_cast<std::int32_t>(21 * scale));
    PlaceControl(kEmailArchiveKeepDefaults, left, top, needed, static_cast<std::int32_t>(34 * scale));
}

// Runs when the dialog opens and again from OnCommand after the settings dialog, so it has to work
// on controls that are already filled.
void EmailArchiveDlg::OnInitDialog() {
    FitKeepDefaultsRow();
    LComboBoxLoadHistory(this, kEmailArchiveRecipient, "Contacts");
    const bool defaultSet = SettingIsSet(kSettings, "EmailDefSend");
    std::string recipient;
    // With a default address stored, that address wins, unless OnCommand has just asked for the
    // one the user had typed. Without a default, the address last used is offered.
    if (defaultSet && ReadSetting(kSettings, "EmailUseLastAddress") == "1") {
        recipient = ReadSetting(kSettings, "EmailLastAddress");
    } else if (defaultSet) {
        recipient = ReadSetting(kSettings, "EmailDefSendAdr");
    } else {
        recipient = ReadSetting(kSettings, "EmailLastAddress");
    }
    if (!recipient.empty()) {
        // A stored default missing from the history is added to the list; a last-used address is
        // only shown in the field.
        if (LComboBoxFindItem(this, kEmailArchiveRecipient, recipient.c_str()) < 0 && defaultSet) {
            AddComboBoxItem(kEmailArchiveRecipient, recipient.c_str());
        }
        SetComboBoxText(kEmailArchiveRecipient, recipient.c_str());
    }
    // The request holds for one opening. It is cleared after being read above, so that the next
    // opening goes back to the default address.
    WriteSetting("EmailUseLastAddress", "0");
    // OnOK sets this flag when the user keeps the settings. Otherwise subject and body stay as
    // they are, which on a second run preserves what was typed.
    if (SettingIsSet(kSettings, "EmailDefMsg")) {
        SetControlText(kEmailArchiveSubject, ReadSetting(kSettings, "EmailDefSubject").c_str());
        LEditViewSetText(this, kEmailArchiveBody, ReadDefaultBody().c_str());
    }
    LButtonSetCheck(this, kEmailArchiveKeepDefaults, SettingIsSet(kSettings, "KeepTheseSettingsSet"));
}

// Called from OnOK when the check box is on, and from the settings button whatever its state. It
// does not set EmailDefMsg, so the subject and body it saves are not filled in until that flag is
// set.
void EmailArchiveDlg::StoreDefaults() {
    char recipient[kLShortStringSize] = {};
    GetComboBoxText(kEmailArchiveRecipient, recipient);
    char subject[kLShortStringSize] = {};
    GetControlText(kEmailArchiveSubject, subject);
    LString body;
    LControlGetTextLong(this, kEmailArchiveBody, &body);
    WriteSetting("EmailDefSendAdr", recipient);
    WriteSetting("EmailDefSend", "1");
    WriteSetting("EmailDefSubject", subject);
    WriteDefaultBody(std::string(body.c_str(), body.length));
}

void EmailArchiveDlg::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id == kEmailArchiveSettingsButton) {
        // The fields are saved before the settings dialog opens because OnInitDialog reloads them
        // from the settings afterwards. If EmailDefMsg is on, the subject and body it puts back
        // are the ones saved here.
        StoreDefaults();
        char recipient[kLShortStringSize] = {};
        GetComboBoxText(kEmailArchiveRecipient, recipient);
        // Makes the reload pick the address written on the next line.
        WriteSetting("EmailUseLastAddress", "1");
        WriteSetting("EmailLastAddress", recipient);
        WriteSetting("KeepTheseSettingsSet", LButtonIsChecked(this, kEmailArchiveKeepDefaults) ? "1" : "0");
        if (OpenEmailSettingsDialog(view)) {
            // The reload loads the history again, so it starts from an empty list.
            LComboBoxDeleteAllItems(this, kEmailArchiveRecipient);
            OnInitDialog();
        }
    }
    LDialog::OnCommand(id, detail);
}

bool EmailArchiveDlg::Refuse(std::int32_t id, const char* text) {
    LControlShowBubble(this, id, text);
    // The constant answer lets OnOK show the bubble and refuse in a single return statement.
    return false;
}

// Answers true only after a successful send. Each refusal, cancel or failure answers false, with
// the user's input still in the fields for another try.
bool EmailArchiveDlg::OnOK() {
    char recipientText[kLShortStringSize] = {};
    GetComboBoxText(kEmailArchiveRecipient, recipientText);
    const std::string recipient = recipientText;
    if (!recipient.empty()) {
        LComboBoxSaveHistory(this, kEmailArchiveRecipient, "Contacts");
    }
    if (recipient.empty()) return Refuse(kEmailArchiveRecipient, "You must enter an email address");
    if (!IsValidEmailAddressList(recipient.c_str())) return Refuse(kEmailArchiveRecipient, "Email address is invalid");

    // The question about parts is asked only for a .zip in several volumes, with the extension
    // compared regardless of case. Any other archive is sent as the single file at path.
    const bool split = strcasecmp(archive_.extension.c_str(), ".zip") == 0 && archive_.multiVolume &&
                       archive_.parts.size() > 1;
    bool onePerPart = false;
    if (split) {
        EmailPartsDlg parts(SummaryOf(archive_));
        if (!parts.Run(view)) return false;
        onePerPart = parts.onePerPart;
    }

    char subjectText[kLShortStringSize] = {};
    GetControlText(kEmailArchiveSubject, subjectText);
    const std::string subject = subjectText;
    LString bodyText;
    LControlGetTextLong(this, kEmailArchiveBody, &bodyText);
    const std::string body(bodyText.c_str(), bodyText.length);
    // An empty subject is allowed, but only after the user confirms it.
    if (subject.empty() && !LMessageBoxAsk(view, "Subject Field is empty. Do you wish to proceed?", "Empty Subject",
                                           "Yes", "No")) {
        return false;
    }

    const bool keep = LButtonIsChecked(this, kEmailArchiveKeepDefaults);
    WriteSetting("KeepTheseSettingsSet", keep ? "1" : "0");
    if (keep) {
        StoreDefaults();
        WriteSetting("EmailDefSend", "1");
        // This flag is what makes OnInitDialog fill in the subject and body next time. With the
        // check box off, defaults stored earlier are left as they are.
        WriteSetting("EmailDefMsg", "1");
    }
    // Stored before the send, so the address is offered again even if sending fails.
    WriteSetting("EmailLastAddress", recipient.c_str());

    EnsureEmailDefaults();
    LEmailMessage base;
    base.to = recipient;
    base.from = ReadSetting(kEmailSettingsSection, "ReplyToEmail");
    base.subject = subject;
    base.body = body;
    std::vector<LEmailSendStep> steps;
    if (!split) {
        base.attachments = {archive_.path};
        steps.push_back({base, "Sending Email ..."});
    } else if (!onePerPart) {
        // One message carries every part.
        base.attachments = archive_.parts;
        steps.push_back({base, "Sending Email ..."});
    } else {
        const unsigned long count = archive_.parts.size();
        // i counts from 1 because it appears in the texts, hence parts[i - 1]. With three parts
        // and the subject "Photos", the second message is "Photos (Part 2 of 3)", carries the
        // second part and has no body.
        for (unsigned long i = 1; i <= count; ++i) {
            LEmailSendStep step{base, std::string()};
            LString text;
            text.Format("%s (Part %lu of %lu)", subject, i, count);
            step.message.subject = text.c_str();
            step.message.attachments = {archive_.parts[i - 1]};
            // The body goes with the first and the last e-mail only.
            if (i != 1 && i != count) step.message.body.clear();
            text.Format("Sending Email (%lu of %lu)...", i, count);
            // The last message drops the count: three parts show "(1 of 3)", "(2 of 3)" and then
            // the plain text.
            step.statusText = i == count ? "Sending Email ..." : text.c_str();
            steps.push_back(std::move(step));
        }
    }
    // Line breaks in a field or a file name stop here, before any connection.
    for (const LEmailSendStep& step : steps) {
        // All messages are checked before the first is sent; otherwise a problem in the third
        // would appear after two had already gone out.
        const std::string problem = LEmailMessageProblem(step.message);
        if (problem.empty()) continue;
        LMessageBoxParams params;
        params.Init(view, problem.c_str(), kErrorTitle);
        params.alertStyle = kLAlertStyleCritical;
        LMessageBox(params);
        return false;
    }

    // Sends go on without the lock when another send holds it.
    LLockFile lock;
    lock.Acquire(archive_.path.c_str());
    std::string error;
    // The steps are moved into the call and must not be used afterwards. The error text goes to
    // the usage statistics, not to the messages shown below.
    lastResult = LSendEmailsWithProgress(view, "Sending Email", std::move(steps), &error);
    lock.Release();

    // A cancelled send counts neither as a success nor as a failure.
    if (lastResult == LTaskResult::Done) LUsageStatsIncrement("email");
    if (lastResult == LTaskResult::Failed) LUsageStatsSetLastFailed("email", error.c_str());
    if (lastResult == LTaskResult::Done) {
        lastComposed = LEmailComposesInMailProgram();
        if (lastComposed) TellComposedInMailProgram(view);
        return true;
    }
    LMessageBoxParams params;
    if (lastResult == LTaskResult::Cancelled) {
        params.Init(view, "Sending email aborted", kErrorTitle);
        params.alertStyle = kLAlertStyleWarning;
        LMessageBox(params);
        return false;
    }
    const std::string host = ReadSetting(kEmailSettingsSection, "MailSMTPHost");
    bool webmail = false;
    if (SettingIsSet(kEmailSettingsSection, "UseSMTPHost")) {
        // The domain may stand anywhere in the host name, so "smtp.gmail.com" matches "gmail.com".
        // The host is considered only when the user's own SMTP host is switched on.
        for (const char* domain : kWebmailDomains) webmail = webmail || host.find(domain) != std::string::npos;
    }
    const std::optional<std::string> page = webmail ? SupportPage() : std::nullopt;
    // Without a matching provider, or without a support page to name, the user gets the plain
    // failure message.
    if (!page) {
        params.Init(view, "Sending email failed", kErrorTitle);
        params.alertStyle = kLAlertStyleCritical;
        LMessageBox(params);
        return false;
    }
    const std::string text =
        "Please check if your email and password have been set up correctly.\r\n\r\nIf you are still experiencing "
        "problems sending email, please refer to this page " +
        *page + ".";
    params.Init(view, text.c_str(), kErrorTitle);
    params.alertStyle = kLAlertStyleCritical;
    params.button1.Set("Go to page");
    params.button2.Set("No");
    if (LMessageBox(params) == 1) OpenURL(page->c_str());
    return false;
}

void EmailArchiveDlg::OnHelp() { LOpenHelpTopic(view, "sendemail"); }

LEmailSendOutcome SendArchiveByEmail(LNativeView* ownerView, LArchiveBase* archive, bool useNewForm) {
    // No archive means nothing to send, and no dialog is shown.
    if (archive == nullptr) return LEmailSendOutcome::NotSent;
    return SendArchiveByEmail(ownerView, LEmailArchive::From(*archive), useNewForm);
}

LEmailSendOutcome SendArchiveByEmail(LNativeView* ownerView, const LEmailArchive& archive, bool useNewForm) {
    if (archive.path.empty()) return LEmailSendOutcome::NotSent;
    // Only the older dialog can send the parts of a split archive; the form below gets the one
    // file at path.
    if (!useNewForm) {
        EmailArchiveDlg dialog(archive);
        return dialog.Run(ownerView);
    }
    std::string subject = ReadSetting(kSettings, "EmailDefSubject");
    if (subject.empty()) subject = "Tessary Archive Attachment";
    LString body;
    body.Format("Hello,\r\n\r\nI wanted to share %s with you.\r\n\r\nThank you.\r\n", FileNameOf(archive.path));
    LSendEmailDialog form;
    if (!form.DoModal(ownerView, "Tessary File Compression Software.", subject.c_str(), archive.path.c_str(),
                      body.c_str(), true)) {
        return LEmailSendOutcome::NotSent;
    }
    // Saved under the same name the dialog's defaults use, so a subject sent from one form can
    // appear in the other. Leaving the form without sending does not change it.
    WriteSetting("EmailDefSubject", form.subject.c_str());
    return form.composed ? LEmailSendOutcome::Composed : LEmailSendOutcome::Sent;
}
