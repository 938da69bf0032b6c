/*
 * Builds the e-mail form from drawn elements, lays it out by the window's size and sends what the
 * user wrote. DoModal stores the caller's texts in members, Create makes the elements and fills
 * them from those members, and OnOK reads the fields back and checks them in turn. A failed check
 * or send leaves the form open, with a tip at the field or a message box. The recipient history
 * lives in a vector that Create loads from the settings and OnOK writes back after a send.
 */
#include "net/dialogs/LSendEmailDialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/interaction/LInteraction.h"
#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/LTrimSpaces.h"
#include "net/dialogs/LEmailSendTask.h"
#include "net/dialogs/LEmailSettingsDialog.h"
#include "net/mail/LEmailAddress.h"
#include "net/mail/LEmailDefaults.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/drawn/LDrawButton.h"
#include "ui/drawn/LDrawLabel.h"
#include "ui/drawn/LDrawList.h"
#include "ui/drawn/LDrawPanel.h"
#include "ui/drawn/LDrawSeparator.h"
#include "ui/drawn/LDrawTextEdit.h"
#include "ui/drawn/LDrawTextField.h"
#include "ui/framework/LHelpTopic.h"

namespace {

// Holds "Count" and the values "Item 1", "Item 2" and so on; loading and saving must keep to the
// same layout.
constexpr const char* kHistorySection = "EmailRecipients";

}  // namespace

bool LSendEmailDialog::DoModal(LNativeView* ownerView, const char* footerLine, const char* subjectText,
                               const char* attachmentPath, const char* bodyText, bool attachmentEnabled) {
    // Create reads these members, so they are set before the base class runs the form. A null text
    // becomes an empty one.
    subject.Set(subjectText ? subjectText : "");
    attachment.Set(attachmentPath ? attachmentPath : "");
    body = bodyText ? bodyText : "";
    attachmentFlag = attachmentEnabled;
    footer.Set(footerLine ? footerLine : "");
    return LDrawPanelWindow::DoModal(ownerView, 95.0f, 35.75f);
}

void LSendEmailDialog::Create() {
    // The elements start with empty rectangles; Relayout gives the visible ones their places by
    // id.
    const LDrawRect none{};
    struct Row {
        std::int32_t label;
        const char* text;
    };
    const Row labels[] = {{kSendEmailToLabel, "Send To:"},
                          {kSendEmailSubjectLabel, "Subject:"},
                          {kSendEmailFooterLabel, "Footer:"},
                          {kSendEmailAttachmentLabel, "Attachment:"}};
    for (const Row& row : labels) AddLabel(row.label, none)->SendPointer(kLDrawSetText, row.text, 0);
    to_ = AddTextField(kSendEmailTo, none);
    AddLineEdit(kSendEmailSubject, none);
    AddTextEdit(kSendEmailBody, none);
    AddTextEdit(kSendEmailFooter, none);
    AddLineEdit(kSendEmailAttachment, none);
    AddSeparator(kSendEmailSeparator, none);
    AddButton(kSendEmailSettingsButton, none)->SetCaption("Settings...");
    AddButton(kLCommandHelp, none)->SetCaption("Help");
    AddButton(kLCommandCancel, none)->SetCaption("Cancel");
    AddDefaultButton("Send");
    // One list under the form's history fields offers their earlier entries.
    dropListHandle = AddDropList(-1, none)->handle;
    LDrawTooltip* tip = AddTooltip(0, none);
    tip->visible = 0;
    messageTipIndex = tip->handle;

    // This has to follow the creation of to_: AddRecipient also puts each entry in that field's
    // list, and skips the list while to_ is null.
    LoadRecipientHistory();
    SendItemMessage(kSendEmailSubject, kLDrawSetText, subject.c_str());
    SendItemMessage(kSendEmailBody, kLDrawSetLongText, &body);
    LString footerText(footer.c_str());
    SendItemMessage(kSendEmailFooter, kLDrawSetLongText, &footerText);
    SendItemMessage(kSendEmailAttachment, kLDrawSetText, attachment.c_str());
    // A disabled field still shows its path, and OnOK reads and attaches it all the same.
    if (LDrawElement* field = FindChild(kSendEmailAttachment)) field->Send(kLDrawSetEnabled, attachmentFlag ? 1 : 0);
    if (hostWindow) hostWindow->SetWindowText("Send Email");
    // Comes after the elements are made, because Relayout passes over an id it can't find.
    Relayout();
    to_->SetFocus(to_->handle, true);
}

