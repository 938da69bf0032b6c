/*
 * Tests the HTTP helpers against fake servers: downloads into a file, redirects and a form post. A
 * test sets up the replies first, makes the request, and then compares the returned result, the
 * file on disk and the requests that the server recorded. Failed downloads must leave no file
 * behind.
 */
#include <gtest/gtest.h>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/http/LHttpDownload.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeHttpServer.h"

namespace {

using namespace tessary::test;

// The request target of a recorded request.
std::string TargetOf(const std::string& request) {
    // Takes what lies between the first two spaces. In "GET /b/y HTTP/1.0" they are at 3 and 8, so
    // four characters from position 4 give "/b/y". The request must have both spaces.
    std::size_t first = request.find(' ');
    return request.substr(first + 1, request.find(' ', first + 1) - first - 1);
}

TEST(HttpGetFile, BodiesAndStatuses) {
    ScopedTempDir folder;
    std::string file = folder / "file";
    FakeHttpServer server;
    server.Route("/whole", HttpReply::CloseDelimited(std::string(30000, 'w')));
    server.Route("/empty", HttpReply::WithLength(200, ""));
    server.Route("/missing", HttpReply::WithLength(404, "no"));
    LWaitHandler wait;
    ASSERT_EQ(HttpGetFile(wait, server.Url("/whole").c_str(), file.c_str(), false), LTaskResult::Done);
    EXPECT_EQ(ReadFile(file), std::string(30000, 'w'));
    // The same file is used again, so the empty body has to replace the 30000 characters from
    // before.
    ASSERT_EQ(HttpGetFile(wait, server.Url("/empty").c_str(), file.c_str(), false), LTaskResult::Done);
    EXPECT_TRUE(PathExists(file));
    EXPECT_EQ(ReadFile(file), "");
    // A name not used so far, since the other file already exists and could not show that a 404
    // creates nothing.
    std::string absent = folder / "absent";
    EXPECT_EQ(HttpGetFile(wait, server.Url("/missing").c_str(), absent.c_str(), false), LTaskResult::Failed);
    EXPECT_FALSE(PathExists(absent));
}

TEST(HttpGetFile, OneRedirectResolvedAgainstTheRequest) {
    struct Case {
        const char* location;
        const char* fetched;
    };
    // The targets are resolved against /b/c: "y" replaces the last part, "../y" goes up one
    // folder, and "?v=2" keeps the path and adds the query.
    const Case cases[] = {{"/x", "/x"}, {"y", "/b/y"}, {"../y", "/y"}, {"?v=2", "/b/c?v=2"}};
    for (const Case& c : cases) {
        ScopedTempDir folder;
        FakeHttpServer server;
        server.Route("/b/c", HttpReply::Redirect(302, c.location));
        // Any other path is answered as well, so a wrongly resolved target shows in the comparison
        // of the recorded request.
        server.SetDefault(HttpReply::WithLength(200, "target"));
        LWaitHandler wait;
        std::string file = folder / "file";
        ASSERT_EQ(HttpGetFile(wait, server.Url("/b/c").c_str(), file.c_str(), true), LTaskResult::Done) << c.location;
        EXPECT_EQ(ReadFile(file), "target");
        ASSERT_EQ(server.Requests().size(), 2u);
        EXPECT_EQ(TargetOf(server.Requests()[1]), c.fetched) << c.location;
    }
    FakeHttpServer server;
    // Two redirects in a row: the first may be followed, the second ends the download with a
    // failure.
    server.Route("/one", HttpReply::Redirect(302, "/two"));
    server.Route("/two", HttpReply::Redirect(302, "/three"));
    server.Route("/three", HttpReply::WithLength(200, "too far"));
    ScopedTempDir folder;
    LWaitHandler wait;
    EXPECT_EQ(HttpGetFile(wait, server.Url("/one").c_str(), (folder / "f").c_str(), true), LTaskResult::Failed);
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
}

TEST(HttpsGetFileTls, RefusesARedirectToPlainHttp) {
    FakeHttpServer plain;
    // The target would answer with 200, so the failure can only come from refusing the redirect.
    // The empty request list confirms that the plain server was never asked.
    plain.SetDefault(HttpReply::WithLength(200, "in the clear"));
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.SetDefault(HttpReply::Redirect(302, plain.Url("/file")));
    ScopedTempDir folder;
    LWaitHandler wait;
    EXPECT_EQ(HttpsGetFileTls(wait, server.Url("/file").c_str(), (folder / "f").c_str(), true), LTaskResult::Failed);
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
}

TEST(HttpPostForm, SendsTheFormAndNeverWaitsForTheReply) {
    FakeHttpServer server;
    HttpReply silent;
    // The server takes the request and then stalls, so a client that waited for the reply would
    // not finish with Done.
    silent.end = HttpReply::End::Stall;
    server.SetDefault(silent);
    LWaitHandler wait;
    ASSERT_EQ(HttpPostForm(wait, server.Url("/feedback").c_str(), "a=1&b=two", kPatientMs), LTaskResult::Done);
    ASSERT_TRUE(server.WaitForAccepted(1));
    // The server has the request once it reads it; the connection is closed by then.
    ASSERT_TRUE(server.WaitForServed(1));
    // The length of 9 is that of "a=1&b=two", and the Host line includes the port.
    EXPECT_EQ(server.Requests().at(0), "POST /feedback HTTP/1.0\r\nHost: " + server.HostPort() +
                                           "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                           "Content-Length: 9\r\n\r\na=1&b=two");
}

}  // namespace
