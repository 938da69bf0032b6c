/*
 * Finds out whether a newer version exists and tells the user, either on request
 * (ShowVersionCheck) or while the program starts (StartupVersionCheck). Both get their data from
 * FetchVersionInfo, which downloads a small text and has ParseVersionInfo split it into fields.
 * The startup path goes through CheckNewerVersion, which can answer from the stored "NewerVersion"
 * without the network; the request on demand does not look at that value. The startup path also
 * keeps "OSCheck", "LastCrashCheck" and "VersionCheckAfterCrash" in the settings to limit how
 * often it asks.
 */
#include "services/LVersionCheck.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "foundation/files/LOpenURL.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LSystemVersion.h"
#include "foundation/threads/LWaitHandler.h"
#include "foundation/time/LClock.h"
#include "foundation/time/LDateTime.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/http/LHttpSimple.h"
#include "services/LProductQuery.h"
#include "services/LSettingSwitch.h"
#include "services/LShareLinks.h"
#include "services/core/LProductServices.h"

namespace {

constexpr const char* kBuildDate = "May 15 2025";
constexpr double kOwnVersion = 12.00;

// The value after the key (the key at the start or after '&'), up to '&'.
std::string FieldValue(const char* text, const char* key) {
    const std::size_t keyLength = std::strlen(key);
    for (const char* p = std::strstr(text, key); p; p = std::strstr(p + 1, key)) {
        const char* value = p + keyLength;
        const char* end = std::strchr(value, '&');
        return std::string(value, end ? static_cast<std::size_t>(end - value) : std::strlen(value));
    }
    return {};
}

// The web site's host, as the messages name it.
std::string WebHost() {
    LShortString host;
    LEndpointTable::Get(kEndpointWeb, host);
    return host.c_str();
}

bool OpenProductPage() {
    const std::optional<std::string> url = LEndpointUrl(kEndpointWeb, kLProductPagePath);
    return url && OpenURL(url->c_str());
}

std::time_t LocalMidnight(int year, int month, int day) {
    LDateTime date;
    return date.Set(year, month, day, 0, 0, 0);
}

void WriteInt64(const char* section, const char* name, long long value) {
    SettingsWriteStringCurrentUser(section, name, std::to_string(value).c_str());
}

void NotSetUp(void* ownerView) {
    LMessageBoxParams box;
    box.Init(ownerView,
             "Checking for updates is not set up: no update server is configured in the \"Endpoints\" settings.",
             "No Version Information");
    LMessageBox(box);
}

}  // namespace

// Resets info first, so after an early return it holds defaults and nothing from an earlier call.
// All three fields must be present and not empty, yet download is only required and not kept. A
// version such as "12.01b" yields 12.01, because parsing stops at the first character that does
// not belong to the number.
bool ParseVersionInfo(const char* text, LVersionInfo& info) {
    info = LVersionInfo{};
    if (!text) return false;
    const std::string version = FieldValue(text, "version=");
    const std::string page = FieldValue(text, "info=");
    const std::string download = FieldValue(text, "download=");
    if (version.empty() || page.empty() || download.empty()) return false;
    // Leading number only, whatever the process locale.
    std::from_chars(version.data(), version.data() + version.size(), info.version);
    // One byte less than the buffer is copied, so a longer page address is cut and the last byte
    // is left alone.
    std::strncpy(info.info, page.c_str(), sizeof info.info - 1);
    return true;
}

bool LVersionCheckIsSetUp() {
    LShortString host;
    return LEndpointTable::Get(kEndpointNotifications, host);
}