void LSendEmailDialog::Relayout() {
    std::int32_t width = 0, height = 0;
    if (hostWindow) LWindowGetSize(hostWindow, &width, &height);
    const float h = hostWindow ? hostWindow->dialogUnitX : 8.0f;
    const float v = hostWindow ? hostWindow->dialogUnitY : 17.0f;
    const float left = 2 * h, right = float(width) - 2 * h, labelWidth = 15 * h;
    // Each element on whole pixels: a field whose edge fell between two rows
    // (half a row's height from the top) lost the line of its frame there.
    auto place = [&](std::int32_t id, float x0, float y0, float x1, float y1) {
        if (LDrawElement* element = FindChild(id)) {
            const LDrawRect r{std::round(x0), std::round(y0), std::round(x1), std::round(y1)};
            element->SendPointer(kLDrawSetRect, &r, sizeof r);
        }
    };
    // y is the top of the next row, and each row moves it on by its height plus half a unit. With
    // v = 17 the first field runs from 8.5 to 42.5, rounded to 9 and 43, and the next row starts
    // at 8.5 + 2.5 * 17 = 51.
    float y = 0.5f * v;
    auto labelledRow = [&](std::int32_t label, std::int32_t field, float rowHeight) {
        place(label, left, y + 0.45f * v, left + labelWidth, y + 2 * v);
        place(field, left + labelWidth, y, right, y + rowHeight * v);
        y += (rowHeight + 0.5f) * v;
    };
    labelledRow(kSendEmailToLabel, kSendEmailTo, 2);
    labelledRow(kSendEmailSubjectLabel, kSendEmailSubject, 2);
    place(kSendEmailBody, left, y, right, y + 16 * v);
    y += 16.5f * v;
    labelledRow(kSendEmailFooterLabel, kSendEmailFooter, 6.5f);
    labelledRow(kSendEmailAttachmentLabel, kSendEmailAttachment, 2);
    place(kSendEmailSeparator, left, y, right, y + 1);
    // The buttons hang from the bottom edge while the rows are stacked from the top. In a window
    // 35.75 units high the separator lies at 31.5 and the buttons start at 33.25, so a taller row
    // needs a taller window in DoModal.
    const float buttonTop = float(height) - 0.5f * v - 2 * v;
    const float buttonWidth = 10 * h;
    place(kSendEmailSettingsButton, left, buttonTop, left + 13.5f * h, buttonTop + 2 * v);
    float x = right;
    // Placed from the right edge inwards. In a window 95 units wide, OK takes units 83 to 93,
    // Cancel 72 to 82 and Help 61 to 71.
    for (std::int32_t id : {kLCommandOK, kLCommandCancel, kLCommandHelp}) {
        place(id, x - buttonWidth, buttonTop, x, buttonTop + 2 * v);
        x -= buttonWidth + h;
    }
    Invalidate();
}

std::string LSendEmailDialog::FieldText(std::int32_t id) {
    // Zeroed first, so that a call which writes nothing gives an empty text.
    char text[kLShortStringSize] = {};
    SendItemMessage(id, kLDrawGetText, text);
    return text;
}

std::string LSendEmailDialog::LongFieldText(std::int32_t id) {
    LString text;
    SendItemMessage(id, kLDrawGetLongText, &text);
    return std::string(text.c_str());
}

bool LSendEmailDialog::ShowFieldMessage(std::int32_t id, const char* text) {
    // A bubble as large as its text, starting at the middle of the field.
    SendToElementCentre(FindChild(id), text);
    return false;
}

void LSendEmailDialog::HideFieldMessage() {
    if (LDrawElement* tip = Lookup(messageTipIndex); LDrawIsReal(tip)) tip->Send(kLDrawSetVisible, 0);
}

