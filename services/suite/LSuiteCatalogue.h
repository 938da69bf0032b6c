#pragma once
// What the suite dialog shows and where its links go: the tabs of the task
// table, the program groups of a tab in panel order, the featured tasks drawn
// at random, the addresses of the maker's pages, and the usage counters.

#include <functional>
#include <string>
#include <vector>

#include "services/core/LSuiteTables.h"

// One program shown in a launcher panel, with the tasks of the tab it does.
struct LLauncherGroup {
    const LSuiteProgram* program = nullptr;
    bool installed = false;  // taken when the group is made
    std::vector<const LSuiteTask*> tasks;
};

// What a launch click names: the program, and the task when the click was
// on a featured task (null for a program group of the task list).
struct LSuiteTile {
    const LSuiteProgram* program = nullptr;
    const LSuiteTask* task = nullptr;
};

// The tab names in the order in which they first occur (without case).
std::vector<std::string> LSuiteTabNames();
// The index of the tab named wanted (without case); 0 when none matches.
std::size_t LSuiteTabIndex(const std::vector<std::string>& tabs, const char* wanted);

// Whether a program of the suite is installed here: IsRelatedProgramInstalled
// (services/LRelatedPrograms.h) answers for its short name.

struct LSuitePanels {
    std::vector<LLauncherGroup> list;      // every task of the tab
    std::vector<LLauncherGroup> featured;  // up to three drawn at random
};

// Fills both panels for the tab: the tab's rows in table order, and
// min(3, count) distinct rows drawn with random (a draw that hits a row
// already chosen is drawn again). This program's own row is shown only when
// the suite was opened without a window. installed answers for a short name.
LSuitePanels LFillSuitePanels(const char* tab, bool openedWithoutWindow, const std::function<int()>& random,
                              const std::function<bool(const char*)>& installed);
// Adds the row to the groups in panel order: programs not installed before
// installed ones; then the higher non-zero rank first, ranked before unranked,
// unranked by full name without case.
void LAddSuiteTask(std::vector<LLauncherGroup>& groups, const LSuiteTask& row, bool openedWithoutWindow,
                   const std::function<bool(const char*)>& installed);

// The addresses of the dialog's links; "" when the maker's web host is not
// configured.
std::string LSuiteSearchUrl(const char* keywords);  // "" also for empty keywords
std::string LSuiteProductListUrl();
std::string LSuiteDiscountUrl();
std::string LSuiteHomeUrl();
std::string LSuiteNewsletterUrl();
std::string LSuiteProgramPageUrl(const LSuiteProgram& program);
// The mail account parameter of the search, newsletter and discount links:
// "&email=" and the account percent-encoded (at most 8,193 bytes), so that
// a '+' or '&' in an address stays part of it; "" without an account. The
// second form takes the account from the system's mail preferences.
std::string LSuiteEmailParam(const char* account);
std::string LSuiteEmailParam();

// "SuiteUsage": one more launch click ("ar" installed, "ai" not) and the
// click count of the link {short name, tab, task} in "SuiteUsage/Links".
void CountSuiteLinkUse(const char* shortName, const char* tab, const char* task, bool installed);
// One more to a "SuiteUsage" counter.
void LCountSuiteUsage(const char* name, long long amount = 1);
