/*
 * Groups the suite's fixed task table into tabs and panels, builds the addresses of its web pages
 * and counts use in the settings. Both panels are filled through LAddSuiteTask, so they share the
 * same grouping, order and exclusion of this program's own tasks. The address functions answer an
 * empty string when no address can be made. Counts are kept as running totals and as one numbered
 * section per combination of program, tab and task.
 */
#include "services/suite/LSuiteCatalogue.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>

#include "foundation/codecs/LUrlCodec.h"
#include "foundation/settings/Settings.h"
#include "foundation/system/LApplications.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/mail/LEmailDefaults.h"
#include "services/LProductQuery.h"

namespace {

constexpr std::size_t kFeaturedCount = 3;
constexpr const char kLinksSection[] = "SuiteUsage/Links";

// The panel order: a before b.
bool ComesBefore(const LLauncherGroup& a, const LLauncherGroup& b) {
    // Programs not yet installed come first. Within each half a higher rank goes first and rank 0
    // counts as unranked, after the ranked ones and sorted by name: ranks 0, 5 and 9 come out as
    // 9, 5, 0. Equal ranks other than 0 compare as neither before the other.
    if (a.installed != b.installed) return !a.installed;
    const std::int32_t ra = a.program->rank, rb = b.program->rank;
    if (ra != 0 && rb != 0 && ra != rb) return ra > rb;
    if ((ra != 0) != (rb != 0)) return ra != 0;
    if (ra == 0 && rb == 0) return strcasecmp(a.program->fullName, b.program->fullName) < 0;
    return false;
}

std::string Encoded(const char* text, std::size_t limit) {
    std::string result;
    LUrlEncodeAppendLimited(result, text, limit);
    return result;
}

std::string Host(const char* endpoint) {
    LShortString host;
    return LEndpointTable::Get(endpoint, host) ? std::string(host.c_str()) : std::string();
}

}  // namespace

// The result begins with "&", so it only fits behind another query parameter. Without an account
// nothing is added, not even an empty parameter.
std::string LSuiteEmailParam(const char* account) {
    if (!account || !account[0]) return {};
    return "&email=" + Encoded(account, 8193);
}

std::string LSuiteEmailParam() {
    char host[kLShortStringSize] = {}, address[kLShortStringSize] = {};
    if (!ReadInternetConfigMailPrefs(host, address)) return {};
    return LSuiteEmailParam(address);
}

// Tabs come in the order of their first row in the table. Names differing only in case are one
// tab, spelled as first met.
std::vector<std::string> LSuiteTabNames() {
    std::vector<std::string> tabs;
    for (const LSuiteTask& row : kLSuiteTasks) {
        const bool seen = std::any_of(tabs.begin(), tabs.end(),
                                      [&](const std::string& t) { return strcasecmp(t.c_str(), row.tab) == 0; });
        if (!seen) tabs.emplace_back(row.tab);
    }
    return tabs;
}

// Unlike the tab names' own check, this comparison minds case. A null or unknown name gives 0, the
// first tab; an empty list gives 0 too, so the caller must check for that before indexing.
std::size_t LSuiteTabIndex(const std::vector<std::string>& tabs, const char* wanted) {
    for (std::size_t i = 0; wanted && i < tabs.size(); ++i) {
        if (tabs[i] == wanted) return i;
    }
    return 0;
}

// The group keeps the address of the row, so the row has to outlive the groups, as those of the
// fixed table do.
void LAddSuiteTask(std::vector<LLauncherGroup>& groups, const LSuiteTask& row, bool openedWithoutWindow,
                   const std::function<bool(const char*)>& installed) {
    const LSuiteProgram* program = LFindSuiteProgram(row.shortName);
    if (!program) return;
    // This program's own tasks are left out unless the suite was opened without a window.
    if (!openedWithoutWindow && strcasecmp(program->shortName, kLSuiteOwnProgram) == 0) return;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const LLauncherGroup& g) { return g.program == program; });
    if (group == groups.end()) {
        LLauncherGroup made;
        made.program = program;
        // Asked once, when the program's first task makes the group; later tasks reuse the answer.
        // Without a callback the program counts as not installed.
        made.installed = installed ? installed(program->shortName) : false;
        // Inserting before the first group it precedes keeps the list sorted at each step, and
        // groups that compare equal stay in order of arrival.
        const auto at = std::find_if(groups.begin(), groups.end(),
                                     [&](const LLauncherGroup& g) { return ComesBefore(made, g); });
        // The insertion can move the vector's storage, so the iterator it returns is the one to go
        // on with.
        group = groups.insert(at, std::move(made));
    }
    group->tasks.push_back(&row);
}

LSuitePanels LFillSuitePanels(const char* tab, bool openedWithoutWindow, const std::function<int()>& random,
                              const std::function<bool(const char*)>& installed) {
    LSuitePanels panels;
    std::vector<const LSuiteTask*> rows;
    // Without a tab no row is picked, and both panels stay empty.
    for (const LSuiteTask& row : kLSuiteTasks) {
        if (tab && strcasecmp(row.tab, tab) == 0) rows.push_back(&row);
    }
    for (const LSuiteTask* row : rows) LAddSuiteTask(panels.list, *row, openedWithoutWindow, installed);
    // Capping at the number of rows lets the drawing loop end: with two rows only two different
    // ones can be found. With no rows the loop is skipped, so there is no division by zero.
    const std::size_t wanted = std::min(kFeaturedCount, rows.size());
    std::vector<std::size_t> chosen;
    while (chosen.size() < wanted) {
        const std::size_t index = static_cast<std::size_t>(random()) % rows.size();
        // A row drawn twice is drawn again; with 7 rows, 11 and 4 both mean row 4. The random
        // source must therefore vary, or the loop would not end.
        if (std::find(chosen.begin(), chosen.end(), index) != chosen.end()) continue;
        chosen.push_back(index);
        // A chosen row still counts when its program is unknown or left out, so the featured panel
        // can hold fewer than three tasks.
        LAddSuiteTask(panels.featured, *rows[index], openedWithoutWindow, installed);
    }
    return panels;
}

