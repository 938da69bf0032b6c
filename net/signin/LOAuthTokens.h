#pragma once
// Tokens of the OAuth sign-ins: reading a token endpoint's reply, the
// exchange of a Google authorization code for tokens (stored enciphered in a
// settings section of the caller's choosing), and the cache of the scopes a
// section's tokens were granted.
//
// Google's client id and secret are settings values ("CloudKeys"), empty by
// default: without an id nothing is asked of Google.

#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

inline constexpr const char* kCloudKeyGoogleClient = "GoogleClientId";
inline constexpr const char* kCloudKeyGoogleSecret = "GoogleClientSecret";

// Parses a token endpoint's reply: "access_token" (a string; another kind
// gives an empty token) must be there, and "expires_in" must be a number
// that is not 0 (the expiry is the time taken at the start plus it);
// "refresh_token" is optional. The outputs are emptied first. A reply that is
// not JSON is reported through the observer.
LTaskResult ParseTokenReply(LWaitable& observer, LString* accessToken, std::int64_t* expiry, LString* refreshToken,
                            const char* body);

// Exchanges the code for tokens at Google's token endpoint and stores them in
// the section: "AccessToken" and "RefreshToken" enciphered, and
// "AccessTokenExpires" (seconds since 1970). redirectUri is the address the
// code was sent to; codeVerifier (may be empty) the PKCE proof.
LTaskResult GoogleExchangeCode(LWaitable& observer, const char* code, const char* section, const char* redirectUri,
                               const char* codeVerifier);

// The granted scopes of a section, joined by "+", kept as "Scopes".
void SaveScopes(const char* section, const char* scopes);
// True when the stored scopes grant every requested one (a stored scope
// whose text begins the requested text counts as granting it).
bool HasScopes(const char* section, const char* scopes);
