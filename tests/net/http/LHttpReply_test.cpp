/*
 * One table of canned server replies is run through the HTTP reader twice, over plain TCP and over
 * TLS, and both runs must give the same outcome. For each row the test starts a fresh server,
 * connects, adds TLS where wanted and wraps the connection in a stream. Fetch then sends a request
 * and reads status line, headers and body in that order, stopping at the first step that is not
 * Done. The test compares the final result and the body bytes that had arrived by then.
 */
#include <gtest/gtest.h>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/http/LHttpReply.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/net/FakeHttpServer.h"

namespace {

using namespace tessary::test;

// A row pairs a reply with the result the reader must give and the bytes it must have handed over.
// For a Failed row an empty body means that the bytes are not compared; for a Done row it means
// that there must be none.
struct Shape {
    const char* name;
    HttpReply reply;
    LTaskResult result;
    std::string body;
};

std::vector<Shape> Shapes() {
    using End = HttpReply::End;
    // This holds the status line only, so each row adds its own headers and the blank line that
    // ends them. A row that adds just "\r\n" has no headers, and its body then runs until the
    // connection closes.
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // Several rows sit just past a limit: 70000 header characters against 65536, 17u << 20 =
    // 17825792 body bytes against 16777216, and a 20-digit length above 18446744073709551615. The
    // 204 row keeps its connection open, so a reader that waited for a body would time out and
    // fail. In the "helloXX" row the five chunk bytes are delivered before the wrong line end is
    // noticed, hence Failed with "hello".
    return {
        {"Content-Length", HttpReply::WithLength(200, "hello"), LTaskResult::Done, "hello"},
        {"binary body with zero bytes", HttpReply::WithLength(200, std::string("a\0b\0c", 5)), LTaskResult::Done,
         std::string("a\0b\0c", 5)},
        {"chunked", HttpReply::Chunked("hello world", 4), LTaskResult::Done, "hello world"},
        {"chunked with an extension and a trailer",
         RawReply(ok + "Transfer-Encoding: chunked\r\n\r\n5;name=x\r\nhello\r\n0\r\nX-Trailer: 1\r\n\r\n"),
         LTaskResult::Done, "hello"},
        {"chunk size that is no number", RawReply(ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n"),
         LTaskResult::Failed, ""},
        {"chunk without its line end", RawReply(ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhelloXX0\r\n\r\n"),
         LTaskResult::Failed, "hello"},
        {"close-delimited", HttpReply::CloseDelimited("all of it"), LTaskResult::Done, "all of it"},
        // What arrived before a reset may be lost with it: not checked.
        {"close-delimited ended by a reset", RawReply(ok + "\r\npart", End::Reset), LTaskResult::Failed, ""},
        {"close-delimited that stalls", RawReply(ok + "\r\npart", End::Stall), LTaskResult::Failed, "part"},
        {"short body, then close", RawReply(ok + "Content-Length: 10\r\n\r\nhello"), LTaskResult::Failed, "hello"},
        {"short body, then stall", RawReply(ok + "Content-Length: 10\r\n\r\nhello", End::Stall), LTaskResult::Failed,
         "hello"},
        {"Content-Length that is no number", RawReply(ok + "Content-Length: 12abc\r\n\r\nhello"), LTaskResult::Failed, ""},
        {"two different Content-Lengths", RawReply(ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello"),
         LTaskResult::Failed, ""},
        {"Content-Length beyond 64 bits", RawReply(ok + "Content-Length: 99999999999999999999\r\n\r\nhello"),
         LTaskResult::Failed, ""},
        {"204 without a body", RawReply("HTTP/1.1 204 No Content\r\n\r\n", End::Stall), LTaskResult::Done, ""},
        {"header line over 64 KiB", RawReply(ok + "X-Long: " + std::string(70000, 'x') + "\r\n\r\n"), LTaskResult::Failed,
         ""},
        {"body over 16 MiB", RawReply(ok + "\r\n", End::Close, 17u << 20), LTaskResult::Failed, ""},
        {"a coding that cannot be undone under chunks",
         RawReply(ok + "Transfer-Encoding: gzip, chunked\r\n\r\n2\r\nxx\r\n0\r\n\r\n"), LTaskResult::Failed, ""},
        {"chunks, then a coding that cannot be undone",
         RawReply(ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n2\r\nxx\r\n0\r\n\r\n"),
         LTaskResult::Failed, ""},
        {"identity before chunks", RawReply(ok + "Transfer-Encoding: identity, chunked\r\n\r\n2\r\nxx\r\n0\r\n\r\n"),
         LTaskResult::Done, "xx"},
        {"a transfer coding that cannot be undone", RawReply(ok + "Transfer-Encoding: gzip\r\n\r\nxx"), LTaskResult::Failed,
         ""},
        {"no HTTP status line", RawReply("SSH-2.0-OpenSSH_9.2\r\n\r\n"), LTaskResult::Failed, ""},
    };
}

// Sends a GET on the stream and reads the reply with the shared reader,
// waiting at most timeoutMs for each piece.
LTaskResult Fetch(LWaitable& wait, LNetStream& stream, std::string& body, std::int64_t timeoutMs) {
    std::string request = "GET /shape HTTP/1.0\r\nHost: localhost\r\n\r\n";
    // Sending has the patient limit, so a row's short timeout applies to reading alone.
    LTaskResult result = stream.Send(wait, request.data(), request.size(), kPatientMs);
    LHttpReplyHead head;
    // The same head passes through all three reads: the first two fill it and the body read
    // depends on it for the framing, so their order is fixed.
    if (result == LTaskResult::Done) result = LHttpReadStatusLine(wait, stream, head, timeoutMs);
    if (result == LTaskResult::Done) result = LHttpReadHeaders(wait, stream, head, timeoutMs);
    // The sink writes into the caller's string, which is why bytes received before a failure can
    // still be compared.
    if (result == LTaskResult::Done) result = LHttpReadBody(wait, stream, head, LHttpMemorySink(body), 8192, timeoutMs);
    return result;
}

TEST(HttpReply, EveryReplyShapeOverPlainAndTls) {
    for (auto security : {FakeHttpServer::Security::Plain, FakeHttpServer::Security::Tls}) {
        for (const Shape& shape : Shapes()) {
            SCOPED_TRACE(std::string(shape.name) + (security == FakeHttpServer::Security::Tls ? " (TLS)" : ""));
            FakeHttpServer server(security);
            // The reply must be set before the client connects and asks for it.
            server.SetDefault(shape.reply);
            LWaitHandler wait;
            LNetConnection connection;
            LHostAddresses addresses;
            ResolveHost(addresses, "localhost");
            // The lookup is given a name only, so the server's port is filled in afterwards.
            addresses.port = server.Port();
            ASSERT_EQ(ConnectWithTimeout(wait, connection, server.HostPort().c_str(), addresses, kPatientMs),
                      LTaskResult::Done);
            if (security == FakeHttpServer::Security::Tls) {
                // The handshake has to finish before Fetch sends its first byte through the
                // stream.
                ASSERT_EQ(StartTls(wait, connection, kPatientMs), LTaskResult::Done);
            }
            LNetStream stream(connection);
            std::string body;
            // A stalling server is waited for briefly; the others never make the reader wait long.
            std::int64_t timeoutMs = shape.reply.end == HttpReply::End::Stall ? 300 : 10000;
            EXPECT_EQ(Fetch(wait, stream, body, timeoutMs), shape.result);
            if (shape.result == LTaskResult::Done || !shape.body.empty()) {
                // Each expected body is far shorter than 100 characters, so surplus bytes still
                // show up as a difference while a huge body cannot flood the failure message.
                EXPECT_EQ(body.substr(0, 100), shape.body);
            }
        }
    }
}

}  // namespace
