// The end-of-run records: the usage-count file, the run counters, the
// long-term and weekly thanks pages (the clock injected, a URL recorder), the
// related-runs counter and the referral host.
#include "services/LRunStatistics.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "foundation/files/LStandardFolders.h"
#include "foundation/settings/SharedSettings.h"
#include "net/endpoints/LEndpointTable.h"
#include "services/LProductQuery.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/TestCa.h"

using namespace tessary::test;

namespace {

// The tests move the clock to this second plus a whole number of days, so an expected day count is
// exact and no rounding enters.
constexpr std::int64_t kInstalled = 1700000000;
constexpr std::int64_t kDay = 86400;

// The settings and the usage table outlive a single test, so both are emptied before each one.
// Marks such as LongTermDays or ThanksWeekShown left by one test would otherwise stop the next
// from opening its page.
class RunStatistics : public ::testing::Test {
protected:
    void SetUp() override {
        EnableNetTestMode();
        for (const char* section : {"Software", "Settings", "UsageStats", "UsageStatsChoice"})
            SettingsDeleteKey(kSettingsCurrentUser, section);
        LUsageCountTable().clear();
        // This id comes back as iid=TestIid0001 in the expected page addresses.
        Write("Software", "IID", "TestIid0001");
    }
    // The path is put together from the caches folder and the product's own file name constant, so
    // the tests write and lock the very file that LoadUsageCounts and SaveUsageCounts work on.
    static std::string CountsFile() {
        LShortString folder;
        GetCachesFolder(folder);
        return std::string(folder.c_str()) + "/" + kLUsageCountsFileName;
    }
    // Lays the file out as the loader expects it: a 4-byte count in the machine's byte order, then
    // the entries as they lie in memory. The count is passed separately from the vector so that a
    // test can make the two disagree.
    static void WriteCounts(std::uint32_t count, const std::vector<LUsageCountEntry>& entries) {
        std::string bytes(reinterpret_cast<const char*>(&count), 4);
        bytes.append(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(LUsageCountEntry));
        ASSERT_TRUE(WriteFile(CountsFile(), bytes));
    }
};

}  // namespace

