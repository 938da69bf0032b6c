#pragma once
// A switch among the current user's settings: on when it holds a value other
// than "0".

#include <cstring>

#include "foundation/settings/Settings.h"

inline bool LSettingSwitchIsOn(const char* section, const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, name, "", value);
    return value[0] != '\0' && std::strcmp(value, "0") != 0;
}
