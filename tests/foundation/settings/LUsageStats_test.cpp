/*
 * Checks the usage counters and the count of days used through the values they leave in the
 * settings store. Starting counts are deleted or set first, because numbers left in the store
 * would carry over.
 */
#include "foundation/settings/LUsageStats.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "foundation/settings/Settings.h"

namespace {

std::string Read(const char* section, const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser(section, name, "", value);
    return value;
}

}  // namespace

TEST(UsageStats, CountersAndLastFailure) {
    SettingsDeleteValue(kSettingsCurrentUser, "UsageStats", "addzip");
    EXPECT_TRUE(LUsageStatsIncrement("addzip"));
    EXPECT_TRUE(LUsageStatsIncrement("addzip"));
    EXPECT_EQ(Read("UsageStats", "addzip"), "2");
    // 2147483647 is the largest 32-bit signed value: a further increment reports success but
    // leaves it there instead of wrapping.
    SettingsWriteStringCurrentUser("UsageStats", "addzip", "2147483647");
    EXPECT_TRUE(LUsageStatsIncrement("addzip"));
    EXPECT_EQ(Read("UsageStats", "addzip"), "2147483647");
    EXPECT_FALSE(LUsageStatsIncrement(""));

    EXPECT_TRUE(LUsageStatsSetLastFailed("LowDiskSpc", "NoFreeSpace"));
    EXPECT_EQ(Read("UsageStats", "LastFailed"), "LowDiskSpc");
    EXPECT_EQ(Read("UsageStats", "LastFailedReason"), "NoFreeSpace");
}

TEST(UsageStats, DaysUsedGrowOncePerDay) {
    // Two days away still add one, 5 to 6: days of use are counted, not days passed.
    const struct {
        const char* what;
        long long storedAgo;  // seconds before now; -1: nothing stored
        int before;
        int after;
    } cases[] = {
        {"first run", -1, 0, 1},
        {"second run the same day", 0, 1, 1},
        {"two days later", 2 * 86400, 5, 6},
    };
    for (const auto& c : cases) {
        SettingsDeleteValue(kSettingsCurrentUser, "Settings", "DayFirstRunDate");
        if (c.storedAgo >= 0) {
            std::string stored = std::to_string(static_cast<long long>(std::time(nullptr)) - c.storedAgo);
            SettingsWriteStringCurrentUser("Settings", "DayFirstRunDate", stored.c_str());
        }
        SettingsWriteStringCurrentUser("Settings", "DaysUsedProgram", std::to_string(c.before).c_str());
        EXPECT_EQ(LCountDaysUsed(), c.after) << c.what;
        EXPECT_EQ(Read("Settings", "DaysUsedProgram"), std::to_string(c.after)) << c.what;
        // The leading 0 turns a missing date into 0 rather than an exception from stoll, and the
        // age check then fails.
        long long stored = std::stoll(std::string("0").append(Read("Settings", "DayFirstRunDate")));
        // In the two-day case the stored date must have been renewed to about now; otherwise an
        // age within one day is enough.
        EXPECT_LE(std::time(nullptr) - stored, c.storedAgo > 0 ? 5 : 86400) << c.what;
    }
}