TEST_F(RunStatistics, TheUsageCountFileKeepsAtMost256Entries) {
    std::vector<LUsageCountEntry> entries;
    // Key i with count 2i makes the position readable: index 255 must hold key 256 and count 512,
    // which shows that the first 256 entries are kept, in file order.
    for (std::uint32_t i = 1; i <= 300; ++i) entries.push_back({i, i * 2});
    WriteCounts(300, entries);
    LoadUsageCounts();
    ASSERT_EQ(LUsageCountTable().size(), 256u);
    EXPECT_EQ(LUsageCountTable()[255].key, 256u);
    EXPECT_EQ(LUsageCountTable()[255].count, 512u);
    SaveUsageCounts();
    // The table is emptied in between, so that the 256 entries found next can only have come from
    // the file.
    LUsageCountTable().clear();
    LoadUsageCounts();
    EXPECT_EQ(LUsageCountTable().size(), 256u) << "saved and loaded again";

    // One whole entry follows the header here, so an empty table shows that the stored count
    // decides and not the file's length.
    WriteCounts(0, {{9, 9}});
    LUsageCountTable().clear();
    LoadUsageCounts();
    EXPECT_TRUE(LUsageCountTable().empty()) << "a count of 0 loads nothing";

    // A file another program holds locked is neither read nor written.
    WriteCounts(1, {{5, 6}});
    const int holder = ::open(CountsFile().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // A flock lock belongs to the open file description, not to the process. A separate open of
    // the same file in this process therefore meets the lock just as another program would.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    LoadUsageCounts();
    EXPECT_TRUE(LUsageCountTable().empty());
    // Two entries that differ from the stored {5, 6} in number and key, so a write that got past
    // the lock would show in the final load.
    LUsageCountTable() = {{1, 1}, {2, 2}};
    SaveUsageCounts();
    ::close(holder);
    // Closing the descriptor released the lock, so this load can read the file again.
    LUsageCountTable().clear();
    LoadUsageCounts();
    ASSERT_EQ(LUsageCountTable().size(), 1u) << "the locked file kept its one entry";
    EXPECT_EQ(LUsageCountTable()[0].key, 5u);
}

TEST_F(RunStatistics, TheLongTermThanksPageOpensAt180AndAt365DaysOnly) {
    ScopedEnv host("TESSARY_ENDPOINT_PRODUCT_PAGES", "pages.test");
    Write("Settings", "InstallDateFirst", std::to_string(kInstalled));
    // The address reports one run more than is stored: 41 here becomes runs=42.
    Write("Settings", "Runs", "41");
    FixedClock clock(0);
    UrlOpenRecorder browser;
    // The steps build on each other, because LongTermDays carries over. Once 180 is stored, days
    // 200 and 364 open nothing; day 365 opens the second page and stores 365, after which day 500
    // is quiet. Reordering the rows changes the expected results.
    struct Step {
        int day;
        bool opens;
        int stored;
    } steps[] = {{179, false, 0}, {180, true, 180}, {200, false, 180}, {364, false, 180},
                 {365, true, 365}, {500, false, 365}};
    for (const Step& step : steps) {
        // For day 180 this gives 1700000000 + 180 * 86400 = 1715552000.
        clock.Set(kInstalled + step.day * kDay);
        const std::size_t before = browser.opened().size();
        EXPECT_EQ(ShowLongTermThanksPage(), step.opens) << step.day;
        EXPECT_EQ(browser.opened().size() - before, step.opens ? 1u : 0u) << step.day;
        EXPECT_EQ(SettingsReadInt("Settings", "LongTermDays", 0), step.stored) << step.day;
    }
    ASSERT_EQ(browser.opened().size(), 2u);
    // The first recorded address belongs to the step at day 180, hence days=180.
    EXPECT_EQ(browser.opened()[0],
              "https://pages.test/software/thanksforusing.html?software=Tessary&appname=Tessary%20File%20Compression&version=12.00MAC"
              "&appbits=64&base=zip&domain=orvelsoftware&buyoffer=zip&pclass=plus&instby=dl&iid=TestIid0001&help=0"
              "&osver=12.0.0&days=180&runs=42");

    // A first run that ends only after day 364 opens it once.
    SettingsDeleteValue(kSettingsCurrentUser, "Settings", "LongTermDays");
    // With the mark deleted, day 400 counts as due although neither page was shown before. The
    // first call sets the mark again, which makes the second return false.
    clock.Set(kInstalled + 400 * kDay);
    EXPECT_TRUE(ShowLongTermThanksPage());
    EXPECT_FALSE(ShowLongTermThanksPage());
}

TEST_F(RunStatistics, TheWeeklyPageOpensOnceInTheSecondWeek) {
    ScopedEnv host("TESSARY_ENDPOINT_PRODUCT_PAGES", "pages.test");
    // The weekly page counts from InstallDate, while the long-term page above works from
    // InstallDateFirst alone.
    Write("Settings", "InstallDate", std::to_string(kInstalled));
    Write("Software", "RefData", "ref=x y&refdate=2");
    FixedClock clock(kInstalled + 6 * kDay);
    UrlOpenRecorder browser;
    EXPECT_FALSE(OpenThanksForTheWeekPage());
    // Day 14 is tried before day 7 on purpose. After a successful opening the page would be
    // refused for having been shown, and the upper end of the window would go untested.
    clock.Set(kInstalled + 14 * kDay);
    EXPECT_FALSE(OpenThanksForTheWeekPage());
    EXPECT_EQ(SettingsReadInt("Settings", "ThanksWeekShown", 0), 0);
    clock.Set(kInstalled + 7 * kDay);
    EXPECT_TRUE(OpenThanksForTheWeekPage());
    EXPECT_FALSE(OpenThanksForTheWeekPage()) << "once";
    ASSERT_EQ(browser.opened().size(), 1u);
    // RefData travels as a single parameter, so its own separators are escaped: = becomes %3D, the
    // space %20 and & %26.
    EXPECT_EQ(browser.opened()[0],
              "https://pages.test/software/thanksfortheweek.html?software=Tessary&appname=Tessary%20File%20Compression&version=12.00MAC"
              "&appbits=64&base=zip&domain=orvelsoftware&buyoffer=zip&pclass=plus&instby=dl&iid=TestIid0001&help=0"
              "&osver=12.0.0&refdata=ref%3Dx%20y%26refdate%3D2");
}

TEST_F(RunStatistics, WithoutTheProductPagesHostNoPageOpensAndNothingIsMarked) {
    Write("Settings", "InstallDate", std::to_string(kInstalled));
    Write("Settings", "InstallDateFirst", std::to_string(kInstalled));
    // Days 7 and 180 are days on which the tests above do get their page, so the absent host is
    // the only reason left for a refusal.
    FixedClock clock(kInstalled + 7 * kDay);
    UrlOpenRecorder browser;
    EXPECT_FALSE(OpenThanksForTheWeekPage());
    clock.Set(kInstalled + 180 * kDay);
    EXPECT_FALSE(ShowLongTermThanksPage());
    EXPECT_TRUE(browser.opened().empty());
    // A refusal for want of a host does not count as a showing, so both marks stay unset.
    EXPECT_EQ(SettingsReadInt("Settings", "ThanksWeekShown", 0), 0);
    EXPECT_EQ(SettingsReadInt("Settings", "LongTermDays", 0), 0);
}

TEST_F(RunStatistics, RunCountersAndTheRelatedRunsCounter) {
    CountRuns();
    CountRuns();
    EXPECT_EQ(SettingsReadInt("Settings", "Runs", 0), 2);
    EXPECT_EQ(SettingsReadInt("Settings", "RunsSinceLastInstall", 0), 2);

    int offers = 0;
    const auto offer = [&] { ++offers; };
    // The offers column is a running total over all rows. The offer is made once, on the step from
    // 3 to 4; a stored 4 stays 4 without a new offer, and -1 is left as it is.
    struct Step {
        const char* before;  // null: absent
        int after;
        int offers;
    } steps[] = {{nullptr, 1, 0}, {"2", 3, 0}, {"3", 4, 1}, {"4", 4, 1}, {"-1", -1, 1}};
    for (const Step& step : steps) {
        // A null row writes nothing and clears nothing, so it must come first, while the value is
        // still absent.
        if (step.before) {
            ASSERT_TRUE(SharedSettingsSetValue("Settings", "RelatedRuns", step.before));
        }
        CountRelatedRuns(offer);
        // The fallback 99 is none of the expected values, so a missing entry cannot pass for a
        // counted one.
        EXPECT_EQ(SharedSettingsReadInt("Settings", "RelatedRuns", 99), step.after) << (step.before ? step.before : "-");
        EXPECT_EQ(offers, step.offers);
    }
}

TEST_F(RunStatistics, TheReferralHostNeedsBothValuesAndIsNeverTheWebSite) {
    // The web site's host is set so that a fallback to it would show up as web.test in a result.
    ScopedEnv web("TESSARY_ENDPOINT_WEB", "web.test");
    // The store is chosen when ref has a value and refdate is present, in either order and among
    // other fields. Otherwise the product pages are chosen. The last row shows that a chosen store
    // without a host gives an empty name and does not fall back to pages.test.
    struct Case {
        const char* refData;
        const char* store;  // null: not configured
        const char* pages;
        const char* host;
    } cases[] = {
        {"", "store.test", "pages.test", "pages.test"},
        {"ref=abc&refdate=20240101", "store.test", "pages.test", "store.test"},
        {"x=1&ref=abc&refdate=2", "store.test", "pages.test", "store.test"},
        {"ref=abc", "store.test", "pages.test", "pages.test"},
        {"ref=&refdate=2", "store.test", "pages.test", "pages.test"},
        {"refdate=2&ref=", "store.test", "pages.test", "pages.test"},
        // Neither host set (the default): no host at all, never the web site.
        {"", nullptr, nullptr, ""},
        {"ref=abc&refdate=2", nullptr, "pages.test", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv store("TESSARY_ENDPOINT_STORE", c.store);
        ScopedEnv pages("TESSARY_ENDPOINT_PRODUCT_PAGES", c.pages);
        Write("Software", "RefData", c.refData);
        LShortString host;
        // GetReferralWebHost only picks an endpoint; the name comes from the table, which is why
        // the variables must be set before this call.
        LEndpointTable::Get(GetReferralWebHost(), host);
        EXPECT_STREQ(host.c_str(), c.host) << c.refData;
    }
}