LTaskResult FetchVersionInfo(LWaitable& observer, LVersionInfo& info) {
    info = LVersionInfo{};
    observer.SetStatusText("Checking for updated version...", 0);
    observer.SetStatusText("This should be quick. Please wait a moment...", 1);
    observer.SetProgress(0.0);
    // A cancel that came in before this point ends the check without a request being sent.
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    const std::optional<std::string> url = LEndpointUrl(kEndpointNotifications, kLVersionFilePath, nullptr, "http");
    if (!url) return LTaskResult::Failed;
    char reply[2048] = {};
    const LTaskResult result = LHttpGetSimple(observer, url->c_str(), reply, sizeof reply, kLVersionFetchTimeoutMs);
    // Passed on unchanged so that callers can tell a cancel, which they treat quietly, from a
    // failure.
    if (result != LTaskResult::Done) return result;
    // The fields are looked for in the body, after the reply's head.
    const char* body = std::strstr(reply, "\r\n\r\n");
    // The 4 skips the blank line's "\r\n\r\n" itself. A reply without one is parsed from its first
    // byte.
    if (!ParseVersionInfo(body ? body + 4 : reply, info)) return LTaskResult::Failed;
    observer.SetProgress(1.0);
    return LTaskResult::Done;
}

// Answers from the settings when they already name a newer version and fetches otherwise. *version
// is a result only together with Done: on a failure it may still hold the older stored value.
LTaskResult CheckNewerVersion(double* version, bool silent, const LVersionFetchRunner& inWindow) {
    *version = 0;
    // Stored in hundredths: 1210 means 12.10, which is above 12.00 and returns at once. A stored
    // 1200 is not newer, so the server is asked again.
    const int cached = SettingsReadInt("Settings", "NewerVersion", 0);
    if (cached != 0) {
        *version = cached / 100.0;
        if (*version > kOwnVersion) return LTaskResult::Done;
    }
    if (!LVersionCheckIsSetUp()) return LTaskResult::Failed;
    LVersionInfo info;
    LTaskResult result = LTaskResult::Failed;
    // Without a window to run in, the fetch runs right here on a plain wait object; otherwise
    // inWindow runs it and fills info.
    if (silent || !inWindow) {
        LWaitHandler wait;
        result = FetchVersionInfo(wait, info);
    } else {
        result = inWindow(info);
    }
    if (result != LTaskResult::Done) return result;
    // A hair above the product so that 12.01 is kept as 1201, not 1200.
    WriteInt64("Settings", "NewerVersion", static_cast<long long>(info.version * 100 + 1e-6));
    *version = info.version;
    return LTaskResult::Done;
}

// Shows a message for each outcome except a cancel and a newer version whose prompt is switched
// off. It needs inWindow to fetch: without a runner the result counts as Failed and the user reads
// that no information is available.
void ShowVersionCheck(void* ownerView, const LVersionFetchRunner& inWindow) {
    if (!LVersionCheckIsSetUp()) {
        NotSetUp(ownerView);
        return;
    }
    LVersionInfo info;
    const LTaskResult result = inWindow ? inWindow(info) : LTaskResult::Failed;
    if (result == LTaskResult::Cancelled) return;
    if (result != LTaskResult::Done) {
        LMessageBoxParams box;
        box.Init(ownerView, "Online version information for Tessary is not currently available.",
                 "No Version Information");
        LMessageBox(box);
        return;
    }
    if (info.version > kOwnVersion) {
        // The user's opt-out also holds for a check made by hand; it ends here without a message.
        if (LSettingSwitchIsOn("Settings", "PromptUpdateDisabled")) return;
        if (LMessageBoxAsk(ownerView,
                           "An updated version of Tessary is now available for download online. Do you want to see "
                           "more information about the new version?",
                           "Updated Version Available", "View", "Cancel")) {
            // The page comes from the reply: only web addresses are opened.
            if (std::strncmp(info.info, "https://", 8) == 0 || std::strncmp(info.info, "http://", 7) == 0)
                OpenURL(info.info);
        }
        return;
    }
    if (LMessageBoxAsk(ownerView,
                       "You are using the current version.\r\n\r\nSign up to the Orvel Version Update Newsletter "
                       "today to be notified of future releases.",
                       "Version Current", "Sign Up", "Maybe Later")) {
        LGetProductServices().OpenNewsletterPage();
    }
    // This second question follows whatever the answer to the newsletter was.
    LMessageBoxParams follow;
    follow.Init(ownerView,
                "Sign up to follow Orvel Software for automatic, instant program release notifications of new "
                "versions.",
                "Follow Orvel Software Releases");
    follow.button1.Set("Follow version updates on Facebook");
    follow.button2.Set("Follow version updates on Twitter");
    follow.button3.Set("Cancel");
    // The answer is the number of the button, counted from 1; any other value, Cancel included,
    // just closes the box.
    switch (LMessageBox(follow)) {
    case 1:
        LOpenShareLink(9320);
        break;
    case 2:
        if (const std::optional<std::string> url = LEndpointUrl(kEndpointTwitter, "/orvelsoftware"))
            OpenURL(url->c_str());
        break;
    default:
        break;
    }
}

