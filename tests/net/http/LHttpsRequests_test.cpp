/*
 * These tests drive the GET, send and post calls against a fake server, mostly over TLS, and check
 * both sides: the exact request text the server recorded, and the result, status, body or file the
 * caller gets. Recorded requests are looked up by index, so within a test the order of the calls
 * matters. Progress objects double as probes, showing the reported values and allowing a cancel in
 * the middle of a transfer. Files live in a temporary folder whose entries are counted to find
 * leftovers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/http/LHttpsRequests.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/FakeHttpServer.h"

namespace {

using namespace tessary::test;

// The body of a recorded request (after its blank line).
std::string BodyOf(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

TEST(HttpsGet, RequestLineHeadersStatusAndETag) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    // The route includes the query, so it matches only if the separately passed "x=1" was joined
    // to the path with a question mark.
    server.Route("/p?x=1", HttpReply::WithLength(200, "ok", "ETag: \"v1\"\r\n"));
    LWaitHandler wait;
    LString response;
    int status = 0;
    LShortString etag;
    ASSERT_EQ(
        HttpsGet(wait, server.Url("/p").c_str(), "x=1", "X-A: 1\r\nX-B: 2", nullptr, &response, &status, false, &etag),
        LTaskResult::Done);
    EXPECT_STREQ(response.c_str(), "ok");
    EXPECT_EQ(status, 200);
    // The quotes belong to the ETag's value and are kept.
    EXPECT_STREQ(etag.c_str(), "\"v1\"");
    ASSERT_EQ(server.Requests().size(), 1u);
    // The caller's header text has no final line end; the request supplies it along with the blank
    // line. Since the whole text is compared, a change in header order or HTTP version fails here.
    EXPECT_EQ(server.Requests()[0],
              "GET /p?x=1 HTTP/1.0\r\nHost: " + server.HostPort() + "\r\nX-A: 1\r\nX-B: 2\r\n\r\n");
}

TEST(HttpsGet, AnErrorStatusIntoABufferFailsWithTheBodyKept) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.SetDefault(HttpReply::WithLength(404, "{\"error\":\"missing\"}"));
    LWaitHandler wait;
    LString response;
    int status = 0;
    // The call fails because of the 404, but status and body are still filled in, so a caller can
    // read the server's error message.
    EXPECT_EQ(
        HttpsGet(wait, server.Url("/gone").c_str(), nullptr, nullptr, nullptr, &response, &status, false, nullptr),
        LTaskResult::Failed);
    EXPECT_EQ(status, 404);
    EXPECT_STREQ(response.c_str(), "{\"error\":\"missing\"}");
}

TEST(HttpsGet, AFileIsReplacedOnlyByAWholeBody) {
    ScopedTempDir folder;
    std::string file = folder / "download.bin";
    struct Case {
        const char* name;
        HttpReply reply;
        LTaskResult result;
        std::string content;
    };
    // The length is given because the text contains zero bytes: 4 leading bytes and 7 of "payload"
    // make 11. Without it the string would end after the first byte.
    std::string binary("\x01\x00\x02\x00payload", 11);
    // The rows that fail expect "previous", the content the file had before the call: neither a
    // short body, an error status nor an unfollowed redirect may touch it.
    const Case cases[] = {
        {"close-delimited", HttpReply::CloseDelimited(binary), LTaskResult::Done, binary},
        {"Content-Length", HttpReply::WithLength(200, "sized"), LTaskResult::Done, "sized"},
        {"short body", RawReply("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort"), LTaskResult::Failed, "previous"},
        {"server error", HttpReply::WithLength(500, "oops"), LTaskResult::Failed, "previous"},
        {"redirect not followed", HttpReply::Redirect(302, "/elsewhere"), LTaskResult::Failed, "previous"},
    };
    for (const Case& c : cases) {
        FakeHttpServer server;
        server.Route("/f", c.reply);
        // The file is reset for every row, so a download from an earlier row cannot pass for this
        // one's outcome.
        ASSERT_TRUE(WriteFile(file, "previous"));
        LHeadlessProgress progress;
        EXPECT_EQ(HttpsGet(progress, server.Url("/f").c_str(), nullptr, nullptr, file.c_str(), nullptr, nullptr, false,
                           nullptr),
                  c.result)
            << c.name;
        EXPECT_EQ(ReadFile(file), c.content) << c.name;
        // The single entry is the target file itself; a leftover partial download would make it
        // two.
        EXPECT_EQ(FolderEntries(folder.path()).size(), 1u) << c.name << ": a temporary file was left";
        for (double value : progress.ProgressHistory()) {
            EXPECT_GE(value, 0.0);
            EXPECT_LE(value, 0.95);
        }
    }
}

TEST(HttpsGet, RedirectsFollowedOnceMoreButNeverToPlainHttp) {
    ScopedTempDir folder;
    std::string file = folder / "component.zip";
    // The plain server really runs and would answer, so its empty request list at the end proves
    // that the downgrade was refused before anything was sent to it.
    FakeHttpServer plain;
    plain.SetDefault(HttpReply::WithLength(200, "plain copy"));
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    // The location is relative and resolves against /start, which gives /next/file.
    server.Route("/start", HttpReply::Redirect(302, "next/file"));
    server.Route("/next/file", HttpReply::WithLength(200, "secure copy"));
    server.Route("/downgrade", HttpReply::Redirect(301, plain.Url("/file")));

    LHeadlessProgress progress;
    ASSERT_EQ(HttpsGet(progress, server.Url("/start").c_str(), nullptr, nullptr, file.c_str(), nullptr, nullptr, true,
                       nullptr),
              LTaskResult::Done);
    EXPECT_EQ(ReadFile(file), "secure copy");
    // The redirected fetch reports into 0.1 .. 1.0.
    std::vector<double> values = progress.ProgressHistory();
    ASSERT_FALSE(values.empty());
    // "secure copy" has 11 bytes and 11 / 8192 is 0 in integer division, so the body counts as one
    // block and the expected value is 0.1 + 0.9 * 1.0 / 1 = 1.0.
    EXPECT_NEAR(values.back(), 0.1 + 0.9 * 1.0 / (11 / 8192 + 1), 1e-9);

    EXPECT_EQ(HttpsGet(progress, server.Url("/downgrade").c_str(), nullptr, nullptr, file.c_str(), nullptr, nullptr,
                       true, nullptr),
              LTaskResult::Failed);
    EXPECT_TRUE(plain.Requests().empty());
    // The refused redirect leaves the file from the first download in place.
    EXPECT_EQ(ReadFile(file), "secure copy");
}

TEST(HttpsGet, ACancelMidBodyLeavesNoFile) {
    ScopedTempDir folder;
    std::string file = folder / "big.bin";
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    // The head promises 100000 bytes but only 20000 follow before the server stalls, so the
    // download cannot finish by itself and is still running when the cancel comes.
    HttpReply reply = RawReply("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", HttpReply::End::Stall);
    reply.patternBytes = 20000;
    server.SetDefault(reply);
    LHeadlessProgress progress;
    std::thread canceller([&] {
        // Cancel once two blocks of the body have been stored (the head sets
        // four progress values).
        while (progress.ProgressHistory().size() < 6) {
            // This bound lets the thread give up waiting for the progress values and cancel
            // anyway, so a download that never gets that far does not keep the loop spinning
            // without end.
            if (progress.PollCount() > 100000) break;
            std::this_thread::yield();
        }
        progress.Cancel();
    });
    EXPECT_EQ(HttpsGet(progress, server.Url("/big").c_str(), nullptr, nullptr, file.c_str(), nullptr, nullptr, false,
                       nullptr),
              LTaskResult::Cancelled);
    // The thread refers to progress, so it has to be joined before that object goes away.
    canceller.join();
    // No file existed beforehand, so an empty folder shows that neither the target nor a partial
    // file remains.
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
}

TEST(HttpsSend, BodiesFromMemoryAndFiles) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.Route("/api", HttpReply::Chunked("hello", 5));
    server.Route("/upload", HttpReply::WithLength(201, "stored"));
    server.Route("/remove", HttpReply::WithLength(500, "{\"error\":1}"));
    LWaitHandler wait;

    LByteBuffer body;
    // The length is set first so that there is room for the copy. The JSON text is exactly 7
    // bytes, and no terminator is copied or sent.
    body.SetLength(7);
    std::memcpy(body.data, "{\"a\":1}", 7);
    LString response;
    // The body comes either from a file path or from a buffer, and the other argument is null. The
    // reply is chunked, and the caller sees it with the chunk framing removed.
    ASSERT_EQ(HttpsSend(wait, "POST", server.Url("/api").c_str(), "", "Authorization: Bearer t", nullptr, &body,
                        &response, "application/json", kPatientMs),
              LTaskResult::Done);
    EXPECT_STREQ(response.c_str(), "hello");
    EXPECT_EQ(server.Requests()[0], "POST /api HTTP/1.1\r\nHost: " + server.HostPort() +
                                        "\r\nAuthorization: Bearer t\r\nContent-Type: application/json\r\n"
                                        "Content-Length: 7\r\n\r\n{\"a\":1}");

    ScopedTempDir folder;
    ASSERT_TRUE(WriteFile(folder / "empty", ""));
    // An empty file is a valid body: the request still states Content-Length: 0. The empty content
    // type leaves that header out altogether.
    ASSERT_EQ(HttpsSend(wait, "PUT", server.Url("/upload").c_str(), "", "", (folder / "empty").c_str(), nullptr,
                        nullptr, "", kPatientMs),
              LTaskResult::Done);
    EXPECT_EQ(server.Requests()[1],
              "PUT /upload HTTP/1.1\r\nHost: " + server.HostPort() + "\r\nContent-Length: 0\r\n\r\n");

    std::string large(100000, 'L');
    ASSERT_TRUE(WriteFile(folder / "large", large));
    LHeadlessProgress progress;
    ASSERT_EQ(HttpsSend(progress, "PUT", server.Url("/upload").c_str(), "", "", (folder / "large").c_str(), nullptr,
                        &response, "application/octet-stream", kPatientMs),
              LTaskResult::Done);
    // This is the third recorded request; a send added above would shift the index.
    EXPECT_EQ(BodyOf(server.Requests()[2]), large);
    // 100000 / 1024 is 97.66, and both numbers are rounded down to 97.
    EXPECT_EQ(progress.StatusText(1), "Uploading File... [97 of 97 KB]");
    EXPECT_STREQ(response.c_str(), "stored");

    // As with GET, an error status makes the call fail while the reply body still replaces the old
    // response text.
    EXPECT_EQ(
        HttpsSend(wait, "DELETE", server.Url("/remove").c_str(), "", "", nullptr, &body, &response, "", kPatientMs),
        LTaskResult::Failed);
    EXPECT_STREQ(response.c_str(), "{\"error\":1}");
    // A file that cannot be opened fails the call.
    EXPECT_EQ(HttpsSend(wait, "PUT", server.Url("/upload").c_str(), "", "", (folder / "missing").c_str(), nullptr,
                        nullptr, "", kPatientMs),
              LTaskResult::Failed);
    // The blank line inside this header text would end the head early and turn the rest into a
    // second request, so the call has to fail.
    EXPECT_EQ(HttpsSend(wait, "POST", server.Url("/api").c_str(), "", "X: 1\r\n\r\nGET /injected HTTP/1.1", nullptr,
                        &body, nullptr, "", kPatientMs),
              LTaskResult::Failed);
}

TEST(HttpsPost, TextBufferAndDescriptor) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.Route("/token", HttpReply::WithLength(400, "{\"error\":\"invalid_grant\"}"));
    server.Route("/created", HttpReply::WithLength(201, "made"));
    server.Route("/crash", HttpReply::CloseDelimited("thanks"));
    LWaitHandler wait;

    LString response;
    // Here a 400 counts as Done, unlike in HttpsSend, where an error status fails the call. The
    // caller has to look at the response text to learn of the error.
    ASSERT_EQ(HttpsPostText(wait, server.Url("/token").c_str(), "grant_type=x", &response, kPatientMs,
                            "application/x-www-form-urlencoded", ""),
              LTaskResult::Done);
    EXPECT_STREQ(response.c_str(), "{\"error\":\"invalid_grant\"}");
    EXPECT_EQ(BodyOf(server.Requests()[0]), "grant_type=x");

    // The start value is no HTTP status, so the 201 below must have been written by the call.
    int status = -1;
    // The data is passed with its length, 3, which also becomes the Content-Length; no terminator
    // is needed.
    ASSERT_EQ(HttpsPostBuffer(wait, "POST", server.Url("/created").c_str(), "", "abc", 3, &status, &response,
                              kPatientMs, kPatientMs),
              LTaskResult::Done);
    EXPECT_EQ(status, 201);
    EXPECT_STREQ(response.c_str(), "made");
    EXPECT_EQ(server.Requests()[1],
              "POST /created HTTP/1.0\r\nHost: " + server.HostPort() + "\r\nContent-Length: 3\r\n\r\nabc");

    ScopedTempDir folder;
    std::string report(10000, 'r');
    ASSERT_TRUE(WriteFile(folder / "report", report));
    int fd = open((folder / "report").c_str(), O_RDONLY | O_CLOEXEC);
    LHeadlessProgress progress;
    // The descriptor is read from its current position, here the start of the file, and the size
    // passed in matches the file's 10000 bytes.
    ASSERT_EQ(HttpsPostFromDescriptor(progress, server.Url("/crash").c_str(), "X-Kind: crash", fd, report.size(),
                                      &status, &response, kPatientMs, kPatientMs),
              LTaskResult::Done);
    // The test opened the descriptor and closes it itself; the post call does not take it over.
    close(fd);
    EXPECT_EQ(status, 200);
    EXPECT_STREQ(response.c_str(), "thanks");
    EXPECT_EQ(BodyOf(server.Requests()[2]), report);
    EXPECT_DOUBLE_EQ(progress.Progress(), 1.0);
}

}  // namespace
