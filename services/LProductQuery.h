#pragma once
// The addresses of the maker's pages and the query parameters they carry:
// the web and help pages, the product query parameters (program, version,
// installation id, system), the usage-statistics parameters (a sample of the
// usage counts, one "UsageStats" counter, one "UsageStatsChoice" counter,
// days of use, used keys) and the referral data.
//
// Hosts come from the endpoint table; a builder answers false and leaves
// nothing usable when its host is not configured. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LString.h"

inline constexpr const char* kLProductVersion = "12.00";
inline constexpr int kLProductVersionNumber = 1200;
inline constexpr int kLProductBuildNumber = 842985;
inline constexpr const char* kLProductFullName = "Tessary File Compression";

// "https://<host>/<page>.html": a page name starting with "+" is on the
// maker's main web host (without the "+"), any other on its second host.
bool MakeWebsitePageUrl(LString& out, const char* page);
// The folder of the help pages that come with the program.
bool GetLocalHelpFolder(LShortString& out);
// "http://<help host>/help/en/tessary/mac[/beta]/<topic>.html", followed
// (unless beta) by the product, usage and "&days=..&runs=.." parameters.
bool MakeOnlineHelpUrl(LString& out, const char* topic, bool beta);
// The address the help command opens: "file://" and the local page when
// the help folder has "<topic>.html", else the online page.
bool GetHelpTopicUrl(LString& out, const char* topic);

// A table of web pages by command id: the entry at index id - 9021 (ids
// 9021, 9022, ... give entries 0, 1, ...); its page name becomes the
// address of MakeWebsitePageUrl.
struct LHelpLinkEntry {
    std::int32_t command;
    const char* page;
};
class LHelpLinks {
public:
    static constexpr std::int32_t kFirstCommand = 9021;
    LHelpLinks(const LHelpLinkEntry* entries, int count) : entries_(entries), count_(count) {}
    // Opens the page of the command; false when the id is outside the table
    // or the page's host is not configured.
    bool Open(std::int32_t command) const;

private:
    const LHelpLinkEntry* entries_;
    int count_;
};

// Whole days since "Settings"/"InstallDateFirst", rounded; false (0) when
// that is not set.
bool DaysSinceFirstInstall(int* days);

// One value of the section chosen at random among its names that are not
// skipped: its name and its value as a decimal integer; false when there is
// none.
bool PickRandomPreference(LShortString& name, int* value, const char* section, const std::vector<std::string>& skip);
// "&usagestats=<name>%28<value>%29" of one "UsageStats" counter (never
// "LastFailed" or "LastFailedReason"); false and empty without one.
bool GetUsageStatsParam(LString& out);
// The same as "&usechoice=..." of one "UsageStatsChoice" counter.
bool GetUseChoiceParam(LString& out);
// "&usage=KKKKCC" of one used entry of the usage-count table,
// "&usagestats=", "&usechoice=", "&daysusedprogram=" and "&usedkeys=", each
// when it has something to say.
void AppendUsageParams(LString& out);

// "Software"/"RefData" percent-encoded; false when empty.
bool GetReferralParam(LString& out);
// "?software=Tessary&appname=...&version=12.00MAC&...&iid=...&osver=..."
void AppendProductQueryParams(LString& out);
// "&refdata=" and the referral data when there is any.
void AppendRefDataParam(LString& out);

