#pragma once
// Sending e-mails inside the modal progress dialog, and what the send
// dialogs check before anything is sent.

#include <string>
#include <vector>

#include "foundation/mail/LEmailMessage.h"
#include "foundation/threads/LTaskResult.h"
#include "ui/framework/LModalDialog.h"

// One e-mail of a run, with the detail line shown while it goes.
struct LEmailSendStep {
    LEmailMessage message;
    std::string statusText;
};

// Runs the steps through the e-mail dispatch in order; the first that does
// not succeed ends the run with its result. The step's text stays the
// window's heading while it runs; the dispatch's and the sender's own two
// lines share the detail line.
class LEmailSendTask : public LModalDialog {
public:
    LEmailSendTask(const char* title, std::vector<LEmailSendStep> steps)
        : LModalDialog(title), steps_(std::move(steps)) {}
    bool Run() override;
    LTaskResult Result() const { return result_; }
    // The first error the run reported ("" when none).
    const std::string& Error() const { return error_; }

private:
    std::vector<LEmailSendStep> steps_;
    LTaskResult result_ = LTaskResult::Failed;
    std::string error_;
};

// Runs the steps over the owner view's window; Failed when the window
// could not be shown. The first error reported goes to error when given.
LTaskResult LSendEmailsWithProgress(LNativeView* ownerView, const char* title, std::vector<LEmailSendStep> steps,
                                    std::string* error = nullptr);

// The first problem that stops the message before any connection is made
// (a line break in a header field or a file name, an attachment that cannot
// be read), or an empty text when there is none.
std::string LEmailMessageProblem(const LEmailMessage& message);
