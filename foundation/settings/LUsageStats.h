#pragma once
// Usage records kept in the settings store: counters under "UsageStats" and
// the count of days on which the program ran.

// Adds 1 to the counter under "UsageStats" and the key (missing counts as 0).
// Answers false when it could not be stored.
bool LUsageStatsIncrement(const char* key);

// Records the last failure: "LastFailed" = code, "LastFailedReason" = reason
// (a null reason is stored as "").
bool LUsageStatsSetLastFailed(const char* code, const char* reason);

// Once per local calendar day: when the date of "Settings"/"DayFirstRunDate"
// differs from today's, "Settings"/"DaysUsedProgram" grows by 1 and now is
// stored as "DayFirstRunDate". Answers the count of days used.
int LCountDaysUsed();
