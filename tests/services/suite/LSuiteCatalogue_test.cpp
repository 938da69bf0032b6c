// The suite's catalogue: tabs, panel order, featured tasks from a seeded
// source, the link addresses and the usage counters.

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <string>

#include "foundation/settings/Settings.h"
#include "services/suite/LSuiteCatalogue.h"

namespace {

// Reduces the groups to their programs' short names, so a whole panel order is compared in one
// EXPECT and a failure prints both lists.
std::vector<std::string> Names(const std::vector<LLauncherGroup>& groups) {
    std::vector<std::string> names;
    for (const LLauncherGroup& g : groups) names.emplace_back(g.program->shortName);
    return names;
}

// With this answer for the installed query the panel order does not depend on what the test
// machine has installed.
bool NothingInstalled(const char*) { return false; }

// Draws 0, 1, 2, ... one after the other.
std::function<int()> Counting() {
    // The counter lives in the closure, which is why the lambda is mutable; each call of
    // Counting() hands out a source that begins at 0 again.
    return [n = 0]() mutable { return n++; };
}

}  // namespace

TEST(SuiteCatalogue, TabsInTheOrderTheyFirstOccur) {
    EXPECT_EQ(LSuiteTabNames(), (std::vector<std::string>{"Popular", "Audio", "Dictation", "Business", "Video",
                                                          "Graphics", "Utilities", "Converters"}));
    const auto tabs = LSuiteTabNames();
    EXPECT_EQ(LSuiteTabIndex(tabs, "Converters"), 7u);
    // An unknown name gives 0, the index of "Popular" as well, so a caller cannot tell the two
    // apart by the result.
    EXPECT_EQ(LSuiteTabIndex(tabs, "No such tab"), 0u);
    // Every task names a program of the table; the last row is this program's.
    for (const LSuiteTask& row : kLSuiteTasks) EXPECT_NE(LFindSuiteProgram(row.shortName), nullptr) << row.shortName;
    EXPECT_STREQ(kLSuiteTasks[kLSuiteTaskCount - 1].task, "Easily Compress Files & Folders");
}

TEST(SuiteCatalogue, FeaturedTasksAreDistinctDrawsOfTheTab) {
    // A scripted source: repeated draws are drawn again.
    std::deque<int> draws = {0, 0, 5, 5, 0, 9};
    // The tab is asked for as "popular" although it is listed as "Popular": the name is matched
    // without regard to case. Of the six draws 0, 5 and 9 are taken, while the second 0, the
    // second 5 and the third 0 are repeats and are drawn again. The source must not be asked a
    // seventh time, as front() on an empty deque is undefined.
    const LSuitePanels scripted = LFillSuitePanels("popular", true, [&] {
        const int d = draws.front();
        draws.pop_front();
        return d;
    }, NothingInstalled);
    std::vector<std::string> featured;
    for (const LLauncherGroup& g : scripted.featured) featured.emplace_back(g.tasks[0]->task);
    // Rows 0, 5 and 9 of the tab, each program its own group, in panel order.
    EXPECT_EQ(featured, (std::vector<std::string>{"Edit audio recordings", "Keep business accounts",
                                                  "Mix multitrack music"}));
    // An empty deque shows that the three repeats really were consumed and not skipped over.
    EXPECT_TRUE(draws.empty());

    // A seeded source always gives three distinct tasks of the tab.
    std::mt19937 generator(42);
    // The runs share one generator, so they see different draws, yet the sequence is the same at
    // each execution because mt19937 with a fixed seed is fully specified.
    for (int run = 0; run < 20; ++run) {
        // Draws reach up to 999, so the fill has to cope with numbers far beyond the rows of the
        // tab.
        const LSuitePanels panels = LFillSuitePanels("Dictation", true, [&] { return int(generator() % 1000); },
                                                     NothingInstalled);
        std::set<const LSuiteTask*> tasks;
        // Two drawn tasks may belong to one program and then share a group, so the tasks are
        // collected rather than the groups counted. The set holds row addresses: a task drawn
        // twice would leave fewer than three.
        for (const LLauncherGroup& g : panels.featured) tasks.insert(g.tasks.begin(), g.tasks.end());
        EXPECT_EQ(tasks.size(), 3u);
        for (const LSuiteTask* t : tasks) EXPECT_STREQ(t->tab, "Dictation");
    }
}

