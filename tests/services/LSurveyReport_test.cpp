// The survey's two product services, byte for byte: the like-it page opened
// on the product-pages host, and the comment posted as a form to the report
// server (a loopback server here). Neither does anything without its host.
#include "services/LSurveyReport.h"

#include <gtest/gtest.h>
#include <string>

#include "foundation/threads/LWaitHandler.h"
#include "services/LShareLinks.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/FakeHttpServer.h"
#include "tests/support/net/TestCa.h"

using namespace tessary::test;

namespace {

class SurveyReport : public ::testing::Test {
protected:
    // The settings are not cleared here, so each test calls WriteKnownInstallation to put the
    // values it depends on in place.
    void SetUp() override { EnableNetTestMode(); }
};

}  // namespace

TEST_F(SurveyReport, TheLikeItPageCarriesTheProgramTheMailAccountTheReferralAndTheUsage) {
    ScopedEnv host("TESSARY_ENDPOINT_PRODUCT_PAGES", "pages.test");
    WriteKnownInstallation();
    {
        // kKnownUsageParams holds only for the numbers 0, 1, 0 drawn in this order. The block ends
        // this script before the next one is installed, so each puts back the source it replaced.
        ScriptedRandom random({0, 1, 0});
        UrlOpenRecorder opened;
        EXPECT_TRUE(OpenLikeItPage());
        ASSERT_EQ(opened.opened().size(), 1u);
        // The empty domain and email parameters stay in the address, whereas ref and svar are left
        // out altogether once their settings are gone, as the second half shows.
        EXPECT_EQ(opened.opened()[0], std::string("https://pages.test/software/likeit.html?software=Tessary&version="
                                                  "12.00MAC&appname=Tessary%20File%20Compression&domain=&base=zip"
                                                  "&email=&ref=abc&svar=s1") +
                                          kKnownUsageParams);
    }
    // Without Ref and SVar the usage follows the (empty) mail account.
    SettingsDeleteValue(kSettingsCurrentUser, "Software", "Ref");
    SettingsDeleteValue(kSettingsCurrentUser, "Software", "SVar");
    // The first script has been used up, and building the link draws numbers again, so the same
    // usage text needs a fresh one.
    ScriptedRandom random({0, 1, 0});
    LString link;
    // The link is built without being opened, so no recorder is needed here.
    ASSERT_TRUE(LBuildLikeItLink(link));
    EXPECT_EQ(std::string(link.c_str()), std::string("https://pages.test/software/likeit.html?software=Tessary&version="
                                                     "12.00MAC&appname=Tessary%20File%20Compression&domain=&base=zip"
                                                     "&email=") +
                                             kKnownUsageParams);
}

TEST_F(SurveyReport, TheCommentIsPostedAsTheReportFormToTheReportServer) {
    // Declared before the host variable and therefore destroyed after it: the endpoint does not
    // outlive the server it points to.
    FakeHttpServer server;
    server.Route(kLCommentReportPath, HttpReply::WithLength(200, "ok"));
    const std::string url = server.Url("");
    ScopedEnv host("TESSARY_ENDPOINT_REPORT", url.substr(std::string("http://").size()).c_str());
    WriteKnownInstallation();
    ScriptedRandom random({0, 1, 0});
    LWaitHandler wait;
    EXPECT_EQ(SendCommentReport(wait, "Tres bien & 100%"), LTaskResult::Done);
    // The reply is not read: the server's record is waited for.
    ASSERT_TRUE(server.WaitForServed(1));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // request line as a prefix.
    EXPECT_EQ(requests[0].rfind("POST /cgi-bin/report.exe HTTP/1.0\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    // Matching from the blank line to the end fixes the whole body, with nothing allowed after the
    // usage. The version is 12.00 here, without the MAC suffix of the page address, and the
    // percent sign of the comment is sent as %25.
    EXPECT_TRUE(requests[0].ends_with(std::string("\r\n\r\nsoftware=Tessary&version=12.00&report=COMMENT&text=COMMENT-"
                                                  "Tres%20bien%20%26%20100%25&language=en&platform=Mac") +
                                      kKnownUsageParams))
        << requests[0];
}

TEST_F(SurveyReport, NothingIsOpenedOrSentWithoutTheHosts) {
    WriteKnownInstallation();
    LWaitHandler wait;
    // No report host is set in this test, and the call answers Failed instead of trying a
    // connection.
    EXPECT_EQ(SendCommentReport(wait, "a comment of some length"), LTaskResult::Failed);
    // A value with a path in it is not accepted as a host, so the page is refused just as if none
    // were set.
    ScopedEnv bad("TESSARY_ENDPOINT_PRODUCT_PAGES", "evil.example/path");
    UrlOpenRecorder opened;
    EXPECT_FALSE(OpenLikeItPage());
    // The survey's service interface reports the same failure as a plain false.
    EXPECT_FALSE(LProductSurveyServices().SendCommentReport("a comment of some length"));
    EXPECT_TRUE(opened.opened().empty());
}
