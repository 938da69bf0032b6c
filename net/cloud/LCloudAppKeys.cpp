/*
 * Looks a key up in the current user's settings on each call and keeps no copy here; the two
 * set-up checks discard the text.
 */
#include "net/cloud/LCloudAppKeys.h"

#include "foundation/settings/Settings.h"
#include "net/signin/LOAuthTokens.h"

bool LCloudAppKey(const char* name, LShortString& out) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kCloudKeysSection, name, "", value);
    out.Set(value);
    return !out.IsEmpty();
}

bool LDropboxIsSetUp() {
    LShortString key;
    return LCloudAppKey(kCloudKeyDropboxApp, key);
}

bool LGoogleDriveIsSetUp() {
    LShortString id;
    return LCloudAppKey(kCloudKeyGoogleClient, id);
}
