#pragma once
// E-mail dispatch: the one place that decides, from the user's "Email"
// settings, how a message leaves the machine: through the mail application,
// through the local sendmail tool, or through an SMTP server.
//
// The SMTP client and the mail-application sender belong to the network
// layer, which installs them at start-up (LSetSmtpMailSender,
// LSetMailApplicationSender); until it has, those paths report that they
// are not available. Every operation answers an LTaskResult (done, cancelled
// or failed) and reports its errors to the progress object.

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/mail/LEmailMessage.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

// The senders the network layer provides. The SMTP sender takes the message
// with its server fields filled; the mail-application sender hands the
// message to the user's mail program, sending it at once when asked.
using LSmtpMailSender = LTaskResult (*)(LWaitable& progress, const LEmailMessage& message);
using LMailApplicationSender = LTaskResult (*)(LWaitable& progress, const LEmailMessage& message, bool sendAtOnce);
void LSetSmtpMailSender(LSmtpMailSender sender);
void LSetMailApplicationSender(LMailApplicationSender sender);

// Checks a message before anything is sent: header fields (to, from,
// subject, attachment paths) without line breaks, and every attachment a
// readable regular file. Reports the first problem and answers false.
bool LCheckEmailMessage(LWaitable& progress, const LEmailMessage& message);
// Reports "The attachment "<path>" could not be read."
void LReportUnreadableAttachment(LWaitable& progress, const std::string& path);

// The settings section and the names read.
inline constexpr const char* kEmailSettingsSection = "Email";
// Why a message without a sender is not sent.
inline constexpr const char kLEmailNoSenderText[] =
    "no sender address is set. Enter your address as the reply-to address in Email Settings.";

// True when the configured method hands the message to the user's mail
// program, which only composes it: the user sends it from there. The send
// forms then say so instead of "sent".
bool LEmailComposesInMailProgram();

// Chooses the path from the settings and sends (status line 0 "To: ...",
// line 1 "Preparing message" first). With no settings at all the mail
// application is used.
LTaskResult SendEmail(LWaitable& progress, const LEmailMessage& message);

// Writes the message into "sendmail [-f <from>] -oi -t" (found on PATH,
// started by the tool runner) and answers done only when the tool took it
// and ended with status 0. A header field holding a line break, or an
// attachment that cannot be read, fails the send; a cancel or a failure ends
// the tool before its input is closed, so no partial message goes out.
LTaskResult SendEmailWithSendmail(LWaitable& progress, const LEmailMessage& message);

// Writes the file's Base64 text through write(), 57 bytes (one line of 76
// characters, ended by CR LF) at a time, asking for a cancel after each line
// and moving the progress from start over span. LTaskResult::Failed when the file
// cannot be opened, locked within 1000 ms, examined or read, or when write()
// answers false; an empty file writes nothing and is done.
LTaskResult WriteBase64Attachment(LWaitable& progress, const std::function<bool(const std::string& text)>& write,
                                  const char* path, double start, double span);
