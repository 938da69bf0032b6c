/*
 * Keeps the run counters and decides from stored dates and flags whether a thanks page is due.
 * Both page functions go the same way: tests on the settings first, then the address through
 * PageAddress, the query parameters, and OpenURL. A showing is written back to the settings, which
 * carry the state from one run to the next, so a page that is not due or has no host leaves no
 * mark.
 */
#include "services/LRunStatistics.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/files/LOpenURL.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SharedSettings.h"
#include "foundation/time/LClock.h"
#include "net/endpoints/LEndpointTable.h"
#include "services/LProductQuery.h"
#include "services/LSettingSwitch.h"
#include "services/core/LStartFlags.h"

namespace {

void WriteInt(const char* section, const char* name, long long value) {
    SettingsWriteStringCurrentUser(section, name, std::to_string(value).c_str());
}

// "https://<product-pages host><path>"; false when the host is not set.
bool PageAddress(LString& out, const char* path) {
    const std::optional<std::string> url = LEndpointUrl(kEndpointProductPages, path);
    if (!url) return false;
    out = url->c_str();
    return true;
}

// The value after "<key>=" at the start of the text or after "&<key>=", up
// to the next '&' (at most 259 bytes).
std::string ReferralValue(const char* text, const char* key) {
    const std::string lead = std::string(key) + "=";
    const char* value = nullptr;
    if (std::string_view(text).starts_with(lead)) {
        value = text + lead.size();
    } else if (const char* found = std::strstr(text, ("&" + lead).c_str())) {
        // found points at the '&', which lead does not count, hence the extra 1: in "a=1&ref=x"
        // the match is at 3 and the value at 3 + 4 + 1 = 8.
        value = found + lead.size() + 1;
    }
    if (!value) return {};
    const char* end = std::strchr(value, '&');
    std::string result(value, end ? static_cast<std::size_t>(end - value) : std::strlen(value));
    if (result.size() > 259) result.resize(259);
    return result;
}

}  // namespace

void CountRuns() {
    // The 1LL widens the sum, so a stored INT_MAX cannot overflow.
    WriteInt("Settings", "Runs", SettingsReadInt("Settings", "Runs", 0) + 1LL);
    WriteInt("Settings", "RunsSinceLastInstall", SettingsReadInt("Settings", "RunsSinceLastInstall", 0) + 1LL);
}

void CountRelatedRuns(const std::function<void()>& offer) {
    // As unsigned, a stored -1 becomes the largest value and returns below together with 4 and up.
    const auto runs = static_cast<unsigned>(SharedSettingsReadInt("Settings", "RelatedRuns", 0));
    if (runs > 3) return;
    // Stored before the offer runs, so a count of 3 is already 4 by then and the offer is not
    // repeated.
    SharedSettingsSetValue("Settings", "RelatedRuns", std::to_string(runs + 1).c_str());
    if (runs == 3 && offer) offer();
}

bool ShowLongTermThanksPage() {
    const int stored = SettingsReadInt("Settings", "LongTermDays", 0);
    if (stored > 364) return false;
    const std::int64_t first = SettingsReadInt64("Settings", "InstallDateFirst", 0);
    if (first == 0) return false;
    // Rounded to the nearest day: 179.5 days already count as 180.
    const int days = static_cast<int>(static_cast<double>(LSecondsNow() - first) / 86400.0 + 0.5);
    // With 200 stored, days 201 to 364 are refused and 365 opens the page again. A first showing
    // at day 400 stores 400 and is also the last.
    if (days < 180 || (stored >= 180 && days < 365)) return false;
    LString address;
    if (!PageAddress(address, kLLongTermThanksPath)) return false;
    AppendProductQueryParams(address);
    AppendUsageParams(address);
    address.AppendFormat("&days=%d&runs=%d", days, SettingsReadInt("Settings", "Runs", 0) + 1);
    AppendRefDataParam(address);
    OpenURL(address.c_str());
    WriteInt("Settings", "LongTermDays", days);
    return true;
}

bool OpenThanksForTheWeekPage() {
    if (LSettingSwitchIsOn("Settings", "ThanksWeekShown")) return false;
    const std::int64_t installed = SettingsReadInt64("Settings", "InstallDate", 0);
    const std::int64_t now = LSecondsNow();
    // 604800 and 1209600 seconds are 7 and 14 days. A missing InstallDate reads as 0, which puts
    // now far past the end.
    if (now < installed + 604800 || now >= installed + 1209600) return false;
    if (IsScheduledLaunch()) return false;
    LString address;
    if (!PageAddress(address, kLWeeklyThanksPath)) return false;
    // Marked only once the address exists, so an unconfigured host does not use up the one
    // showing.
    SettingsWriteStringCurrentUser("Settings", "ThanksWeekShown", "1");
    AppendProductQueryParams(address);
    AppendUsageParams(address);
    AppendRefDataParam(address);
    OpenURL(address.c_str());
    return true;
}

const char* GetReferralWebHost() {
    char refData[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Software", "RefData", "", refData);
    const bool referred = refData[0] != '\0' && !ReferralValue(refData, "ref").empty() &&
                          !ReferralValue(refData, "refdate").empty();
    return referred ? kEndpointStore : kEndpointProductPages;
}

