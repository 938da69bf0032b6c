#pragma once
// TestBrowser: plays the user's web browser in sign-in tests. Installed for
// its lifetime as the URL opener, it takes each opened page on a thread of
// its own: it requests the page from the (fake) provider over TLS, and when
// the provider answers with a redirect it follows it, as a browser does, to
// the program's loopback receiver. The provider decides what the redirect
// carries (see ProviderRedirect).

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/LOpenURL.h"
#include "tests/support/net/FakeHttpServer.h"

namespace tessary::test {

struct FakeRequest;

class TestBrowser {
public:
    TestBrowser();
    ~TestBrowser();
    TestBrowser(const TestBrowser&) = delete;
    TestBrowser& operator=(const TestBrowser&) = delete;

    // Waits (bounded) until every page opened so far was handled.
    bool WaitIdle();
    std::vector<std::string> Opened() const;
    // The redirect the provider sent ("" when none), and the reply of the page
    // it led to ("refused" when the receiver was not listening).
    std::string LastRedirect() const;
    std::string LastLanding() const;

private:
    void Browse(std::string url);

    LUrlOpener previous_;
    mutable std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::vector<std::string> opened_;
    std::string lastRedirect_, lastLanding_;
    std::atomic<int> busy_ {0};
};

// The provider's answer to its sign-in page: a redirect to the page's
// redirect_uri with the code (or with error=access_denied when code is
// empty) and the page's state, or with stateOverride instead when given.
HttpReply ProviderRedirect(const FakeRequest& request, const std::string& code, const char* stateOverride = nullptr);

// A plain GET (or another method, with an empty body) to 127.0.0.1:port;
// the whole reply, or "refused".
std::string LoopbackGet(std::uint16_t port, const std::string& target);
std::string LoopbackRequest(std::uint16_t port, const std::string& method, const std::string& target);
// A connection to 127.0.0.1:port (the caller closes it); -1 when refused.
int LoopbackConnect(std::uint16_t port);

}  // namespace tessary::test
