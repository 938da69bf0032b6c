#pragma once
// The OAuth tokens of the three mail servers that sign in with OAuth (the
// Outlook and Office 365 SMTP hosts through Microsoft's identity platform,
// the Gmail SMTP host through Google), kept fresh without a window, and
// Gmail's own send request.
//
// Tokens live in the settings sections "MicrosoftAuth" and "GmailAuthCache",
// every token enciphered. A token is fresh when it is not empty and expires
// more than 1,199 seconds from now (LSecondsNow). The client ids are
// settings values under "CloudKeys" ("MicrosoftClientId", optional
// "MicrosoftClientSecret"; Google's as in LOAuthTokens.h), empty by default.

#include <cstdint>

#include "foundation/mail/LEmailMessage.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/mail/LMailOAuth.h"

inline constexpr const char* kMicrosoftAuthSection = "MicrosoftAuth";
inline constexpr const char* kGmailAuthSection = "GmailAuthCache";
inline constexpr const char* kCloudKeyMicrosoftClient = "MicrosoftClientId";
inline constexpr const char* kCloudKeyMicrosoftSecret = "MicrosoftClientSecret";
// The permissions asked for.
inline constexpr const char* kOutlookMailScope = "https://outlook.office.com/SMTP.Send offline_access";
inline constexpr const char* kGmailSendScope = "https://www.googleapis.com/auth/gmail.send";
// The expiry given to a token whose reply does not say: one year.
inline constexpr std::int64_t kDefaultTokenLifetime = 31557600;

bool LMailTokenIsFresh(const char* token, std::int64_t expires);

LTaskResult ValidateMicrosoftToken(LWaitable& observer);
LTaskResult ValidateGoogleToken(LWaitable& observer, const char* section);
LTaskResult RefreshMicrosoftToken(LWaitable& observer, const char* scope);
LTaskResult RefreshGoogleToken(LWaitable& observer, const char* section, const char* scope);
// Validates the server's token; when it is not valid, refreshes it. Failed
// for a server that does not sign in with OAuth.
LTaskResult ValidateMailAccessToken(LWaitable& observer, const char* server);
LTaskResult EnsureMailAccessToken(LWaitable& observer, const char* server);
// The stored access token of the server's account ("" for other servers).
void GetMailAccessToken(const char* server, LString* out);
// Stores a Microsoft token reply (access token, expiry, refresh token).
LTaskResult StoreMicrosoftTokenReply(LWaitable& observer, const char* body);
// Sends the message through Gmail's own interface.
LTaskResult GmailSendMessage(LWaitable& observer, const LEmailMessage& message);
// The raw message Gmail is given (before its Base64 encoding).
std::string GmailRawMessage(const LEmailMessage& message);

// The operations the SMTP client uses (no interactive sign-in: a token that
// cannot be refreshed is reported with the way to sign in again).
const LMailOAuthOperations* LMailTokenOperations();
