#pragma once
// The OAuth part of mail sending (tokens for the Outlook, Office 365 and
// Gmail servers, and Gmail's own send request). The token code
// (LMailTokens.h) serves unless other operations are installed (tests).

#include <string>

#include "foundation/mail/LEmailMessage.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

struct LMailOAuthOperations {
    // Makes sure a valid access token exists for the server's account:
    // LTaskResult::Done, or the result to end the send with.
    LTaskResult (*ensureAccessToken)(LWaitable& observer, const char* server, const char* userName) = nullptr;
    // The stored access token (empty when none).
    std::string (*accessToken)(const char* server, const char* userName) = nullptr;
    // Sends the message through Gmail's own interface.
    LTaskResult (*gmailSend)(LWaitable& observer, const LEmailMessage& message) = nullptr;
    // Signs the user in to the server's account when the e-mail settings are
    // saved, over a view of the owner window: LTaskResult::Done keeps the
    // settings, anything else keeps the settings dialog open.
    LTaskResult (*authorizeHost)(void* ownerView, const char* server) = nullptr;
};

// Installs the operations (null: the token code's).
void LSetMailOAuthOperations(const LMailOAuthOperations* operations);
const LMailOAuthOperations* LMailOAuth();

// True for the three servers that sign in with OAuth (the endpoint table's
// Outlook, Office 365 and Gmail SMTP hosts), compared by host name exactly.
bool IsOAuthMailHost(const char* server);
// True for the Gmail SMTP host.
bool IsGmailHost(const char* server);
