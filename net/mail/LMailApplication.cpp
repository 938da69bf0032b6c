#include "net/mail/LMailApplication.h"

#include <cerrno>
#include <sys/stat.h>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/process/LToolPath.h"
#include "foundation/process/LToolProcess.h"
#include "foundation/text/LString.h"
#include "net/mail/LEmailAddress.h"
#include "net/mail/LSmtpClient.h"

namespace {

constexpr const char* kMissingToolText =
    "Your mail program could not be opened: the \"xdg-email\" tool is missing. Install the \"xdg-utils\" package, "
    "or choose the sendmail or SMTP option in Email Settings.";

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
    LToolCommand command(LMailProgramCommand(message));
    // The mail program it starts is the user's: it must outlive this program.
    command.ownSession = true;
    LToolProcess tool;
    if (!tool.Start(command)) {
        if (tool.Result().error == ENOENT) {
            observer.ReportError(kMissingToolText);
        } else {
            observer.ReportError("Your mail program could not be opened: the \"xdg-email\" tool did not start.");
        }
        return LTaskResult::Failed;
    }
    const LToolResult& result = tool.Wait(observer);
    if (result.end == LToolEnd::Cancelled) return LTaskResult::Cancelled;
    if (result.ExitedWith(0)) {
        observer.SetStatusText("Email opened in your mail program", 1);
        return LTaskResult::Done;
    }
    LString text;
    text.Format("Your mail program could not be opened (\"xdg-email\" ended with status %d). %s", result.exitCode,
                result.errorOutput);
    observer.ReportError(text.c_str());
    return LTaskResult::Failed;
}

void LInstallMailApplicationSender() { LSetMailApplicationSender(&SendEmailViaAppleScript); }