TEST(SuiteCatalogue, PanelOrderAndThisProgramsOwnRow) {
    // Not installed first; then by rank (higher first), ranked before
    // unranked, unranked by full name.
    const auto installed = [](const char* name) { return std::string(name) == "Tonewise"; };
    // The two calls differ in the second argument alone. With false the list leaves out Tessary,
    // this program's own row; with true the row appears, sorted after Docshift and before the
    // installed Tonewise.
    const LSuitePanels withWindow = LFillSuitePanels("Converters", false, Counting(), installed);
    EXPECT_EQ(Names(withWindow.list), (std::vector<std::string>{"Vidshift", "Photoshift", "Docshift", "Tonewise"}));
    const LSuitePanels withoutWindow = LFillSuitePanels("Converters", true, Counting(), installed);
    EXPECT_EQ(Names(withoutWindow.list),
              (std::vector<std::string>{"Vidshift", "Photoshift", "Docshift", "Tessary", "Tonewise"}));
    // Tonewise is last because the query reports it as installed, and its group carries that
    // answer along.
    EXPECT_TRUE(withoutWindow.list.back().installed);
    // A program's tasks of the tab stay together in its group, in table order.
    const LSuitePanels audio = LFillSuitePanels("Audio", false, Counting(), NothingInstalled);
    // One side is a std::string so that the text is compared and not two addresses. Both ASSERTs
    // stop the test before tasks[2] could be read out of range.
    ASSERT_EQ(audio.list[0].program->shortName, std::string("Audiora"));
    ASSERT_EQ(audio.list[0].tasks.size(), 3u);
    EXPECT_STREQ(audio.list[0].tasks[2]->task, "Add effects to audio");
}

TEST(SuiteCatalogue, LinkAddresses) {
    // The link builders take their hosts from these two settings, which are removed again at the
    // end so that later tests do not see them.
    SettingsWriteStringCurrentUser("Endpoints", "web", "www.example.test");
    SettingsWriteStringCurrentUser("Endpoints", "web2", "www.example2.test");
    // The outer blanks are trimmed, the inner one becomes %20 and the '&' becomes %26, as it would
    // otherwise start a new parameter. A term of blanks gives an empty address instead of an empty
    // search.
    EXPECT_EQ(LSuiteSearchUrl("  a b&c "), "https://www.example.test/search.html?q=a%20b%26c&site=www.example2.test");
    EXPECT_EQ(LSuiteSearchUrl("   "), "");
    EXPECT_EQ(LSuiteProductListUrl(), "https://www.example.test/software/index.html");
    EXPECT_EQ(LSuiteHomeUrl(), "https://www.example.test/index.html");
    // Referral data left by an earlier run would add "&refdata=" to the address, so it is cleared
    // first.
    SettingsDeleteValue(LSettingsUser::Current, "Software", "RefData");
    EXPECT_EQ(LSuiteNewsletterUrl(), "https://www.example.test/software/newsletter.html?software=Tessary&appname="
                                     "Tessary%20File%20Compression&version=12.00MAC");
    // The newsletter carries the referral data, the discount page the
    // product parameters.
    SettingsWriteStringCurrentUser("Software", "RefData", "ref=a b");
    // The '=' inside the value is escaped too, so "ref=a b" arrives as one value of refdata.
    EXPECT_EQ(LSuiteNewsletterUrl(), "https://www.example.test/software/newsletter.html?software=Tessary&appname="
                                     "Tessary%20File%20Compression&version=12.00MAC&refdata=ref%3Da%20b");
    SettingsDeleteValue(LSettingsUser::Current, "Software", "RefData");
    const std::string discount = LSuiteDiscountUrl();
    // rfind with position 0 tests for a prefix. What follows it is checked for the presence of its
    // parameters, without fixing their values.
    EXPECT_EQ(discount.rfind("https://www.example.test/software/discount.html?software=Tessary&appname="
                             "Tessary%20File%20Compression&version=12.00MAC&appbits=64", 0), 0u) << discount;
    EXPECT_NE(discount.find("&iid="), std::string::npos) << discount;
    EXPECT_NE(discount.find("&osver="), std::string::npos) << discount;
    // The lookup finds "Audiora" by its lower-case name; a null result would be dereferenced here.
    EXPECT_EQ(LSuiteProgramPageUrl(*LFindSuiteProgram("audiora")),
              "https://www.example.test/audiora/index.html?ref=orvelsuite");
    SettingsDeleteValue(LSettingsUser::Current, "Endpoints", "web");
    SettingsDeleteValue(LSettingsUser::Current, "Endpoints", "web2");
}

