// The product query and usage parameters as golden strings under a scripted
// random source, the help addresses, the installation id and the Base64
// room rule.
#include "services/LProductQuery.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/codecs/LBase64.h"
#include "services/LInstallId.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/TestCa.h"

using namespace tessary::test;

namespace {

// Compares the query strings for product and help addresses with exact texts, and checks the links
// opened by command id, the installation id and the Base64 size rule. The input comes from
// settings, the usage count table, environment variables naming the hosts and a scripted random
// source, which a test prepares before it makes the call. The append functions add to the string
// they are given, so the order of calls is the order of the parameters. Settings and the count
// table outlive a single test, so SetUp empties them first.
class ProductQuery : public ::testing::Test {
protected:
    // Also called by hand in the middle of TheGoldenParameters, so it must be able to run twice
    // and must remove what the first half wrote.
    void SetUp() override {
        EnableNetTestMode();
        for (const char* section : {"Software", "Settings", "UsageStats", "UsageStatsChoice"})
            SettingsDeleteKey(kSettingsCurrentUser, section);
        // The counts are held in memory, so deleting the settings sections does not empty them.
        LUsageCountTable().clear();
    }
    // A std::string must not be built from a null pointer, so a null text is read as empty.
    static std::string Text(const LString& text) { return text.c_str() ? text.c_str() : ""; }
    // The id's characters for the given bytes: Base64 without padding, "+"
    // and "/" as "0".
    static std::string IdTail(std::initializer_list<std::uint8_t> bytes) {
        const std::vector<std::uint8_t> data(bytes);
        LString text;
        Base64EncodeToString(data.data(), data.size(), &text, kBase64NoPadding | kBase64NoLineBreaks);
        std::string tail = text.c_str();
        for (char& c : tail)
            if (c == '+' || c == '/') c = '0';
        return tail;
    }
};

}  // namespace

TEST_F(ProductQuery, TheGoldenParameters) {
    WriteKnownInstallation();
    // The random picks are scripted because the golden text depends on which candidates are
    // picked.
    ScriptedRandom random({0, 1, 0});
    LString query;
    AppendProductQueryParams(query);
    AppendUsageParams(query);
    EXPECT_EQ(Text(query), std::string(kKnownProductParams) + kKnownUsageParams);
    EXPECT_TRUE(random.Used());

    // Installed by another way, nothing optional set: the defaults.
    SetUp();
    // Written beforehand so that iid has a fixed value in the expected text.
    Write("Software", "IID", "TestIid0001");
    Write("Software", "InstalledBy", "store");
    // A fresh string, since appending to the first one would keep its text. With no run count,
    // usage counts or statistics stored, the result ends at osver.
    LString plain;
    AppendProductQueryParams(plain);
    AppendUsageParams(plain);
    EXPECT_EQ(Text(plain),
              "?software=Tessary&appname=Tessary%20File%20Compression&version=12.00MAC&appbits=64&base=zip&domain=orvelsoftware&buyoffer=zip"
              "&pclass=plus&instby=store&iid=TestIid0001&help=0&osver=12.0.0");
}

TEST_F(ProductQuery, TheUsageSampleAndTheCountersPickedAtRandom) {
    struct Case {
        std::vector<LUsageCountEntry> table;
        std::initializer_list<std::uint32_t> random;
        const char* expected;
    } cases[] = {
        {{{0, 4}, {7, 1}}, {}, ""},  // the first entry ends the used part
        {{{0x1234, 300}}, {0}, "&usage=1234FF"},
        {{{1, 2}, {0xBEEF, 17}}, {5}, "&usage=BEEF11"},  // 5 mod 2
        {{{0x10001, 3}}, {0}, "&usage=000103"},          // the key is the low 16 bits
    };
    // The parameter is four hex digits of the key and two of the count: 17 becomes 11, and 300,
    // too large for two digits, is held at FF. The random number modulo the number of used entries
    // picks the entry.
    for (const Case& c : cases) {
        LUsageCountTable() = c.table;
        ScriptedRandom random(c.random);
        LString out;
        AppendUsageParams(out);
        EXPECT_EQ(Text(out), c.expected);
    }
    LUsageCountTable().clear();
    // Only "LastFailed" and "LastFailedReason": no statistics parameter;
    // choices never count as statistics.
    Write("UsageStats", "LastFailed", "1");
    Write("UsageStats", "LastFailedReason", "2");
    Write("UsageStatsChoice", "Zip", "4");
    {
        ScriptedRandom random({0});
        LString stats;
        EXPECT_FALSE(GetUsageStatsParam(stats));
        LString choice;
        EXPECT_TRUE(GetUseChoiceParam(choice));
        // The value is the name with its count, Zip(4), and the parentheses are percent-encoded.
        EXPECT_EQ(Text(choice), "&usechoice=Zip%284%29");
    }
    // Each candidate is reachable.
    Write("UsageStats", "Open", "1");
    Write("UsageStats", "Convert", "12");
    // The two LastFailed values are still stored, yet pick 2 gives Open again and pick 3 gives
    // Convert, so the modulus is 2 and they are not candidates.
    for (std::uint32_t pick : {0u, 1u, 2u, 3u}) {
        ScriptedRandom random({pick});
        LString stats;
        ASSERT_TRUE(GetUsageStatsParam(stats));
        EXPECT_EQ(Text(stats), pick % 2 == 0 ? "&usagestats=Open%281%29" : "&usagestats=Convert%2812%29");
    }
}

