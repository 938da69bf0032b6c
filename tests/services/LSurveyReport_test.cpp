// The survey's product services: the comment goes to the endpoint table's web
// host (a loopback HTTPS server here) and the "like it" page opens there too.
#include "services/LSurveyReport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "foundation/threads/LWaitHandler.h"
#include "services/LShareLinks.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/net/FakeHttpServer.h"
#include "tests/support/net/TestCa.h"

using tessary::test::FakeHttpServer;
using tessary::test::HttpReply;

namespace {

class SurveyReport : public ::testing::Test {
protected:
    void SetUp() override { tessary::test::EnableNetTestMode(); }
    void TearDown() override { unsetenv("TESSARY_ENDPOINT_WEB"); }
};

}  // namespace

TEST_F(SurveyReport, TheCommentIsPostedFormEncodedToTheWebHost) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.Route(kLCommentReportPath, HttpReply::WithLength(200, "thanks"));
    const std::string url = server.Url("");
    setenv("TESSARY_ENDPOINT_WEB", url.substr(std::string("https://").size()).c_str(), 1);
    LWaitHandler wait;
    EXPECT_EQ(SendCommentReport(wait, "Très bien! 100%"), LTaskResult::Done);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("POST /tessary/survey/comment HTTP/1.0\r\n", 0), 0u) << requests[0];
    EXPECT_TRUE(requests[0].ends_with("\r\n\r\ncomment=Tr%C3%A8s%20bien!%20100%25")) << requests[0];

    tessary::test::UrlOpenRecorder opened;
    EXPECT_TRUE(LProductSurveyServices().OpenLikeItPage());
    ASSERT_EQ(opened.opened().size(), 1u);
    EXPECT_EQ(opened.opened()[0], "https://" + url.substr(8) + "/tessary/like-it.html");
}

TEST_F(SurveyReport, NothingIsSentWithoutAUsableHost) {
    setenv("TESSARY_ENDPOINT_WEB", "evil.example/path", 1);
    LWaitHandler wait;
    EXPECT_EQ(SendCommentReport(wait, "a comment of some length"), LTaskResult::Failed);
    tessary::test::UrlOpenRecorder opened;
    EXPECT_FALSE(OpenLikeItPage());
    EXPECT_TRUE(opened.opened().empty());
}
