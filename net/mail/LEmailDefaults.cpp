/*
 * Seeds the e-mail settings one time per user, with the "DefaultsSet" flag as the guard.
 */
#include "net/mail/LEmailDefaults.h"

#include <cstring>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"

// Both buffers need room for at least the terminator.
bool ReadInternetConfigMailPrefs(char* hostBuffer, char* addressBuffer) {
    hostBuffer[0] = 0;
    addressBuffer[0] = 0;
    return false;
}

bool LEmailSettingIsSet(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(kEmailSettingsSection, name, "", value);
    // Any other text counts as set, even "00" or "false".
    return value[0] != 0 && std::strcmp(value, "0") != 0;
}

void EnsureEmailDefaults() {
    if (LEmailSettingIsSet("DefaultsSet")) return;
    // Written before the preferences are asked, so a false answer from them still counts as the
    // one attempt and later calls return at once.
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "DefaultsSet", "1");
    char host[kLShortStringSize] = {}, address[kLShortStringSize] = {};
    if (!ReadInternetConfigMailPrefs(host, address)) return;
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "MailSMTPHost", host);
    SettingsWriteStringCurrentUser(kEmailSettingsSection, "ReplyToEmail", address);
}
