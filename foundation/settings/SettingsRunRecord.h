#pragma once
// Records the program keeps about its own runs in the current user's settings
// ("FirstRun", the first run's seconds, the minutes run), never a user's
// choice: written like any value (the file is never left partly written), but
// without waiting for the disk to hold the change.

bool SettingsWriteRunRecord(const char* section, const char* name, const char* value);
