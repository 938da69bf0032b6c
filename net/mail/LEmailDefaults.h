#pragma once
// The once-per-user defaults of the "Email" settings, and the operating
// system's mail preferences they come from.

// The system's SMTP host and mail address. The Linux desktop keeps no
// shared mail preferences to read them from, so this answers false with both
// texts empty, and the settings start from their own defaults.
bool ReadInternetConfigMailPrefs(char* hostBuffer, char* addressBuffer);

// Once per user: when "DefaultsSet" is empty or "0", writes "1" and, when the
// system's preferences give both values, "MailSMTPHost" and "ReplyToEmail".
void EnsureEmailDefaults();

// A flag of the "Email" section is set when its text is not empty and not "0".
bool LEmailSettingIsSet(const char* name);
