#pragma once
// LSendEmailDialog: the drawn form in which the user writes an e-mail that
// carries one file: recipients (with a list of earlier ones), subject, body,
// a fixed footer and the attachment. Send checks the input, hands the
// message to the e-mail dispatch inside the progress dialog, reports the
// outcome and remembers the recipients ("EmailRecipients") after a
// successful send. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LString.h"
#include "ui/drawn/LDrawPanelWindow.h"

class LDrawHistoryField;

// Element ids of the form.
enum : std::int32_t {
    kSendEmailTo = 1000,
    kSendEmailSubject = 1001,
    kSendEmailFooter = 1002,
    kSendEmailAttachment = 1003,
    kSendEmailBody = 1100,
    kSendEmailToLabel = 2000,
    kSendEmailSubjectLabel = 2001,
    kSendEmailFooterLabel = 2002,
    kSendEmailAttachmentLabel = 2003,
    kSendEmailSeparator = 3000,
    kSendEmailSettingsButton = 3001,
};

class LSendEmailDialog : public LDrawPanelWindow {
public:
    LSendEmailDialog() = default;

    // Fills the form and runs it modally (95 x 35.75 dialog units) over the
    // owner view; true when it was closed with Send.
    bool DoModal(LNativeView* ownerView, const char* footerLine, const char* subjectText, const char* attachmentPath,
                 const char* bodyText, bool attachmentEnabled);

    void Create() override;
    bool OnOK() override;
    bool OnCancel() override { return true; }
    void OnHelp() override;
    void NotifyChild(std::int32_t id, std::int32_t code) override;

    // Appends the text to the history and the drop-down list unless an
    // equal text (byte for byte) is there already.
    void AddRecipient(const char* text);
    void LoadRecipientHistory();
    void SaveRecipientHistory();
    // Writes the footer text back into its field when the field differs;
    // true when it did.
    bool RefreshFooter();

    LShortString footer;
    LShortString subject;
    LShortString attachment;
    LString body;
    bool attachmentFlag = true;
    // After a Send that closed the form: the mail program only composed the
    // message (the user sends it from there).
    bool composed = false;
    std::vector<std::string> recipientHistory;

private:
    void Relayout();
    // Shows the text in the message tip at the field; answers false (the
    // form stays open).
    bool ShowFieldMessage(std::int32_t id, const char* text);
    void HideFieldMessage();
    std::string FieldText(std::int32_t id);
    std::string LongFieldText(std::int32_t id);

    LDrawHistoryField* to_ = nullptr;
};
