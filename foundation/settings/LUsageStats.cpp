/*
 * Keeps small usage figures in the settings store by reading a number, changing it and writing it
 * back as decimal text. Nothing is cached, so each call works from what the store holds at that
 * moment.
 */
#include "foundation/settings/LUsageStats.h"

#include <climits>
#include <cstring>
#include <ctime>

#include "foundation/settings/Settings.h"
#include "foundation/text/LFormat.h"
#include "foundation/time/LDateTime.h"

namespace {

constexpr const char* kUsageSection = "UsageStats";

// The format must consume exactly one long long, since value is passed on as that type.
bool WriteInt(const char* section, const char* name, long long value, const char* format) {
    char text[32];
    LFormatInto(text, sizeof text, format, value);
    return SettingsWriteStringCurrentUser(section, name, text);
}

}  // namespace

bool LUsageStatsIncrement(const char* key) {
    if (!key || !*key) return false;
    int count = SettingsReadInt(kUsageSection, key, 0);
    // The counter stays at INT_MAX instead of overflowing.
    if (count < INT_MAX) ++count;
    return WriteInt(kUsageSection, key, count, "%lld");
}

bool LUsageStatsSetLastFailed(const char* code, const char* reason) {
    bool ok = SettingsWriteStringCurrentUser(kUsageSection, "LastFailed", code ? code : "");
    // The write stands before "&& ok" so that the reason is stored even when storing the code
    // failed.
    return SettingsWriteStringCurrentUser(kUsageSection, "LastFailedReason", reason ? reason : "") && ok;
}

int LCountDaysUsed() {
    std::time_t now = std::time(nullptr);
    std::time_t firstRun = static_cast<std::time_t>(SettingsReadInt64("Settings", "DayFirstRunDate", 0));
    int days = SettingsReadInt("Settings", "DaysUsedProgram", 0);
    char stored[32], today[32];
    LFormatDate(firstRun, stored, sizeof stored);
    LFormatDate(now, today, sizeof today);
    // "DayFirstRunDate" holds the last day counted: with 4 days stored and yesterday's date, the
    // first call today gives 5, later ones leave it at 5.
    if (std::strcmp(stored, today) != 0) {
        if (days < INT_MAX) ++days;
        WriteInt("Settings", "DaysUsedProgram", days, "%lld");
        WriteInt("Settings", "DayFirstRunDate", static_cast<long long>(now), "%lld");
    }
    return days;
}