// Takes the date apart by position: in "May 15 2025" the first three letters match entry 4 of the
// table, giving month 5, and the text from offset 4 on, "15 2025", gives day and year. The result
// is the start of that day.
std::time_t GetBuildDate() {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 1;
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(kBuildDate, kMonths[i], 3) == 0) month = i + 1;
    }
    int day = 0, year = 0;
    std::sscanf(kBuildDate + 4, "%d %d", &day, &year);
    return LocalMidnight(year, month, day);
}

// Moves a local time by whole months and keeps the time of day. The day is cut to the length of
// the target month, so August 31 plus 6 months falls on the last day of February.
std::time_t AddMonths(std::time_t time, int months) {
    struct tm local {};
    localtime_r(&time, &local);
    const int total = local.tm_mon + months;
    // tm_mon counts from 0: November (10) plus 18 months is 28, which gives 2 more years and,
    // below, 28 % 12 + 1 = 5, May. Division rounds toward zero, so a negative total is first
    // lowered by 11: -1 gives -12 / 12 = -1 and month 12, December of the year before.
    const int year = local.tm_year + 1900 + (total >= 0 ? total / 12 : (total - 11) / 12);
    const int month = ((total % 12) + 12) % 12 + 1;
    const int day = std::min(local.tm_mday, LDateTime::DaysInMonth(year, month));
    LDateTime date;
    return date.Set(year, month, day, local.tm_hour, local.tm_min, local.tm_sec);
}

// Maps the running macOS version to a release date. Systems up to 10.8 share one date, and
// versions beyond the tables get the largest time_t, which callers must test for before they
// calculate with it.
std::time_t GetOsReleaseDate() {
    int major = 0, minor = 0, patch = 0;
    GetSystemVersion(&major, &minor, &patch);
    if (major == 10) {
        static const int kDates[][3] = {{2013, 10, 22}, {2014, 10, 16}, {2015, 9, 30}, {2016, 9, 20},
                                        {2017, 9, 25},  {2018, 9, 24},  {2019, 10, 7}};
        if (minor <= 8) return LocalMidnight(2012, 7, 25);
        // The first row belongs to 10.9, so 10.13 reads row 4, September 25, 2017.
        if (minor <= 15) return LocalMidnight(kDates[minor - 9][0], kDates[minor - 9][1], kDates[minor - 9][2]);
        return std::numeric_limits<std::time_t>::max();
    }
    if (major < 10) return LocalMidnight(2012, 7, 25);
    static const int kDates[][3] = {{2020, 11, 12}, {2021, 10, 25}, {2022, 10, 24}, {2023, 9, 26}, {2024, 9, 16}};
    // The first row belongs to macOS 11. A new row needs the limit of 15 raised with it, or it is
    // not reached.
    if (major <= 15) return LocalMidnight(kDates[major - 11][0], kDates[major - 11][1], kDates[major - 11][2]);
    return std::numeric_limits<std::time_t>::max();
}

