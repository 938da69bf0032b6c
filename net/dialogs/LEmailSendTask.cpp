/*
 * Sends a list of e-mails one after another inside a modal progress window and keeps the first
 * error. LSendEmailsWithProgress creates the task and shows it; Run then passes each step to
 * SendEmail through a StepProgress, which forwards waits and progress to the window but rearranges
 * the status text. LEmailMessageProblem does the check alone, without a window.
 */
#include "net/dialogs/LEmailSendTask.h"

#include <string>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/threads/LHeadlessProgress.h"

namespace {

// The window's heading stays the step's own text ("Sending Email (2 of 3)...")
// for as long as the step runs; what the dispatch and the sender say on
// their two lines is shown together on the detail line.
class StepProgress final : public LWaitable {
public:
    // Both references belong to the task: the error text is shared by all steps, so an error from
    // an earlier step is not replaced by a later one.
    StepProgress(LWaitable& window, std::string& firstError) : window_(window), firstError_(firstError) {}

    bool IsSignalled() override { return window_.IsSignalled(); }
    int WaitForStop(int timeoutMs) override { return window_.WaitForStop(timeoutMs); }
    int WaitForStopOrSignal(const LSignalObject& signal, int timeoutMs) override {
        return window_.WaitForStopOrSignal(signal, timeoutMs);
    }
    int WaitForStopOrFds(LPollSet* set, int timeoutMs) override { return window_.WaitForStopOrFds(set, timeoutMs); }
    int WaitForStopForever() override { return window_.WaitForStopForever(); }
    int WaitForStopOrSignalForever(const LSignalObject& signal) override {
        return window_.WaitForStopOrSignalForever(signal);
    }
    int WaitForStopOrFdsForever(LPollSet* set) override { return window_.WaitForStopOrFdsForever(set); }
    void ReportError(const char* text) override {
        if (firstError_.empty() && text) firstError_ = text;
        window_.ReportError(text);
    }
    void SetStatusText(const char* text, int line) override {
        if (line < 0 || line > 1) return;
        lines_[line] = text ? text : "";
        std::string shown = lines_[0];
        if (!shown.empty() && !lines_[1].empty()) shown += " \u2013 ";
        shown += lines_[1];
        window_.SetStatusText(shown.c_str(), 1);
    }
    void SetProgress(double fraction) override { window_.SetProgress(fraction); }
    void SetIndeterminate() override { window_.SetIndeterminate(); }
    void SetDeterminate() override { window_.SetDeterminate(); }

private:
    LWaitable& window_;
    std::string& firstError_;
    std::string lines_[2];
};

}  // namespace

bool LEmailSendTask::Run() {
    // An empty list of steps therefore counts as Done.
    result_ = LTaskResult::Done;
    for (const LEmailSendStep& step : steps_) {
        SetStatusText(step.statusText.c_str(), 0);
        // A new object for each step starts with empty lines, so no detail text carries over from
        // the previous e-mail.
        StepProgress progress(*this, error_);
        result_ = SendEmail(progress, step.message);
        if (result_ != LTaskResult::Done) break;
    }
    return result_ == LTaskResult::Done;
}

// If Run is never reached, the result is still the initial Failed. A given error string is
// overwritten in either case, with an empty text when nothing was reported.
LTaskResult LSendEmailsWithProgress(LNativeView* ownerView, const char* title, std::vector<LEmailSendStep> steps,
                                    std::string* error) {
    LEmailSendTask task(title, std::move(steps));
    task.DoModal(ownerView);
    if (error) *error = task.Error();
    return task.Result();
}

std::string LEmailMessageProblem(const LEmailMessage& message) {
    // The check reports its problems to a progress object without a window, which collects them so
    // that the first can be returned as text.
    LHeadlessProgress check;
    if (LCheckEmailMessage(check, message) || check.Errors().empty()) return std::string();
    return check.Errors().front();
}
