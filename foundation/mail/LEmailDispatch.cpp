#include "foundation/mail/LEmailDispatch.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/codecs/LBase64.h"
#include "foundation/files/LFileLock.h"
#include "foundation/mail/LMimeText.h"
#include "foundation/process/LRunShellCommand.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsEncrypted.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LWaitResult.h"

namespace {

constexpr const char* kUnsafeFieldText =
    "The email field \"%s\" contains a line break or a zero byte, which is not allowed.";

std::atomic<LSmtpMailSender> gSmtpSender{nullptr};
std::atomic<LMailApplicationSender> gMailApplicationSender{nullptr};

// A flag of the "Email" settings: off only when its text begins with "0";
// a missing value is on unless presenceRequired.
bool ReadFlag(const char* name, bool presenceRequired) {
    char value[kSettingsTextSize] = {};
    bool present = SettingsReadStringCurrentUser(kEmailSettingsSection, name, nullptr, value);
    if (!present) return !presenceRequired;
    return value[0] != '0';
}

std::string ReadText(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kEmailSettingsSection, name, nullptr, value);
    return value;
}

void ReportFormatted(LWaitable& progress, const char* format, const std::string& argument) {
    LString text;
    text.Format(format, argument);
    progress.ReportError(text.c_str());
}

}  // namespace

void LReportUnreadableAttachment(LWaitable& progress, const std::string& path) {
    ReportFormatted(progress, "The attachment \"%s\" could not be read.", path);
}

bool LCheckEmailMessage(LWaitable& progress, const LEmailMessage& message) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"To", &message.to}, {"From", &message.from}, {"Subject", &message.subject}};
    for (const auto& [name, value] : fields) {
        if (!LMimeHeaderValueIsSafe(*value)) {
            ReportFormatted(progress, kUnsafeFieldText, name);
            return false;
        }
    }
    for (const std::string& path : message.attachments) {
        if (!LMimeHeaderValueIsSafe(path)) {
            ReportFormatted(progress, kUnsafeFieldText, "Attachment");
            return false;
        }
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        bool readable = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        if (fd >= 0) close(fd);
        if (!readable) {
            LReportUnreadableAttachment(progress, path);
            return false;
        }
    }
    return true;
}

void LSetSmtpMailSender(LSmtpMailSender sender) { gSmtpSender = sender; }
void LSetMailApplicationSender(LMailApplicationSender sender) { gMailApplicationSender = sender; }

int WriteBase64Attachment(LWaitable& progress, const std::function<bool(const std::string& text)>& write,
                          const char* path, double start, double span) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kResultFailed;
    struct stat info {};
    if (FlockWithRetry(fd, LOCK_SH, 1000) != 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return kResultFailed;
    }
    std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t done = 0;
    int result = kResultDone;
    for (;;) {
        unsigned char piece[57];
        std::size_t filled = 0;
        while (filled < sizeof piece) {
            ssize_t got = read(fd, piece + filled, sizeof piece - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result = kResultFailed;
                break;
            }
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        if (result != kResultDone || filled == 0) break;
        LString line;
        Base64EncodeToString(piece, filled, &line, kBase64NoLineBreaks);
        if (!write(std::string(line.c_str(), line.length) + "\r\n")) {
            result = kResultFailed;
            break;
        }
        done += filled;
        if (progress.IsSignalled()) {
            result = kResultCancelled;
            break;
        }
        if (size > 0) progress.SetProgress(start + static_cast<double>(done) / static_cast<double>(size) * span);
        if (filled < sizeof piece) break;
    }
    close(fd);
    return result;
}