bool LSendEmailDialog::OnOK() {
    HideFieldMessage();
    // The recipients are not trimmed: the text is checked, sent and remembered just as typed.
    const std::string recipients = FieldText(kSendEmailTo);
    std::string subjectText = FieldText(kSendEmailSubject);
    LTrimSpaces(subjectText);
    std::string bodyText = LongFieldText(kSendEmailBody);
    const std::string footerText = LongFieldText(kSendEmailFooter);
    if (!IsValidEmailAddressList(recipients.c_str())) {
        return ShowFieldMessage(kSendEmailTo, "Please enter a valid email address.");
    }
    if (subjectText.empty()) return ShowFieldMessage(kSendEmailSubject, "Subject is empty.");
    // The body is trimmed and tested before the footer is joined on; otherwise a footer alone
    // would pass for a body.
    LTrimSpaces(bodyText);
    if (bodyText.empty()) return ShowFieldMessage(kSendEmailBody, "Body is empty.");
    if (!footerText.empty()) bodyText += "\n\n\n" + footerText;
    std::string attachmentPath = FieldText(kSendEmailAttachment);
    LTrimSpaces(attachmentPath);

    LNativeView* ownerView = hostWindow ? hostWindow->view : nullptr;
    // Until "SetViewed" is set, the settings dialog opens first, and cancelling it returns to the
    // form with nothing sent. This must stay ahead of the defaults and the reply address below, so
    // that they see what was just saved.
    if (!LEmailSettingIsSet("SetViewed") && !OpenEmailSettingsDialog(ownerView)) return false;
    EnsureEmailDefaults();
    char reply[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kEmailSettingsSection, "ReplyToEmail", "", reply);

    LEmailMessage request;
    request.to = recipients;
    request.subject = subjectText;
    request.body = bodyText;
    if (!attachmentPath.empty()) request.attachments = {attachmentPath};
    request.from = reply;
    // A line break in a field or the file name stops here, before any connection.
    if (const std::string problem = LEmailMessageProblem(request); !problem.empty()) {
        // The field at fault is found by its quoted name in the problem text, so these two strings
        // must match the wording of LEmailMessageProblem. Other problems go to a message box.
        if (problem.find("\"Subject\"") != std::string::npos) return ShowFieldMessage(kSendEmailSubject, problem.c_str());
        if (problem.find("\"To\"") != std::string::npos) return ShowFieldMessage(kSendEmailTo, problem.c_str());
        LMessageBoxParams params;
        params.Init(ownerView, problem.c_str(), "Error Sending Email");
        params.alertStyle = kLAlertStyleCritical;
        LMessageBox(params);
        return false;
    }
    subject.Set(subjectText.c_str());
    const LTaskResult result = LSendEmailsWithProgress(ownerView, "Sending Email", {{request, "Sending Email ..."}});
    LMessageBoxParams params;
    // Anything but Done keeps the form open with its texts, so the user can correct them and send
    // again.
    if (result != LTaskResult::Done) {
        params.Init(ownerView,
                    "Unable to send the email, please check your settings and the address you are sending to.",
                    "Error Sending Email");
        params.alertStyle = kLAlertStyleCritical;
        LMessageBox(params);
        return false;
    }
    composed = LEmailComposesInMailProgram();
    if (composed) {
        params.Init(ownerView, "The email has been opened in your mail program. Check it and press Send there.",
                    "Email Ready");
    } else {
        params.Init(ownerView, "Email sent successfully.", "Email Sent");
    }
    params.alertStyle = kLAlertStyleInformational;
    LMessageBox(params);
    AddRecipient(recipients.c_str());
    SaveRecipientHistory();
    return true;
}

void LSendEmailDialog::OnHelp() { LOpenHelpTopic(hostWindow ? hostWindow->view : nullptr, "sendemaildialog"); }

void LSendEmailDialog::NotifyChild(std::int32_t id, std::int32_t code) {
    // The form's own button: the e-mail settings, over the form.
    if (id == kSendEmailSettingsButton && hostWindow) {
        // The dialog's answer isn't needed, because OnOK reads the settings afresh for each send.
        OpenEmailSettingsDialog(hostWindow->view);
        return;
    }
    LDrawPanelWindow::NotifyChild(id, code);
}

void LSendEmailDialog::AddRecipient(const char* text) {
    if (!text) return;
    for (const std::string& item : recipientHistory) {
        // A repeated recipient keeps its old place in the list; it doesn't move to the end.
        if (item == text) return;
    }
    recipientHistory.emplace_back(text);
    if (to_) to_->AddHistoryEntry(text);
}

void LSendEmailDialog::LoadRecipientHistory() {
    const int count = SettingsReadInt(kHistorySection, "Count", 0);
    for (int k = 1; k <= count; ++k) {
        char name[32] = {};
        std::snprintf(name, sizeof name, "Item %d", k);
        char value[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser(kHistorySection, name, "", value);
        // Equal entries are dropped here, so the vector can end up shorter than "Count".
        AddRecipient(value);
    }
}

void LSendEmailDialog::SaveRecipientHistory() {
    // Items beyond the new count are not deleted, but loading stops at "Count". If 3 stored items
    // held one repeat, 2 are written and the old "Item 3" is no longer read.
    SettingsWriteStringCurrentUser(kHistorySection, "Count", std::to_string(recipientHistory.size()).c_str());
    for (std::size_t i = 0; i < recipientHistory.size(); ++i) {
        const std::string name = "Item " + std::to_string(i + 1);
        SettingsWriteStringCurrentUser(kHistorySection, name.c_str(), recipientHistory[i].c_str());
    }
}

bool LSendEmailDialog::RefreshFooter() {
    // The member is the reference: an edit made in the field is overwritten, not taken over.
    const std::string shown = LongFieldText(kSendEmailFooter);
    if (shown == footer.c_str()) return false;
    LString text(footer.c_str());
    SendItemMessage(kSendEmailFooter, kLDrawSetLongText, &text);
    return true;
}