TEST(SuiteCatalogue, TheMailAccountTravelsPercentEncoded) {
    // A null and an empty account both leave the parameter out altogether. Other text is escaped
    // byte by byte, so the two UTF-8 bytes of the accented letter become %C3%A9.
    struct Case {
        const char* account;
        std::string param;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"ann@example.test", "&email=ann%40example.test"},
        // A '+' or '&' left bare would change the request.
        {"a+b&c=d@x.test", "&email=a%2Bb%26c%3Dd%40x.test"},
        {"\xC3\xA9 e@x.test", "&email=%C3%A9%20e%40x.test"},
    };
    // The account is replaced by a word in the message when it is null, since a null char pointer
    // must not be streamed.
    for (const Case& c : cases) EXPECT_EQ(LSuiteEmailParam(c.account), c.param) << (c.account ? c.account : "null");
    // The whole parameter stays within its 8,193 bytes, cutting no escape.
    const std::string param = LSuiteEmailParam(std::string(4000, '+').c_str());
    // 4,000 plus signs would need 12,000 bytes as escapes. 2,731 of them are kept, 2,731 x 3 =
    // 8,193 bytes after the "&email=", and the last one is still whole.
    EXPECT_EQ(param, "&email=" + [] {
        std::string text;
        for (int i = 0; i < 2731; ++i) text += "%2B";
        return text;
    }());
}

TEST(SuiteCatalogue, TheSameTaskClickedTwiceMakesOneLinkEntry) {
    // The counters and the numbered link entries must start from nothing, or the exact counts
    // below would depend on earlier runs.
    SettingsDeleteKey(LSettingsUser::Current, "SuiteUsage");
    // The last argument chooses the counter: the two calls with false end up in "ai", the one with
    // true in "ar".
    CountSuiteLinkUse("Audiora", "Audio", "Edit audio recordings", false);
    CountSuiteLinkUse("Audiora", "Audio", "Edit audio recordings", false);
    CountSuiteLinkUse("Tonewise", "Audio", "Convert audio file formats", true);
    EXPECT_EQ(SettingsReadInt("SuiteUsage", "ai", 0), 2);
    EXPECT_EQ(SettingsReadInt("SuiteUsage", "ar", 0), 1);
    // Entries are numbered from 1. The second identical click found entry 1 and raised its count
    // to 2, so Tonewise gets entry 2 and not 3.
    EXPECT_EQ(SettingsReadInt("SuiteUsage/Links/1", "lc", 0), 2);
    char text[kSettingsTextSize];
    SettingsReadStringCurrentUser("SuiteUsage/Links/1", "lf", "", text);
    EXPECT_STREQ(text, "Edit audio recordings");
    SettingsReadStringCurrentUser("SuiteUsage/Links/2", "lk", "", text);
    EXPECT_STREQ(text, "Tonewise");
    EXPECT_EQ(SettingsReadInt("SuiteUsage/Links/2", "lc", 0), 1);
}
