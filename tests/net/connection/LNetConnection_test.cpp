/*
 * Exercises the socket and TLS functions against peers on the same machine: a connected socket
 * pair, a bare loopback listener and a fake HTTPS server. Each test opens its own connection,
 * drives it with a wait object and a limit in milliseconds, and checks the LTaskResult together
 * with what was received, how long it took or which signal is pending. The plain tests call the
 * raw functions on a descriptor or go through LNetConnection; the TLS tests connect first and then
 * send and receive through that same object. Where a signal is watched, the watch is created
 * before any socket exists.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LPollWait.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/connection/LNetConnection.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/net/FakeHttpServer.h"
#include "tests/support/net/SocketPair.h"

namespace {

using namespace tessary::test;

// SIGPIPE blocked on this thread for the object's life, so a stray one shows
// as pending instead of ending the test program.
class PipeSignalWatch {
public:
    // The mask belongs to the calling thread and is inherited by threads it starts later. The old
    // mask is saved so the destructor can put it back exactly.
    PipeSignalWatch() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    }
    ~PipeSignalWatch() {
        // A zero time makes sigtimedwait poll instead of wait. Pending signals have to be taken
        // before the old mask returns, because unblocking would deliver them and SIGPIPE ends the
        // process by default.
        timespec none {};
        while (sigtimedwait(&set_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    bool Raised() const {
        // Looking at the pending set does not take the signal out of it, so this can be asked
        // repeatedly and the destructor still finds it.
        sigset_t pending;
        sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }

private:
    sigset_t set_, previous_;
};

TEST(PlainSocket, ReceiveUntilTakesOnlyTheLine) {
    SocketPair pair;
    // Both pieces are sent together, so the receiver could take all five bytes at once. It must
    // stop after three, "ab\n", and leave "cd" in the socket, where the next receive finds it.
    ASSERT_TRUE(pair.Say("ab\ncd"));
    LWaitHandler wait;
    char buffer[16];
    std::size_t got = 0;
    ASSERT_EQ(RawSocketReceiveUntil(wait, pair.Ours(), buffer, sizeof buffer, got, "\n", 1000), LTaskResult::Done);
    EXPECT_EQ(std::string(buffer, got), "ab\n");
    ASSERT_EQ(RawSocketReceive(wait, pair.Ours(), buffer, sizeof buffer, got, 1000), LTaskResult::Done);
    EXPECT_EQ(std::string(buffer, got), "cd");
}

TEST(PlainSocket, APeerThatClosesEndsTheReceive) {
    SocketPair pair;
    pair.ClosePeer();
    LNetConnection connection;
    connection.socket = pair.TakeOurs();
    LWaitHandler wait;
    char buffer[4];
    std::size_t got = 0;
    LNetFailure failure = LNetFailure::None;
    // An orderly close is reported as a failure with its own reason, not as Done with zero bytes.
    EXPECT_EQ(SocketReceive(wait, connection, buffer, sizeof buffer, got, 1000, &failure), LTaskResult::Failed);
    EXPECT_EQ(failure, LNetFailure::Closed);
}

TEST(PlainSocket, SendingToAClosedPeerRaisesNoSignal) {
    PipeSignalWatch watch;
    SocketPair pair;
    pair.ClosePeer();
    LWaitHandler wait;
    std::string data(1 << 20, 'x');
    EXPECT_EQ(RawSocketSendAll(wait, pair.Ours(), data.data(), data.size(), 1000), LTaskResult::Failed);
    EXPECT_FALSE(watch.Raised());
}

TEST(PlainSocket, AConnectThatNeverCompletesEndsAtItsTimeOut) {
    // A listener whose queue is full drops further connection requests, so
    // the connect neither completes nor fails.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still 0 here, so the system picks a free one; getsockname then reads it back for
    // the connects below.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    LWaitHandler wait;
    std::vector<int> fillers;
    int stalled = -1;
    // Even with a backlog of 0, Linux queues a finished connection, so the first tries may
    // succeed. The loop goes on until one stalls, at most eight times.
    for (int i = 0; i < 8 && stalled < 0; ++i) {
        int socket = -1;
        std::int64_t start = LMonotonicMs();
        LTaskResult result = RawConnectAddress(wait, socket, address.sin_addr.s_addr, ntohs(address.sin_port), 600);
        std::int64_t elapsed = LMonotonicMs() - start;
        if (result == LTaskResult::Done) {
            fillers.push_back(socket);
            continue;
        }
        EXPECT_EQ(result, LTaskResult::Failed);
        EXPECT_EQ(socket, -1);
        // For a limit of 600 ms the bounds allow 50 ms of early return and 900 ms of lateness.
        EXPECT_GE(elapsed, 550);
        EXPECT_LT(elapsed, 1500);
        stalled = i;
    }
    EXPECT_GE(stalled, 0) << "the full listener accepted every connection";
    for (int fd : fillers) close(fd);
    close(listener);
}

TEST(TlsConnection, AVerifiedServerSendsItsNameAndTalks) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    HttpReply reply;
    reply.bytes = "hello";
    reply.end = HttpReply::End::Stall;
    server.SetDefault(reply);
    LWaitHandler wait;
    LNetConnection connection;
    ASSERT_EQ(ConnectTls(wait, connection, server.HostPort().c_str(), kPatientMs), LTaskResult::Done);
    EXPECT_TRUE(connection.IsTls());
    std::string request = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(SocketSendAll(wait, connection, request.data(), request.size(), kPatientMs), LTaskResult::Done);
    char byte;
    std::size_t got = 0;
    ASSERT_EQ(SocketReceive(wait, connection, &byte, 1, got, kPatientMs), LTaskResult::Done);
    EXPECT_EQ(byte, 'h');
    // The rest of the record is decrypted and buffered: readable at once,
    // though the socket itself has nothing more.
    EXPECT_EQ(BytesAvailable(connection), 4u);
    // With no time to wait, only what TLS holds can make it readable.
    EXPECT_EQ(WaitReadable(wait, connection, 0), LTaskResult::Done);
    char rest[8];
    ASSERT_EQ(SocketReceiveExact(wait, connection, rest, 4, 1000), LTaskResult::Done);
    EXPECT_EQ(std::string(rest, 4), "ello");
    connection.Close();
    // The name sent in the handshake is the host without its port, and it was sent once.
    EXPECT_EQ(server.ServerNames(), std::vector<std::string> {"localhost"});
}

TEST(TlsConnection, ServersThatCannotBeVerifiedAreRefused) {
    struct Case {
        const char* what;
        ServerCertificate certificate;
        int maximumVersion;  // 0: any
        bool byAddress;
    };
    const Case cases[] = {
        {"certificate of an untrusted authority", ServerCertificate::Untrusted, 0, false},
        {"certificate for another name", ServerCertificate::WrongName, 0, false},
        {"the address instead of the certificate's name", ServerCertificate::Good, 0, true},
        {"TLS 1.1", ServerCertificate::Good, TLS1_1_VERSION, false},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(FakeHttpServer::Security::Tls, c.certificate);
        if (c.maximumVersion != 0) server.LimitTlsVersion(c.maximumVersion);
        LWaitHandler wait;
        LNetConnection connection;
        // In the address case the server and its good certificate stay the same; only the name the
        // client checks against changes.
        std::string host = c.byAddress ? "127.0.0.1:" + std::to_string(server.Port()) : server.HostPort();
        EXPECT_EQ(ConnectTls(wait, connection, host.c_str(), kPatientMs), LTaskResult::Failed) << c.what;
        // The refusal has to come during the handshake, before a request could reach the server.
        EXPECT_TRUE(server.Requests().empty()) << c.what;
    }
}

// A TCP connection to the server, TLS not started yet.
void ConnectPlain(LNetConnection& connection, const FakeHttpServer& server) {
    LWaitHandler wait;
    LHostAddresses addresses;
    ResolveHost(addresses, "localhost");
    addresses.port = server.Port();
    // An ASSERT returns from the function it stands in, so this helper must be void, and a failure
    // here ends the helper but not the calling test.
    ASSERT_EQ(ConnectWithTimeout(wait, connection, server.HostPort().c_str(), addresses, kPatientMs),
              LTaskResult::Done);
}

// A loaded machine can wake a waiting thread late, so each bound below must
// hold in one of three tries; code that ignores its deadline or a cancel
// fails all three.
TEST(TlsConnection, AStalledHandshakeEndsAtTheTimeOutOrAtACancel) {
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    server.StallOnAccept();
    // Counts connections over both loops, because WaitForAccepted takes a running total. After one
    // try in the first loop, the second loop waits for number 2.
    int accepted = 0;
    std::int64_t bestTimeOut = -1;
    // -1 means nothing measured yet. A first try of 650 ms ends the loop; one of 950 ms leads to
    // another.
    for (int attempt = 0; attempt < 3 && (bestTimeOut < 0 || bestTimeOut >= 600 + 300); ++attempt) {
        LWaitHandler wait;
        LNetConnection connection;
        ConnectPlain(connection, server);
        ++accepted;
        std::int64_t start = LMonotonicMs();
        EXPECT_EQ(StartTls(wait, connection, 600), LTaskResult::Failed);
        std::int64_t elapsed = LMonotonicMs() - start;
        EXPECT_GE(elapsed, 600);
        if (bestTimeOut < 0 || elapsed < bestTimeOut) bestTimeOut = elapsed;
    }
    EXPECT_LT(bestTimeOut, 600 + 300);

    std::int64_t bestLatency = -1;
    for (int attempt = 0; attempt < 3 && (bestLatency < 0 || bestLatency >= 300); ++attempt) {
        LHeadlessProgress progress;
        LNetConnection connection;
        ConnectPlain(connection, server);
        ASSERT_TRUE(server.WaitForAccepted(++accepted));
        std::atomic<std::int64_t> cancelledAt {0};
        std::thread canceller([&] {
            // Cancel once the handshake is under way.
            while (progress.PollCount() < 2) std::this_thread::yield();
            // The time is stored before the cancel, so it is set by the time StartTls can return
            // Cancelled. The other way round, the latency could be computed from 0.
            cancelledAt = LMonotonicMs();
            progress.Cancel();
        });
        // The limit of a minute is far beyond the bound checked, so a quick return can only come
        // from the cancel.
        EXPECT_EQ(StartTls(progress, connection, 60000), LTaskResult::Cancelled);
        std::int64_t latency = LMonotonicMs() - cancelledAt;
        canceller.join();
        if (bestLatency < 0 || latency < bestLatency) bestLatency = latency;
    }
    EXPECT_LT(bestLatency, 300);
}

TEST(TlsConnection, SendingToAPeerThatResetRaisesNoSignal) {
    PipeSignalWatch watch;
    FakeHttpServer server(FakeHttpServer::Security::Tls);
    HttpReply reply;
    reply.end = HttpReply::End::Reset;
    server.SetDefault(reply);
    LWaitHandler wait;
    LNetConnection connection;
    ASSERT_EQ(ConnectTls(wait, connection, server.HostPort().c_str(), kPatientMs), LTaskResult::Done);
    std::string request = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(SocketSendAll(wait, connection, request.data(), request.size(), kPatientMs), LTaskResult::Done);
    // Without this wait the large send could start before the server has reset the connection.
    ASSERT_TRUE(server.WaitForServed(1));
    // A TLS record carries at most 16 KiB, so a megabyte takes at least 64. After a reset one
    // write may report the reset itself and a later one a broken pipe, which is the case that can
    // raise SIGPIPE.
    std::string data(1 << 20, 'x');
    EXPECT_EQ(SocketSendAll(wait, connection, data.data(), data.size(), 2000), LTaskResult::Failed);
    EXPECT_FALSE(watch.Raised());
}

}  // namespace
