/*
 * Reads the setting that hides hidden files and judges an entry by its folder's path; a setting
 * that cannot be read hides nothing.
 */
#include "archive/LListingFilter.h"

#include <cstring>

#include "foundation/files/LHiddenFile.h"
#include "foundation/settings/Settings.h"

bool LListingHidesHiddenFiles() {
    char value[kSettingsTextSize];
    if (!SettingsReadStringCurrentUser("Settings", "HiddenFiles", "", value)) return false;
    return value[0] != 0 && value[0] != '0';
}

bool LListingHidesEntryIn(const char* folder) { return LIsFileHidden(folder) || std::strstr(folder, "..") != nullptr; }
