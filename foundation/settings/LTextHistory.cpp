#include "foundation/settings/LTextHistory.h"

#include <algorithm>
#include <string>

#include "foundation/settings/Settings.h"

namespace {

std::string ItemName(int index) { return "Item " + std::to_string(index); }

std::string ReadItem(const char* section, int index) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, ItemName(index).c_str(), "", value);
    return value;
}

void WriteItem(const char* section, int index, const std::string& text) {
    SettingsWriteStringCurrentUser(section, ItemName(index).c_str(), text.c_str());
}

}  // namespace

int LTextHistoryCount(const char* section) {
    // The store can be edited by hand: never trust the count beyond what the
    // history can hold.
    return std::clamp(SettingsReadInt(section, "Count", 0), 0, kLTextHistorySize);
}

void LTextHistoryLoad(const char* section, std::vector<std::string>* entries, std::string* current) {
    entries->clear();
    const int count = LTextHistoryCount(section);
    for (int i = 1; i <= count; ++i) entries->push_back(ReadItem(section, i));
    *current = ReadItem(section, 0);
}

void LTextHistorySave(const char* section, const char* text) {
    if (!section || !text || !*text) return;
    const std::string typed = text;
    WriteItem(section, 0, typed);
    const int count = LTextHistoryCount(section);
    std::string previous = typed;
    for (int i = 0;; ++i) {
        const std::string old = ReadItem(section, i + 1);
        WriteItem(section, i + 1, previous);
        // Only reordered: the typed text was further down (or on top already).
        if (old == previous || old == typed) return;
        if (i >= count) break;
        // The ninth entry fell off; the count stays.
        if (i >= kLTextHistorySize - 1) return;
        previous = old;
    }
    SettingsWriteStringCurrentUser(section, "Count", std::to_string(count + 1).c_str());
}