std::string LSuiteSearchUrl(const char* keywords) {
    std::string text = keywords ? keywords : "";
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    text = text.substr(start);
    // Keywords made only of spaces and tabs count as none and give no address.
    if (text.empty()) return {};
    const std::string query =
        "q=" + Encoded(text.c_str(), 259) + "&site=" + Host(kEndpointWebSecond) + LSuiteEmailParam();
    return LEndpointUrl(kEndpointWeb, "/search.html", query.c_str()).value_or("");
}

std::string LSuiteProductListUrl() { return LEndpointUrl(kEndpointWeb, "/software/index.html").value_or(""); }

std::string LSuiteDiscountUrl() {
    const std::optional<std::string> page = LEndpointUrl(kEndpointWeb, "/software/discount.html");
    // Stops before anything is appended, so the result is never a lone string of parameters.
    if (!page) return {};
    LString url(page->c_str());
    AppendProductQueryParams(url);
    // This part begins with "&" and therefore goes behind the product parameters.
    url.Append(LSuiteEmailParam().c_str());
    return url.c_str();
}

std::string LSuiteHomeUrl() {
    LString url;
    return MakeWebsitePageUrl(url, "+index") ? std::string(url.c_str()) : std::string();
}

std::string LSuiteNewsletterUrl() {
    const std::string query =
        "software=Tessary&appname=" + Encoded(kLProductFullName, 259) + "&version=12.00MAC" + LSuiteEmailParam();
    const std::optional<std::string> page = LEndpointUrl(kEndpointWeb, "/software/newsletter.html", query.c_str());
    if (!page) return {};
    LString url(page->c_str());
    AppendRefDataParam(url);
    return url.c_str();
}

// A leading "+" in the web word selects the main site and is not part of the path: "+abc" leads to
// /abc/index.html there, "abc" to the same path on the second site.
std::string LSuiteProgramPageUrl(const LSuiteProgram& program) {
    const char* word = program.webWord;
    const bool main = word[0] == '+';
    if (main) ++word;
    const std::string path = "/" + std::string(word) + "/index.html";
    return LEndpointUrl(main ? kEndpointWeb : kEndpointWebSecond, path.c_str(), "ref=orvelsuite").value_or("");
}

// The total is stored as text, and a missing entry counts as 0: a stored 41 with an amount of 1 is
// written back as "42".
void LCountSuiteUsage(const char* name, long long amount) {
    SettingsWriteStringCurrentUser("SuiteUsage", name,
                                   std::to_string(SettingsReadInt64("SuiteUsage", name, 0) + amount).c_str());
}

void CountSuiteLinkUse(const char* shortName, const char* tab, const char* task, bool installed) {
    LCountSuiteUsage(installed ? "ar" : "ai");
    char entry[kSettingsTextSize] = {};
    char after[kSettingsTextSize] = {};
    const std::string prefix = std::string(kLinksSection) + "/";
    while (SettingsEnumSubkeys(LSettingsUser::Current, prefix.c_str(), after, entry)) {
        // The search continues from the name in after, so copying the entry just found moves it on
        // to the next section.
        std::strcpy(after, entry);
        const std::string section = std::string(kLinksSection) + "/" + entry;
        char lk[kSettingsTextSize], lt[kSettingsTextSize], lf[kSettingsTextSize];
        SettingsReadStringCurrentUser(section.c_str(), "lk", "", lk);
        SettingsReadStringCurrentUser(section.c_str(), "lt", "", lt);
        SettingsReadStringCurrentUser(section.c_str(), "lf", "", lf);
        // All three texts must match exactly, case included; otherwise the use gets a section of
        // its own.
        if (std::strcmp(lk, shortName) == 0 && std::strcmp(lt, tab) == 0 && std::strcmp(lf, task) == 0) {
            SettingsWriteStringCurrentUser(section.c_str(), "lc",
                                           std::to_string(SettingsReadInt(section.c_str(), "lc", 0) + 1).c_str());
            return;
        }
    }
    // Takes the lowest number without a section: where 1, 2 and 4 exist, the new one is 3.
    for (int number = 1;; ++number) {
        const std::string section = std::string(kLinksSection) + "/" + std::to_string(number);
        if (SettingsValueExists(LSettingsUser::Current, (section + "/").c_str())) continue;
        SettingsEnsureParents(LSettingsUser::Current, (section + "/lk").c_str());
        SettingsWriteStringCurrentUser(section.c_str(), "lk", shortName);
        SettingsWriteStringCurrentUser(section.c_str(), "lt", tab);
        SettingsWriteStringCurrentUser(section.c_str(), "lf", task);
        // Starts at 1 because the present use is already the first.
        SettingsWriteStringCurrentUser(section.c_str(), "lc", "1");
        return;
    }
}