TEST_F(ProductQuery, HelpPagesLocalFirstThenOnlineWithParameters) {
    Write("Software", "IID", "TestIid0001");
    // The address reports one more than the stored count: 4 becomes runs=5.
    Write("Settings", "Runs", "4");
    LString address;
    EXPECT_FALSE(MakeOnlineHelpUrl(address, "extract", false)) << "no help server by default";
    ScopedEnv help("TESSARY_ENDPOINT_HELP", "help.test");
    ASSERT_TRUE(MakeOnlineHelpUrl(address, "extract", true));
    EXPECT_EQ(Text(address), "http://help.test/help/en/tessary/mac/beta/extract.html") << "a beta page has no parameters";
    // No local page turns up here, so the online address is used, this time without the beta
    // folder and with the product parameters.
    ASSERT_TRUE(GetHelpTopicUrl(address, "extract"));
    EXPECT_EQ(Text(address),
              "http://help.test/help/en/tessary/mac/extract.html?software=Tessary&appname=Tessary%20File%20Compression&version=12.00MAC"
              "&appbits=64&base=zip&domain=orvelsoftware&buyoffer=zip&pclass=plus&instby=dl&iid=TestIid0001&help=0"
              "&osver=12.0.0&days=0&runs=5");

    ScopedEnv web("TESSARY_ENDPOINT_WEB2", "second.test");
    // A path without a leading "+" goes to the WEB2 host, the only website host set so far.
    ASSERT_TRUE(MakeWebsitePageUrl(address, "software/utilities"));
    EXPECT_EQ(Text(address), "https://second.test/software/utilities.html");
    ScopedEnv main("TESSARY_ENDPOINT_WEB", "main.test");
    // The leading "+" selects the WEB host and is dropped from the path. Both hosts are set by
    // now, so the mark alone decides.
    ASSERT_TRUE(MakeWebsitePageUrl(address, "+zip/faq"));
    EXPECT_EQ(Text(address), "https://main.test/zip/faq.html");
}

TEST_F(ProductQuery, HelpLinksOpenTheirPageByCommandId) {
    ScopedEnv web("TESSARY_ENDPOINT_WEB", "main.test");
    ScopedEnv second("TESSARY_ENDPOINT_WEB2", "second.test");
    static const LHelpLinkEntry kLinks[] = {{9021, "+zip/tutorial"}, {9022, "software/compare"}};
    const LHelpLinks links(kLinks, 2);
    UrlOpenRecorder browser;
    // 9020 and 9023 lie just outside the two known ids. They must answer false and open nothing,
    // which the exact list at the end confirms.
    EXPECT_FALSE(links.Open(9020));
    EXPECT_TRUE(links.Open(9021));
    EXPECT_TRUE(links.Open(9022));
    EXPECT_FALSE(links.Open(9023));
    EXPECT_EQ(browser.opened(),
              (std::vector<std::string>{"https://main.test/zip/tutorial.html", "https://second.test/software/compare.html"}));
}

TEST_F(ProductQuery, TheInstallationIdIsMadeOnceFromTheHardwareAddressOrRandomBytes) {
    ScopedTempDir sys;
    // The root passed to the id functions is put before /sys, so the test supplies its own network
    // card instead of reading the machine's.
    MakeFolders(sys.path() + "/sys/class/net/eth0/device");
    ASSERT_TRUE(WriteFile(sys.path() + "/sys/class/net/eth0/address", "00:1a:2b:3c:4d:5e\n"));
    LShortString first;
    EXPECT_TRUE(GetInstallId(first, sys.path().c_str()));
    // The id is 8 bytes, 64 bits, which at 6 bits a character make 11 characters without padding.
    ASSERT_EQ(std::strlen(first.c_str()), 11u);
    EXPECT_EQ(std::string(first.c_str()).find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos);
    LShortString again;
    // Called without the prepared root, so the same id can only be the one kept from the first
    // call.
    GetInstallId(again);
    EXPECT_STREQ(again.c_str(), first.c_str()) << "made once";
    // After the two clock bytes come b5 ... b0: from the fifth character on
    // the id is the Base64 text of b4 b3 b2 b1 b0.
    EXPECT_EQ(std::string(CreateInstallId(sys.path().c_str()).c_str()).substr(4), IdTail({0x4d, 0x3c, 0x2b, 0x1a, 0x00}));
    // An all-zero address: b0..b3 from the first random number's bytes, b4
    // and b5 from the second's lowest two.
    ScopedTempDir none;
    ScriptedRandom random({0x0A0B0C0D, 0x0102});
    // The first number is taken lowest byte first: b0 is 0D and b3 is 0A. From the second, b4 is
    // 02, while b5, 01, falls in the part left out.
    EXPECT_EQ(std::string(CreateInstallId(none.path().c_str()).c_str()).substr(4), IdTail({0x02, 0x0A, 0x0B, 0x0C, 0x0D}));
}

TEST(Base64Room, TheSizeRule) {
    struct Case {
        int length, flags, size;
    } cases[] = {
        {1, 0, 6}, {2, 0, 6}, {3, 0, 6}, {1, kBase64NoLineBreaks, 4}, {2, kBase64NoLineBreaks, 4},
        {3, kBase64NoLineBreaks, 4}, {56, 0, 80}, {56, kBase64NoPadding, 78}, {0, 0, 2},
    };
    // Up to three bytes need four characters plus 2 for a line break, and even no bytes need those
    // 2. For 56 bytes it is 76 characters and two breaks, 80; without padding one break is
    // counted, 78. That is room, not exact length, as the unpadded text has 75 characters.
    for (const Case& c : cases) EXPECT_EQ(Base64EncodedSize(c.length, c.flags), c.size) << c.length << "/" << c.flags;
}
