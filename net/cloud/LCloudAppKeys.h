#pragma once
// The keys the cloud and sign-in services know this program by. They are
// settings values in the section "CloudKeys", empty by default: a service
// whose key is empty is not set up, and its commands say so.

#include "foundation/text/LString.h"

inline constexpr const char* kCloudKeysSection = "CloudKeys";
inline constexpr const char* kCloudKeyDropboxApp = "DropboxAppKey";
// Optional: without it the code exchange proves itself with PKCE alone.
inline constexpr const char* kCloudKeyDropboxSecret = "DropboxAppSecret";

// The value of the key (empty when not set); true when it is not empty.
bool LCloudAppKey(const char* name, LShortString& out);
// True when the Dropbox app key is set.
bool LDropboxIsSetUp();
// True when Google's client id is set (LOAuthTokens.h).
bool LGoogleDriveIsSetUp();
