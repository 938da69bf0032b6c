#include "net/mail/LMailApplication.h"

#include <sys/stat.h>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/process/LToolPath.h"
#include "foundation/process/LShellCommandJob.h"
#include "foundation/text/LString.h"
#include "net/mail/LEmailAddress.h"
#include "net/mail/LSmtpClient.h"

namespace {

constexpr const char* kMissingToolText =
    "Your mail program could not be opened: the \"xdg-email\" tool is missing. Install the \"xdg-utils\" package, "
    "or choose the sendmail or SMTP option in Email Settings.";
// How long xdg-email is waited for: it hands the message to the mail program
// and ends, or runs the mail program itself and is still running then.
constexpr int kMailProgramAnswerMs = 5000;

}  // namespace

std::vector<std::string> LMailProgramCommand(const LEmailMessage& message) {
    std::vector<std::string> argv = {"xdg-email"};
    // A subject the user chose to leave empty is left out, not sent empty.
    if (!message.subject.empty()) argv.insert(argv.end(), {"--subject", message.subject});
    argv.insert(argv.end(), {"--body", message.body.empty() ? std::string(" ") : message.body});
    for (const std::string& path : message.attachments) {
        argv.push_back("--attach");
        argv.push_back(path);
    }
    for (LRecipientIterator it(message.to.c_str()); it.HasCurrent(); it.Next()) argv.push_back(it.Current());
    return argv;
}

LTaskResult SendEmailViaAppleScript(LWaitable& observer, const LEmailMessage& message, bool) {
    for (const std::string& path : message.attachments) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) {
            ReportErrorFormatted(observer, "The attachment \"%s\" does not exist", path);
            return LTaskResult::Failed;
        }
    }
    if (!message.attachments.empty() && !LRecipientIterator(message.to.c_str()).HasCurrent()) {
        observer.ReportError("Email address must not be empty");
        return LTaskResult::Failed;
    }
    if (!LCheckEmailMessage(observer, message)) return LTaskResult::Failed;

    LShortString toolPath;
    if (!ResolveToolPath(toolPath, "xdg-email")) {
        observer.ReportError(kMissingToolText);
        return LTaskResult::Failed;
    }
    observer.SetStatusText("Opening the email in your mail program", 1);
    // The mail program is the user's: it is started as the desktop opener is,
    // in a session of its own with nothing holding its output, so neither a
    // cancel nor the end of this program ends it. xdg-email that is still
    // running after the wait has handed the message over (the mail program
    // runs in its place).
    int exitCode = -1;
    bool running = false;
    bool stopped = false;
    if (!LStartCommandAndWaitAWhile(LToolCommand(LMailProgramCommand(message)), kMailProgramAnswerMs, &exitCode,
                                    &running, &observer, &stopped)) {
        observer.ReportError("Your mail program could not be opened: the \"xdg-email\" tool did not start.");
        return LTaskResult::Failed;
    }
    if (stopped) return LTaskResult::Cancelled;
    if (running || exitCode == 0) {
        observer.SetStatusText("Email opened in your mail program", 1);
        return LTaskResult::Done;
    }
    LString text;
    text.Format("Your mail program could not be opened (\"xdg-email\" ended with status %d).", exitCode);
    observer.ReportError(text.c_str());
    return LTaskResult::Failed;
}

void LInstallMailApplicationSender() { LSetMailApplicationSender(&SendEmailViaAppleScript); }
