#pragma once
// The SMTP client: sends an LEmailMessage through the configured server, or
// straight to the recipient's mail exchanger, with STARTTLS or TLS from the
// first byte (port 465), AUTH LOGIN or XOAUTH2, writing the message as MIME
// (a text part and Base64 attachments).
//
// What the user trusts it with is kept safe: header fields and envelope
// addresses with line breaks are refused; a password never goes over a
// plain connection; a STARTTLS that the server accepts but whose handshake
// fails ends the send; the exchanger's certificate is checked against the
// exchanger's name; every refused recipient is reported; an attachment that
// cannot be read fails the send before the message is complete.

#include <cstddef>
#include <string>

#include "foundation/mail/LEmailMessage.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/connection/LNetConnection.h"

// LTaskResult::Done sent, LTaskResult::Cancelled, or LTaskResult::Failed after a message was
// given to the observer's ReportError.
LTaskResult SmtpSendMail(LWaitable& observer, const LEmailMessage& message);

// Makes SmtpSendMail the SMTP sender of the e-mail dispatch.
void LInstallSmtpMailSender();

// Formats the text and hands it to ReportError.
template <typename... Args>
void ReportErrorFormatted(LWaitable& observer, const char* format, const Args&... args) {
    LString text;
    text.Format(format, args...);
    observer.ReportError(text.c_str());
}

// Reads one reply (continuation lines "NNN-..." skipped): code receives the
// number of its last line, text (optional) what follows the number there.
LTaskResult SmtpReadReply(LWaitable& observer, LNetConnection& connection, int& code, std::string* text);
// The same for the greeting command's reply; startTls tells whether the
// server offered STARTTLS.
LTaskResult SmtpReadEhloReply(LWaitable& observer, LNetConnection& connection, bool& startTls, int& code);

// The Base64 text of the bytes in lines of at most 76 characters, each ended
// by CR LF.
LTaskResult SendBase64Lines(LWaitable& observer, LNetConnection& connection, const void* bytes, std::size_t length);
// The message text: every line end (CR LF, a bare LF or a bare CR) is sent
// as CR LF; lines longer than 700 bytes are cut after their last blank within
// the first 700 (else at 700, never inside a character); every line sent
// that begins with '.' gets another '.' in front.
LTaskResult SendTextBody(LWaitable& observer, LNetConnection& connection, const std::string& text);
// The file's Base64 text with the progress moving from start over span; a
// file that cannot be read fails (reported), an empty one sends nothing.
LTaskResult SendFileBase64(LWaitable& observer, LNetConnection& connection, const char* path, double start,
                           double span);
// Writes the headers and the body after DATA.
LTaskResult BuildMimeMessage(LWaitable& observer, const LEmailMessage& message, LNetConnection& connection,
                             const std::string& from);
