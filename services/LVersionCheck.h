#pragma once
// The version check: the maker's version file ("version=..&info=..&download=..")
// read from the notification server, the newest version seen kept as
// "Settings"/"NewerVersion", the check-for-updates command and the start-up
// check (after a crash, when the build has grown old, when the system version
// changed). Without a configured notification server nothing is fetched and
// no progress window opens; the check fails at once.
//
// The modal progress window ("Checking for Updates") belongs to the window
// layer: callers hand in a runner that runs the fetch inside it.

#include <ctime>
#include <functional>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"

struct LVersionInfo {
    double version = 0;
    char info[kLShortStringSize] = {};  // the page with the details
};

inline constexpr const char* kLVersionFilePath = "/versions/tessary_mac.txt";
inline constexpr std::int64_t kLVersionFetchTimeoutMs = 17048;
inline constexpr const char* kLProductPagePath = "/zip/index.html";

// Reads "version=", "info=" and "download=" (each present and not empty, each
// value ending at '&' or the end) anywhere in the text.
bool ParseVersionInfo(const char* text, LVersionInfo& info);
// The version file into info: done, cancelled, or failed (no server, no
// reply, an invalid reply).
LTaskResult FetchVersionInfo(LWaitable& observer, LVersionInfo& info);

// Runs the fetch inside the modal "Checking for Updates" window.
using LVersionFetchRunner = std::function<LTaskResult(LVersionInfo&)>;
// True when a notification server is configured.
bool LVersionCheckIsSetUp();

// The newest version: the cached "NewerVersion" / 100 when it is above the
// program's own, else fetched (silently, or through the runner) and cached.
LTaskResult CheckNewerVersion(double* version, bool silent, const LVersionFetchRunner& inWindow);
// The check-for-updates command.
void ShowVersionCheck(void* ownerView, const LVersionFetchRunner& inWindow);
// The start-up check: 1 to go on, 0 to end the program.
int StartupVersionCheck(bool required, const LVersionFetchRunner& inWindow);

// The build date (local midnight of May 15 2025), a time that many months
// later (the day kept within the month), and the release date of the
// running system's version (local midnight; never for unknown new ones).
std::time_t GetBuildDate();
std::time_t AddMonths(std::time_t time, int months);
std::time_t GetOsReleaseDate();
