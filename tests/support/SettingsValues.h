#pragma once
// The settings store's values below one section, read back as a map, for
// tests that compare what a dialog wrote.

#include <map>
#include <string>

#include "foundation/settings/Settings.h"

namespace tessary::test {

// Every value directly below the section, by name.
inline std::map<std::string, std::string> SectionValues(const char* section) {
    std::map<std::string, std::string> values;
    char name[kSettingsTextSize] = {};
    for (int index = 0; SettingsEnumValues(kSettingsCurrentUser, name, &index, section, ""); ++index) {
        char value[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser(section, name, "", value);
        values[name] = value;
    }
    return values;
}

}  // namespace tessary::test
