/*
 * Two layers are tested here: the simple GET calls, which put the raw reply, head included, into a
 * caller's fixed buffer, and the body readers, which collect bytes from a connection into a
 * growing buffer. The GET tests talk to a fake server and vary how the reply ends: closed,
 * stalled, cancelled, or TLS ended without notice. The body tests need no server, since they play
 * the peer themselves over a socket pair.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/http/LHttpSimple.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/net/FakeHttpServer.h"
#include "tests/support/net/SocketPair.h"

namespace {

using namespace tessary::test;

TEST(HttpGetSimple, TheRawReplyAsFarAsItFits) {
    FakeHttpServer server;
    // The head is 17 + 19 + 2 = 38 bytes, so the whole reply is 5000 bytes, more than the
    // 2048-byte buffer below can take.
    std::string body(5000 - 38, 'v');
    server.Route("/version.txt", RawReply("HTTP/1.0 200 OK\r\nContent-Type: t/p\r\n\r\n" + body));
    LWaitHandler wait;
    char buffer[2048];
    ASSERT_EQ(LHttpGetSimple(wait, server.Url("/version.txt").c_str(), buffer, sizeof buffer, kPatientMs),
              LTaskResult::Done);
    // One of the 2048 bytes goes to the terminator. A reply cut to fit still counts as Done.
    EXPECT_EQ(std::strlen(buffer), 2047u);
    EXPECT_EQ(std::string(buffer, 17), "HTTP/1.0 200 OK\r\n");
    EXPECT_EQ(server.Requests().at(0), "GET /version.txt HTTP/1.0\r\nHost: " + server.HostPort() + "\r\n\r\n");
}

TEST(HttpGetSimple, ClosedStalledCancelledAndRefused) {
    LWaitHandler wait;
    char buffer[256];
    {
        FakeHttpServer server;
        server.SetDefault(RawReply(""));
        // Old text is put in first, so the empty string found afterwards proves that the call
        // wrote a terminator although no byte arrived.
        std::strcpy(buffer, "old");
        EXPECT_EQ(LHttpGetSimple(wait, server.Url("/").c_str(), buffer, sizeof buffer, kPatientMs), LTaskResult::Done);
        EXPECT_STREQ(buffer, "");
    }
    {
        // A reply cut short by a stall is no reply.
        FakeHttpServer server;
        server.SetDefault(RawReply("HTTP/1.0 200 OK\r\n\r\nversion=", HttpReply::End::Stall));
        EXPECT_EQ(LHttpGetSimple(wait, server.Url("/").c_str(), buffer, sizeof buffer, 400), LTaskResult::Failed);
    }
    {
        FakeHttpServer server;
        server.SetDefault(RawReply("HTTP/1.0 200 OK\r\n", HttpReply::End::Stall));
        LHeadlessProgress progress;
        // The server stalls after its status line, so the call is still waiting when the fourth
        // poll cancels it. The timeout of 60000 ms is far away and cannot be what ends the wait.
        progress.CancelAfterPolls(4);
        EXPECT_EQ(LHttpGetSimple(progress, server.Url("/").c_str(), buffer, sizeof buffer, 60000),
                  LTaskResult::Cancelled);
    }
    {
        FakeHttpServer server(FakeHttpServer::Security::Tls, ServerCertificate::WrongName);
        // With a certificate for another name the call fails before it touches the buffer, unlike
        // the empty reply above, which clears it.
        std::strcpy(buffer, "untouched");
        EXPECT_EQ(LHttpsGetSimple(wait, server.Url("/").c_str(), buffer, sizeof buffer, kPatientMs),
                  LTaskResult::Failed);
        EXPECT_STREQ(buffer, "untouched");
    }
}

TEST(HttpGetSimple, OverTls) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.SetDefault(RawReply("HTTP/1.0 200 OK\r\n\r\nreferral=1"));
    LWaitHandler wait;
    char buffer[4096];
    ASSERT_EQ(LHttpsGetSimple(wait, server.Url("/r").c_str(), buffer, sizeof buffer, kPatientMs), LTaskResult::Done);
    EXPECT_STREQ(buffer, "HTTP/1.0 200 OK\r\n\r\nreferral=1");
}

// A server that ends TLS without its closing message: a reply whose body is
// as long as its Content-Length says is complete; one cut short is not.
TEST(HttpGetSimple, OverTlsEndedWithoutItsClosingMessage) {
    // "referral=1" is 10 bytes, so a length of 10 is complete and 11 is one byte short. Without a
    // length only the end of the connection could mark the end of the body, and an end without
    // notice does not prove that, so that row fails. The second row also shows that header names
    // match in lower case and that extra blanks before the number are skipped.
    const struct {
        const char* bytes;
        LTaskResult result;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nreferral=1", LTaskResult::Done},
        {"HTTP/1.0 200 OK\r\ncontent-length:  10\r\nX: y\r\n\r\nreferral=1", LTaskResult::Done},
        {"HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nreferral=1", LTaskResult::Failed},
        {"HTTP/1.0 200 OK\r\n\r\nreferral=1", LTaskResult::Failed},
    };
    for (const auto& c : cases) {
        FakeHttpServer server(FakeHttpServer::Security::Tls);
        server.SetDefault(RawReply(c.bytes, HttpReply::End::CloseWithoutNotify));
        LWaitHandler wait;
        char buffer[4096];
        EXPECT_EQ(LHttpsGetSimple(wait, server.Url("/r").c_str(), buffer, sizeof buffer, kPatientMs), c.result)
            << c.bytes;
        // After a failure the buffer's content is left open and not compared.
        if (c.result == LTaskResult::Done) {
            EXPECT_STREQ(buffer, c.bytes);
        }
    }
}

// A connection over one end of a socket pair; the test plays the other.
struct PairConnection : SocketPair {
    LNetConnection connection;
    // The base class is constructed before the member, so the pair already exists when its end is
    // moved into the connection.
    PairConnection() { connection.socket = TakeOurs(); }
};

TEST(HttpReadBody, ToTheEndAndExactly) {
    LWaitHandler wait;
    {
        PairConnection pair;
        std::string body(70000, 'b');
        // The peer writes from its own thread because 70000 bytes may exceed what the socket
        // buffers hold; written on the reading thread, Say could block with nobody draining it.
        std::thread writer([&] {
            pair.Say(body);
            // Reading to the end finishes only when the peer ends its side.
            pair.EndPeerWrites();
        });
        LByteBuffer received;
        EXPECT_EQ(HttpReadBodyToEnd(wait, pair.connection, received, kPatientMs), LTaskResult::Done);
        // The thread uses pair and body by reference, so it must be joined before this block
        // destroys them.
        writer.join();
        EXPECT_EQ(received.length, 70000u);
    }
    {
        PairConnection pair;
        ASSERT_TRUE(pair.Say("partial"));
        LByteBuffer received;
        // The peer never ends its side, so the wait runs out after 300 ms. The result is Failed,
        // yet the seven bytes received stay in the buffer.
        EXPECT_EQ(HttpReadBodyToEnd(wait, pair.connection, received, 300), LTaskResult::Failed);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(received.data), received.length), "partial");
    }
    {
        PairConnection pair;
        ASSERT_TRUE(pair.Say("exact bytes and more"));
        LByteBuffer received;
        // "exact bytes" is 11 characters, so Done comes without an end of stream and " and more"
        // is left out.
        EXPECT_EQ(HttpReadBodyExact(wait, pair.connection, 11, received, 1000), LTaskResult::Done);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(received.data), received.length), "exact bytes");
        // This asks for 16777217 bytes, one more than 16 MiB.
        EXPECT_EQ(HttpReadBodyExact(wait, pair.connection, (16u << 20) + 1, received, 1000), LTaskResult::Failed);
    }
}

}  // namespace