int SendEmailWithSendmail(LWaitable& progress, const LEmailMessage& message) {
    progress.SetStatusText("Sending Email", 0);
    progress.SetStatusText(message.to.c_str(), 1);
    if (!LCheckEmailMessage(progress, message)) return kResultFailed;

    LToolCommand command;
    command.argv = {"sendmail"};
    // Without a sender the tool uses the user's own address; an empty "-f"
    // would mark the message as a bounce.
    if (!message.from.empty()) command.argv.insert(command.argv.end(), {"-f", message.from});
    command.argv.insert(command.argv.end(), {"-oi", "-t"});
    command.stdinMode = LStdinMode::Pipe;
    LToolProcess tool;
    if (!RunShellCommandPiped(tool, command)) {
        progress.ReportError(
            "Unable to run the unix \"sendmail\" tool to send the email. We suggest you try selecting the SMTP email "
            "option using Email Settings.");
        return kResultFailed;
    }
    // Ends the tool before its input closes: it must never see the end of a
    // message that is not complete.
    auto abandon = [&](int result) {
        tool.Terminate();
        return result;
    };
    auto write = [&](const std::string& text) { return tool.WriteInput(text, progress); };
    auto failedWrite = [&]() {
        if (progress.IsSignalled()) return abandon(kResultCancelled);
        abandon(kResultFailed);
        progress.ReportError("The unix \"sendmail\" tool stopped before it took the whole email.");
        return kResultFailed;
    };

    char subject[780];
    EncodeMimeWordQ(subject, message.subject.c_str(), sizeof subject);
    std::string boundary = LMimeBoundary(message.body);
    std::string head = "Mime-Version: 1.0\nFrom: " + message.from + "\nTo: " + message.to + "\nSubject: " + subject +
                       "\n";
    if (!message.attachments.empty()) {
        head += "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + "\n";
    }
    head += "Content-Type: text/plain; charset=\"utf-8\"\n\n" + message.body;
    if (!write(head)) return failedWrite();

    std::size_t count = message.attachments.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = message.attachments[i];
        std::string name = LMimeAttachmentName(path);
        std::string part = "\n--" + boundary + "\nContent-Type: application/octet-stream; name=\"" + name +
                           "\"\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"" +
                           name + "\"\n\n";
        if (!write(part)) return failedWrite();
        double span = 0.6 / static_cast<double>(count);
        bool writeFailed = false;
        int result = WriteBase64Attachment(
            progress,
            [&](const std::string& text) {
                writeFailed = !write(text);
                return !writeFailed;
            },
            path.c_str(), 0.3 + static_cast<double>(i) * span, span);
        if (result == kResultCancelled) return abandon(kResultCancelled);
        if (writeFailed) return failedWrite();
        if (result != kResultDone) {
            abandon(kResultFailed);
            LReportUnreadableAttachment(progress, path);
            return kResultFailed;
        }
    }
    if (count > 0 && !write("\n--" + boundary + "--\n")) return failedWrite();

    tool.CloseInput();
    const LToolResult& result = tool.Wait(progress);
    if (result.end == LToolEnd::Cancelled) return kResultCancelled;
    if (result.ExitedWith(0)) return kResultDone;
    LString text;
    if (result.end == LToolEnd::Exited) {
        text.Format("The unix \"sendmail\" tool could not send the email (exit status %d). %s", result.exitCode,
                    result.errorOutput);
    } else {
        text.Format("The unix \"sendmail\" tool could not send the email. %s", result.errorOutput);
    }
    progress.ReportError(text.c_str());
    return kResultFailed;
}

int SendEmail(LWaitable& progress, const LEmailMessage& message) {
    std::string to = "To: " + message.to;
    progress.SetStatusText(to.c_str(), 0);
    progress.SetStatusText("Preparing message", 1);
    if (ReadFlag("UseAppleMail", false)) {
        LMailApplicationSender sender = gMailApplicationSender;
        if (sender == nullptr) {
            progress.ReportError(
                "Sending email through the mail application is not supported on this system. Please choose the "
                "sendmail or SMTP option in Email Settings.");
            return kResultFailed;
        }
        return sender(progress, message, true);
    }
    if (ReadFlag("UseSendMail", true)) return SendEmailWithSendmail(progress, message);

    LEmailMessage request = message;
    if (ReadFlag("UseSMTPHost", false)) {
        request.server = ReadText("MailSMTPHost");
        request.userName = ReadText("SMTPUserName");
        char password[kSettingsTextSize] = {};
        ReadEncryptedSetting(kEmailSettingsSection, "SMTPPassword", nullptr, password);
        request.password = password;
        request.sendDirect = ReadFlag("SendDirect", false);
        request.useTls = ReadFlag("UseSSL", true);
    } else {
        request.server.clear();
        request.userName.clear();
        request.password.clear();
        request.sendDirect = true;
        request.useTls = false;
    }
    LSmtpMailSender sender = gSmtpSender;
    if (sender == nullptr) {
        progress.ReportError("Sending email through an SMTP server is not available in this program.");
        return kResultFailed;
    }
    return sender(progress, request);
}
