/*
 * Builds web and help addresses from the endpoint table, the settings and the usage counters, and
 * opens some of them. A help address prefers the local page and falls back to the online one. The
 * online address is put together in a fixed order: AppendProductQueryParams writes the "?" that
 * starts the query, and the other parts add "&" pairs behind it. Some of those pairs are drawn at
 * random, so two calls can give different addresses.
 */
#include "services/LProductQuery.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/files/LBundle.h"
#include "foundation/files/LOpenURL.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LSystemVersion.h"
#include "foundation/time/LClock.h"
#include "net/endpoints/LEndpointTable.h"
#include "services/LInstallId.h"
#include "services/LServiceRandom.h"
#include "services/LUsageCounts.h"

namespace {

std::string ReadText(const char* section, const char* name, const char* fallback = "") {
    LString value;
    SettingsReadValue(kSettingsCurrentUser, section, name, fallback, &value);
    return value.c_str();
}

// "&<key>=<name>%28<value>%29" of one counter of the section.
bool CounterParam(LString& out, const char* key, const char* section, const std::vector<std::string>& skip) {
    // Cleared first so that a failure leaves it empty; AppendUsageParams passes the same string
    // twice in a row.
    out = "";
    LShortString name;
    int value = 0;
    if (!PickRandomPreference(name, &value, section, skip)) return false;
    // "%%28" and "%%29" print as "%28" and "%29", the encoded parentheses: a counter "Saves" of 3
    // gives "&usagestats=Saves%283%29".
    out.AppendFormat("&%s=%s%%28%d%%29", key, name.c_str(), value);
    return true;
}

}  // namespace

bool MakeWebsitePageUrl(LString& out, const char* page) {
    out = "";
    // "+news" gives "/news.html" on the main host, "news" the same path on the second host. A null
    // page gives "/.html".
    const bool main = page && page[0] == '+';
    const std::string path = "/" + std::string(page ? page + (main ? 1 : 0) : "") + ".html";
    const std::optional<std::string> url = LEndpointUrl(main ? kEndpointWeb : kEndpointWebSecond, path.c_str());
    if (!url) return false;
    out = url->c_str();
    return true;
}

bool LHelpLinks::Open(std::int32_t command) const {
    // Widened before the subtraction so that a very small id cannot overflow. The entry is found
    // by position alone (9023 is entry 2) and its command field is not compared, so the table must
    // be in id order without gaps.
    const std::int64_t index = static_cast<std::int64_t>(command) - kFirstCommand;
    if (index < 0 || index >= count_ || !entries_) return false;
    LString address;
    return MakeWebsitePageUrl(address, entries_[index].page) && OpenURL(address.c_str());
}

bool GetLocalHelpFolder(LShortString& out) {
    LShortString resources;
    if (!LGetResourcesPath(resources)) return false;
    return out.Format("%s/help", resources.c_str());
}

bool MakeOnlineHelpUrl(LString& out, const char* topic, bool beta) {
    out = "";
    const std::string path = std::string("/help/en/tessary/mac") + (beta ? "/beta" : "") + "/" + (topic ? topic : "") + ".html";
    const std::optional<std::string> url = LEndpointUrl(kEndpointHelp, path.c_str(), nullptr, "http");
    if (!url) return false;
    out = url->c_str();
    if (beta) return true;
    // Must come before the other parameters, since it writes the "?".
    AppendProductQueryParams(out);
    AppendUsageParams(out);
    int days = 0;
    // The result can be ignored because days is 0 when no install date is set. The run count is
    // sent one higher than stored: 4 goes out as 5.
    DaysSinceFirstInstall(&days);
    out.AppendFormat("&days=%d&runs=%d", days, SettingsReadInt("Settings", "Runs", 0) + 1);
    return true;
}

bool GetHelpTopicUrl(LString& out, const char* topic) {
    LShortString folder;
    if (GetLocalHelpFolder(folder)) {
        LShortString file;
        struct stat info {};
        // Only a regular file counts; a folder of that name leads to the online page.
        if (file.Format("%s/%s.html", folder.c_str(), topic ? topic : "") && ::stat(file.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode)) {
            out.Format("file://%s", file.c_str());
            return true;
        }
    }
    return MakeOnlineHelpUrl(out, topic, false);
}