// Returns 0 when the user cancelled the fetch, chose to get the new version, or runs a system that
// needs a newer one; in all other cases 1. The tests on dates and settings come first, so most of
// the reasons not to ask are settled before any network access.
int StartupVersionCheck(bool required, const LVersionFetchRunner& inWindow) {
    int major = 0, minor = 0, patch = 0;
    GetSystemVersion(&major, &minor, &patch);
    // One number per system version, such as 1405 for 14.5, so that it can be compared with the
    // stored "OSCheck".
    const int os = major * 100 + minor;
    const std::time_t now = static_cast<std::time_t>(LSecondsNow());
    const std::time_t build = GetBuildDate();
    const bool crashed = LSettingSwitchIsOn("Settings", "VersionCheckAfterCrash");
    // Used up as soon as it is read, so one recorded crash leads to at most one early check.
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "VersionCheckAfterCrash");

    const bool pastSixMonths = now > AddMonths(build, 6);
    // 2419200 seconds are 28 days. The limit applies only during the first six months after the
    // build; later, recent is false and a crash is enough by itself.
    const bool recent = !pastSixMonths && SettingsReadInt64("Settings", "LastCrashCheck", 0) >= now - 2419200;
    if (crashed && (pastSixMonths || !recent)) {
        WriteInt64("Settings", "LastCrashCheck", static_cast<long long>(now));
    } else {
        // Without a crash to act on, nothing is asked until 18 months after the build, for May 15,
        // 2025 from November 15, 2026 on, and then not again for a system version already
        // recorded.
        if (now < AddMonths(build, 18)) return 1;
        if (SettingsReadInt("Settings", "OSCheck", 0) == os) return 1;
    }
    const bool tooNew = required && major >= 16;
    if (!tooNew) {
        const std::time_t release = GetOsReleaseDate();
        // The largest time_t is ruled out first because AddMonths could not convert it to a
        // calendar date. A system released 60 months ago or earlier is not checked: for macOS 11,
        // from November 12, 2025 on.
        if (release != std::numeric_limits<std::time_t>::max() && now >= AddMonths(release, 60)) return 1;
    }
    double version = 0;
    const LTaskResult result = CheckNewerVersion(&version, false, inWindow);
    // A cancel and a failure differ here: a failed check, for instance without a configured
    // server, lets the caller go on with 1.
    if (result == LTaskResult::Cancelled) return 0;
    if (result != LTaskResult::Done) return 1;
    if (!(version > kOwnVersion)) {
        // Recorded only after an answer from the check, so a failed attempt is repeated at a later
        // start.
        SettingsWriteStringCurrentUser("Settings", "OSCheck", std::to_string(os).c_str());
        return 1;
    }
    const std::string host = WebHost();
    if (tooNew) {
        LString text;
        text.Format("This version of %s (v %s) will only work on macOS %s or earlier. A newer version is available "
                    "for download on %s.",
                    "Tessary", kLProductVersion, "15.1", host.c_str());
        if (LMessageBoxAsk(nullptr, text.c_str(), "Updated Version Required", "Get New Version", "Cancel"))
            OpenProductPage();
        // "OSCheck" is left unwritten on this path, so the message can come again at the next
        // start.
        return 0;
    }
    // Written before the opt-out is looked at and before the question, so a suppressed or declined
    // prompt also counts as done for this system version.
    SettingsWriteStringCurrentUser("Settings", "OSCheck", std::to_string(os).c_str());
    if (LSettingSwitchIsOn("Settings", "PromptUpdateDisabled")) return 1;
    LString text;
    text.Format("New features and bug fixes have been added to Tessary.\n\nDownload the new version from %s.",
                host.c_str());
    if (LMessageBoxAsk(nullptr, text.c_str(), "Updated Version Available", "Get New Version", "Maybe later")) {
        OpenProductPage();
        return 0;
    }
    return 1;
}
