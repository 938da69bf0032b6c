// The receiver of a sign-in's redirect against what a local process or a
// browser may send it: only the exact redirect with the sign-in's state ends
// the wait; everything else gets a 404 and the receiver keeps listening.
#include "net/signin/LLoopbackRedirect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/support/net/TestBrowser.h"

namespace {

using namespace tessary::test;

std::uint16_t PortOf(const std::string& uri) {
    return static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
}

// Sends the request from another thread (as a browser would) while the
// receiver is polled (as the sign-in window's timer does). The reply, and
// whether the receiver took the request as its redirect (with the target).
struct Exchange {
    std::string reply;
    bool taken = false;
    std::string target;
};
Exchange Exchanged(LLoopbackRedirect& receiver, const std::string& method, const std::string& target) {
    const std::uint16_t port = PortOf(receiver.RedirectUri());
    Exchange exchange;
    std::atomic<bool> done {false};
    std::thread browser([&] {
        exchange.reply = LoopbackRequest(port, method, target);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string taken;
    while (std::chrono::steady_clock::now() < deadline) {
        if (receiver.Poll(taken)) {
            exchange.taken = true;
            exchange.target = taken;
        }
        if (exchange.taken || done) break;
        std::this_thread::yield();
    }
    browser.join();
    return exchange;
}

TEST(SignInReceiver, OnlyItsOwnRedirectEndsTheWait) {
    LLoopbackRedirect receiver;
    ASSERT_TRUE(receiver.Open("S"));
    ASSERT_EQ(receiver.RedirectUri().rfind("http://127.0.0.1:", 0), 0u);
    const std::uint16_t port = PortOf(receiver.RedirectUri());
    // A connection opened early that never sends holds nobody up.
    const int idle = LoopbackConnect(port);
    struct Stray {
        const char* method;
        const char* target;
    };
    const Stray strays[] = {
        {"GET", "/"},
        {"GET", "/favicon.ico"},
        {"GET", "/?code=C"},
        {"GET", "/?code=C&state=WRONG"},
        {"GET", "/?state=S"},
        {"GET", "/other?code=C&state=S"},
        {"GET", "//?code=C&state=S"},
        {"POST", "/?code=C&state=S"},
        {"HEAD", "/?code=C&state=S"},
    };
    for (const Stray& stray : strays) {
        SCOPED_TRACE(std::string(stray.method) + " " + stray.target);
        const Exchange exchange = Exchanged(receiver, stray.method, stray.target);
        EXPECT_EQ(exchange.reply.rfind("HTTP/1.1 404", 0), 0u) << exchange.reply;
        EXPECT_FALSE(exchange.taken);
        EXPECT_TRUE(receiver.IsOpen());
    }
    const Exchange redirect = Exchanged(receiver, "GET", "/?code=C&state=S");
    if (idle >= 0) close(idle);
    EXPECT_TRUE(redirect.taken);
    EXPECT_EQ(redirect.target, "/?code=C&state=S");
    EXPECT_EQ(redirect.reply.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(redirect.reply.find("The sign-in is finished"), std::string::npos);
    // One redirect only: the receiver is closed.
    EXPECT_FALSE(receiver.IsOpen());
    EXPECT_EQ(LoopbackGet(port, "/?code=C2&state=S"), "refused");
}

TEST(SignInReceiver, TheServicesRefusalIsTakenAndShownAsRefused) {
    LLoopbackRedirect receiver;
    ASSERT_TRUE(receiver.Open("S"));
    const Exchange refusal = Exchanged(receiver, "GET", "/?error=access_denied&state=S");
    EXPECT_TRUE(refusal.taken);
    EXPECT_EQ(refusal.target, "/?error=access_denied&state=S");
    EXPECT_EQ(refusal.reply.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_NE(refusal.reply.find("The sign-in was refused"), std::string::npos);
    EXPECT_EQ(refusal.reply.find("The sign-in is finished"), std::string::npos);
    EXPECT_FALSE(receiver.IsOpen());
}

TEST(SignInReceiver, OpensOnlyForASignInWithAState) {
    LLoopbackRedirect receiver;
    EXPECT_FALSE(receiver.Open(""));
    EXPECT_FALSE(receiver.IsOpen());
}

}  // namespace