bool DaysSinceFirstInstall(int* days) {
    *days = 0;
    // The half day added below rounds to the nearest day: 129600 seconds are 1.5 days and give 2.
    const auto first = static_cast<std::int32_t>(SettingsReadInt64("Settings", "InstallDateFirst", 0));
    if (first == 0) return false;
    *days = static_cast<int>((static_cast<double>(LSecondsNow() - first) / 86400.0) + 0.5);
    return true;
}

bool PickRandomPreference(LShortString& name, int* value, const char* section, const std::vector<std::string>& skip) {
    *value = 0;
    name.Set("");
    std::vector<std::string> candidates;
    char found[kSettingsTextSize];
    for (int index = 0; SettingsEnumValues(kSettingsCurrentUser, found, &index, section, ""); ++index) {
        if (found[0] == '\0' || std::find(skip.begin(), skip.end(), found) != skip.end()) continue;
        // A name that is enumerated twice enters once, so each name has the same chance.
        if (std::find(candidates.begin(), candidates.end(), found) == candidates.end()) candidates.emplace_back(found);
    }
    if (candidates.empty()) return false;
    // The check for an empty list above also keeps this remainder from dividing by zero.
    const std::string& chosen = candidates[LServiceRandom() % candidates.size()];
    name.Set(chosen.c_str());
    *value = static_cast<int>(std::strtol(ReadText(section, chosen.c_str()).c_str(), nullptr, 10));
    return true;
}

bool GetUsageStatsParam(LString& out) {
    return CounterParam(out, "usagestats", "UsageStats", {"LastFailed", "LastFailedReason"});
}

bool GetUseChoiceParam(LString& out) { return CounterParam(out, "usechoice", "UsageStatsChoice", {}); }

void AppendUsageParams(LString& out) {
    const std::vector<LUsageCountEntry>& table = LUsageCountTable();
    // Used entries stand at the front of the table; the first one whose low 16 key bits are zero
    // ends them.
    std::size_t used = 0;
    while (used < table.size() && (table[used].key & 0xFFFF) != 0) ++used;
    if (used > 0) {
        const LUsageCountEntry& entry = table[LServiceRandom() % used];
        // The cap keeps the count at two hex digits: key 0x12 with count 300 gives
        // "&usage=0012FF".
        out.AppendFormat("&usage=%04X%02X", entry.key & 0xFFFF, std::min<std::uint32_t>(entry.count, 255));
    }
    LString param;
    if (GetUsageStatsParam(param)) out.Append(param);
    if (GetUseChoiceParam(param)) out.Append(param);
    const int daysUsed = SettingsReadInt("Settings", "DaysUsedProgram", 0);
    if (daysUsed > 0) out.AppendFormat("&daysusedprogram=%d", daysUsed);
    const std::string keys = ReadText("Settings", "UsedKeys");
    if (!keys.empty()) {
        out.Append("&usedkeys=");
        LUrlEncodeAppend(&out, keys.c_str());
    }
}

// Appends to out and then judges by its whole length, so out must be empty on entry.
bool GetReferralParam(LString& out) {
    LUrlEncodeAppend(&out, ReadText("Software", "RefData").c_str());
    return out.length > 0;
}

// Goes directly behind the path. The ref and svar parameters are left out when empty, while instby
// falls back to "dl".
void AppendProductQueryParams(LString& out) {
    LString appName;
    LUrlEncodeAppend(&appName, kLProductFullName);
    out.AppendFormat(
        "?software=Tessary&appname=%s&version=12.00MAC&appbits=64&base=zip&domain=orvelsoftware&buyoffer=zip"
        "&pclass=plus",
        appName.c_str());
    const std::string ref = ReadText("Software", "Ref");
    if (!ref.empty()) out.AppendFormat("&ref=%s", ref.c_str());
    out.AppendFormat("&instby=%s", ReadText("Software", "InstalledBy", "dl").c_str());
    LShortString iid;
    GetInstallId(iid);
    out.AppendFormat("&iid=%s", iid.c_str());
    out.AppendFormat("&help=%d", SettingsReadInt("Software", "HelpOpens", 0));
    int major = 0, minor = 0, patch = 0;
    GetSystemVersion(&major, &minor, &patch);
    out.AppendFormat("&osver=%u.%u.%u", unsigned(major), unsigned(minor), unsigned(patch));
    const std::string svar = ReadText("Software", "SVar");
    if (!svar.empty()) out.AppendFormat("&svar=%s", svar.c_str());
}

void AppendRefDataParam(LString& out) {
    LString refData;
    if (GetReferralParam(refData)) out.AppendFormat("&refdata=%s", refData.c_str());
}
