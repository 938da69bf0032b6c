#include "net/dialogs/LEmailSendTask.h"

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/threads/LHeadlessProgress.h"

bool LEmailSendTask::Run() {
    result_ = LTaskResult::Done;
    for (const LEmailSendStep& step : steps_) {
        SetStatusText(step.statusText.c_str(), 0);
        result_ = SendEmail(*this, step.message);
        if (result_ != LTaskResult::Done) break;
    }
    return result_ == LTaskResult::Done;
}

LTaskResult LSendEmailsWithProgress(LNativeView* ownerView, const char* title, std::vector<LEmailSendStep> steps) {
    LEmailSendTask task(title, std::move(steps));
    task.DoModal(ownerView);
    return task.Result();
}

std::string LEmailMessageProblem(const LEmailMessage& message) {
    LHeadlessProgress check;
    if (LCheckEmailMessage(check, message) || check.Errors().empty()) return std::string();
    return check.Errors().front();
}
