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
#include "foundation/threads/LTaskResult.h"

namespace {

constexpr const char* kUnsafeFieldText =
    "The email field \"%s\" contains a line break or a zero byte, which is not allowed.";

std::atomic<LSmtpMailSender> gSmtpSender {nullptr};
std::atomic<LMailApplicationSender> gMailApplicationSender {nullptr};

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

LTaskResult WriteBase64Attachment(LWaitable& progress, const std::function<bool(const std::string& text)>& write,
                                  const char* path, double start, double span) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LTaskResult::Failed;
    struct stat info {};
    if (FlockWithRetry(fd, LOCK_SH, 1000) != 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return LTaskResult::Failed;
    }
    std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t done = 0;
    LTaskResult result = LTaskResult::Done;
    for (;;) {
        unsigned char piece[57];
        std::size_t filled = 0;
        while (filled < sizeof piece) {
            ssize_t got = read(fd, piece + filled, sizeof piece - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result = LTaskResult::Failed;
                break;
            }
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        if (result != LTaskResult::Done || filled == 0) break;
        LString line;
        Base64EncodeToString(piece, filled, &line, kBase64NoLineBreaks);
        if (!write(std::string(line.c_str(), line.length) + "\r\n")) {
            result = LTaskResult::Failed;
            break;
        }
        done += filled;
        if (progress.IsSignalled()) {
            result = LTaskResult::Cancelled;
            break;
        }
        if (size > 0) progress.SetProgress(start + static_cast<double>(done) / static_cast<double>(size) * span);
        if (filled < sizeof piece) break;
    }
    close(fd);
    return result;
}

LTaskResult SendEmailWithSendmail(LWaitable& progress, const LEmailMessage& message) {
    progress.SetStatusText("Sending Email", 0);
    progress.SetStatusText(message.to.c_str(), 1);
    if (!LCheckEmailMessage(progress, message)) return LTaskResult::Failed;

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
        return LTaskResult::Failed;
    }
    // Ends the tool before its input closes: it must never see the end of a
    // message that is not complete.
    auto abandon = [&](LTaskResult result) {
        tool.Terminate();
        return result;
    };
    auto write = [&](const std::string& text) { return tool.WriteInput(text, progress); };
    auto failedWrite = [&]() {
        if (progress.IsSignalled()) return abandon(LTaskResult::Cancelled);
        abandon(LTaskResult::Failed);
        progress.ReportError("The unix \"sendmail\" tool stopped before it took the whole email.");
        return LTaskResult::Failed;
    };

    char subject[780];
    EncodeMimeWordQ(subject, message.subject.c_str(), sizeof subject);
    std::string boundary = LMimeBoundary(message.body);
    // Without a sender the tool writes the user's own address: an empty
    // "From:" would be a broken header.
    std::string head = "Mime-Version: 1.0\n";
    if (!message.from.empty()) head += "From: " + message.from + "\n";
    head += "To: " + message.to + "\nSubject: " + subject + "\n";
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
        LTaskResult result = WriteBase64Attachment(
            progress,
            [&](const std::string& text) {
                writeFailed = !write(text);
                return !writeFailed;
            },
            path.c_str(), 0.3 + static_cast<double>(i) * span, span);
        if (result == LTaskResult::Cancelled) return abandon(LTaskResult::Cancelled);
        if (writeFailed) return failedWrite();
        if (result != LTaskResult::Done) {
            abandon(LTaskResult::Failed);
            LReportUnreadableAttachment(progress, path);
            return LTaskResult::Failed;
        }
    }
    if (count > 0 && !write("\n--" + boundary + "--\n")) return failedWrite();

    tool.CloseInput();
    const LToolResult& result = tool.Wait(progress);
    if (result.end == LToolEnd::Cancelled) return LTaskResult::Cancelled;
    if (result.ExitedWith(0)) return LTaskResult::Done;
    LString text;
    if (result.end == LToolEnd::Exited) {
        text.Format("The unix \"sendmail\" tool could not send the email (exit status %d). %s", result.exitCode,
                    result.errorOutput);
    } else {
        text.Format("The unix \"sendmail\" tool could not send the email. %s", result.errorOutput);
    }
    progress.ReportError(text.c_str());
    return LTaskResult::Failed;
}

bool LEmailComposesInMailProgram() { return ReadFlag("UseAppleMail", false); }

LTaskResult SendEmail(LWaitable& progress, const LEmailMessage& message) {
    std::string to = "To: " + message.to;
    progress.SetStatusText(to.c_str(), 0);
    progress.SetStatusText("Preparing message", 1);
    if (LEmailComposesInMailProgram()) {
        LMailApplicationSender sender = gMailApplicationSender;
        if (sender == nullptr) {
            progress.ReportError(
                "Sending email through the mail application is not supported on this system. Please choose the "
                "sendmail or SMTP option in Email Settings.");
            return LTaskResult::Failed;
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
        // "If server is down, attempt to send directly", as the settings
        // dialog shows it (unchecked when never written).
        request.sendDirect = ReadFlag("SMTPDownSend", true);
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
        return LTaskResult::Failed;
    }
    return sender(progress, request);
}
