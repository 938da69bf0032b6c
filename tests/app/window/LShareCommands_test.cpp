// The share commands of the main window: each opens its whole link, built
// from the endpoint table's hosts, through the URL opener (recorded here);
// links longer than any fixed buffer stay whole.
#include <gtest/gtest.h>

#include <string>

#include "app/window/LMainWindow.h"
#include "foundation/settings/Settings.h"
#include "tests/support/UrlOpenRecorder.h"
#include "ui/drawn/LShareStrip.h"

using tessary::test::UrlOpenRecorder;

namespace {

class ShareCommands : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"web", "facebook", "twitter", "linkedin"})
            SettingsDeleteValue(kSettingsCurrentUser, "Endpoints", name);
    }
    LMainWindow window;
};

}  // namespace

TEST_F(ShareCommands, EachCommandOpensItsLink) {
    const std::string web = "www.orvelsoftware.com%2Ftessary%2F";
    struct Case {
        std::int32_t command;
        std::string link;
    } cases[] = {
        {9310, "https://www.facebook.com/v4.0/dialog/share?app_id=312957488761042&display=page&href=http%3A%2F%2F" +
                   web + "&redirect_uri=https%3A%2F%2Fwww.facebook.com%2F"},
        {9311, "https://twitter.com/intent/tweet?status=I%20just%20downloaded%20Tessary%20File%20Compression.%20Try%20it"
               "%20here%3A%20" + web},
        {9316, "https://www.linkedin.com/shareArticle?url=" + web + "&title=Orvel+Software&mini=true"},
        {9320, "https://www.facebook.com/orvelsoftware"},
    };
    for (const Case& c : cases) {
        UrlOpenRecorder opened;
        EXPECT_NE(window.OnShareCommand(c.command), 0);
        ASSERT_EQ(opened.opened().size(), 1u) << c.command;
        EXPECT_EQ(opened.opened()[0], c.link);
    }
}

TEST_F(ShareCommands, CommandsOutsideTheTableAreNotHandled) {
    UrlOpenRecorder opened;
    for (std::int32_t command = 9304; command <= 9309; ++command) EXPECT_EQ(window.OnShareCommand(command), 0);
    EXPECT_EQ(window.OnShareCommand(9400), 0);
    // Hiding and showing without a tool bar are handled and do nothing else.
    EXPECT_NE(window.OnShareCommand(9301), 0);
    EXPECT_NE(window.OnShareCommand(9303), 0);
    EXPECT_TRUE(opened.opened().empty());
}

TEST_F(ShareCommands, LongAddressesGiveWholeLinksAndUnconfiguredHostsNone) {
    // A product page host of 240 bytes: every link runs past 260 bytes.
    std::string host(228, 'a');
    host += ".example.com";
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Endpoints", "web", host.c_str()));
    UrlOpenRecorder opened;
    window.OnShareCommand(9310);
    window.OnShareCommand(9316);
    window.OnShareCommand(9311);
    ASSERT_EQ(opened.opened().size(), 3u);
    EXPECT_GT(opened.opened()[0].size(), 300u);
    EXPECT_NE(opened.opened()[0].find(host + "%2Ftessary%2F&redirect_uri=https%3A%2F%2Fwww.facebook.com%2F"),
              std::string::npos);
    EXPECT_TRUE(opened.opened()[1].ends_with(host + "%2Ftessary%2F&title=Orvel+Software&mini=true"));
    EXPECT_TRUE(opened.opened()[2].ends_with(host + "%2Ftessary%2F"));

    // A host that is not a plain host[:port] opens nothing.
    ASSERT_TRUE(SettingsWriteStringCurrentUser("Endpoints", "linkedin", "evil.example/path"));
    window.OnShareCommand(9316);
    EXPECT_EQ(opened.opened().size(), 3u);
}
