#pragma once
// E-mail through the user's mail program. The desktop has no scripting
// bridge that could make a mail program send by itself, so the message is
// composed there through "xdg-email" (subject, body, attachments and
// recipients) and the user presses Send in the mail program.

#include <string>
#include <vector>

#include "foundation/mail/LEmailMessage.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

// Checks the message (every attachment exists; recipients when there are
// attachments), then opens it in the mail program: Done once
// "xdg-email" has handed it over; Failed (reported) when the tool is missing
// (the message names the "xdg-utils" package) or ends with an error;
// Cancelled when the wait for it is cancelled. The mail program is started
// detached: neither a cancel nor the end of this program ends it.
// sendAtOnce cannot be honoured: the message is always only composed.
LTaskResult SendEmailViaAppleScript(LWaitable& observer, const LEmailMessage& message, bool sendAtOnce);

// The argument vector handed to the tool runner (no "--subject" for an
// empty subject).
std::vector<std::string> LMailProgramCommand(const LEmailMessage& message);

// Makes SendEmailViaAppleScript the mail-application sender of the e-mail
// dispatch.
void LInstallMailApplicationSender();
