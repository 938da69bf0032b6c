/*
 * Stands in for a browser during a sign-in: the installed opener notes the URL and starts a
 * thread, which fetches the page over TLS, picks out the redirect and requests it from the
 * loopback port it names. The threads share the records and the busy count with the test, so a
 * test calls WaitIdle before it reads the last redirect or landing. ProviderRedirect builds the
 * answer such a page gives, and the loopback helpers also serve tests that talk to a port
 * directly.
 */
#include "tests/support/net/TestBrowser.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/containers/LStringMap.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/connection/LNetConnection.h"
#include "net/http/LHttpUrl.h"
#include "tests/support/net/FakeDropboxServer.h"

namespace tessary::test {

namespace {

// Gives "" alike for a target without a query, a missing name and a name without a value.
std::string QueryValue(const std::string& target, const char* name) {
    LStringMap map;
    std::size_t query = target.find('?');
    if (query == std::string::npos) return "";
    ParseQueryString(map, target.c_str() + query + 1);
    LStringMapNode* node = map.Find(name);
    return node && node->value ? node->value->c_str() : "";
}

std::string Encode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps both hex indexes within 0 to 15 for bytes above 127 too: '/' is 0x2F
    // and becomes "%2F", byte 0xC3 becomes "%C3".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// GET over TLS; the whole reply ("" on any failure).
std::string TlsGet(const std::string& url) {
    LHttpUrl parsed;
    if (!ParseHttpUrl(url.c_str(), parsed)) return "";
    LWaitHandler wait;
    LNetConnection connection;
    if (ConnectTls(wait, connection, parsed.hostHeader.c_str(), 10000) != LTaskResult::Done) return "";
    const std::string request =
        "GET " + parsed.target + " HTTP/1.1\r\nHost: " + parsed.hostHeader + "\r\nConnection: close\r\n\r\n";
    if (SocketSendAll(wait, connection, request.data(), request.size(), 10000) != LTaskResult::Done) return "";
    std::string reply;
    char buffer[4096];
    // The loop leaves at the first result other than Done, and what arrived before it is still
    // returned; "Connection: close" in the request asks the server to end the stream after its
    // reply.
    for (;;) {
        std::size_t received = 0;
        if (SocketReceive(wait, connection, buffer, sizeof buffer, received, 10000) != LTaskResult::Done) break;
        reply.append(buffer, received);
    }
    return reply;
}

}  // namespace

int LoopbackConnect(std::uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string LoopbackGet(std::uint16_t port, const std::string& target) { return LoopbackRequest(port, "GET", target); }

std::string LoopbackRequest(std::uint16_t port, const std::string& method, const std::string& target) {
    const int fd = LoopbackConnect(port);
    if (fd < 0) return "refused";
    timeval limit {10, 0};
    // The request doesn't ask the server to close, so reading ends when the server closes or when
    // 10 seconds pass without data; either way the bytes received so far are the reply.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    std::string reply;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return reply;
}

HttpReply ProviderRedirect(const FakeRequest& request, const std::string& code, const char* stateOverride) {
    // Only a null override falls back to the page's own state; an empty string counts as given and
    // sends an empty state.
    const std::string state = stateOverride ? stateOverride : QueryValue(request.target, "state");
    std::string location = QueryValue(request.target, "redirect_uri") + "/?";
    location += code.empty() ? "error=access_denied" : "code=" + Encode(code);
    // Encoding keeps a '&' or '=' inside a value from splitting the query: code "a/b" with state
    // "s1" gives "/?code=a%2Fb&state=s1" after the redirect_uri.
    location += "&state=" + Encode(state);
    return HttpReply::Redirect(302, location);
}

TestBrowser::TestBrowser()
    : previous_(LSetUrlOpener([this](const char* target, bool) {
          std::string url = target ? target : "";
          std::lock_guard<std::mutex> lock(mutex_);
          opened_.push_back(url);
          // Counted before the thread exists, so a WaitIdle that follows the opener's return can't
          // miss a page whose thread has yet to run.
          ++busy_;
          threads_.emplace_back([this, url] { Browse(url); });
          return true;
      })) {}

TestBrowser::~TestBrowser() {
    // The opener goes back first so that no further thread is added while the list is walked. The
    // joins then come before the members are destroyed, because Browse still uses them.
    LSetUrlOpener(previous_);
    for (std::thread& thread : threads_) thread.join();
}

void TestBrowser::Browse(std::string url) {
    const std::string reply = TlsGet(url);
    std::string location;
    const std::size_t at = reply.find("\r\nLocation: ");
    // 12 is the length of the searched text, line break included, so the value runs from there to
    // the next line break.
    if (at != std::string::npos) location = reply.substr(at + 12, reply.find("\r\n", at + 12) - at - 12);
    std::string landing;
    if (location.rfind("http://127.0.0.1:", 0) == 0) {
        // The prefix is 17 characters long, so the port starts at 17: with port 5123 the slash is
        // found at 21 and substr takes 4 characters. Without a slash, substr takes the rest and
        // the path is "/".
        const std::size_t slash = location.find('/', 17);
        const auto port = static_cast<std::uint16_t>(std::stoi(location.substr(17, slash - 17)));
        landing = LoopbackGet(port, slash == std::string::npos ? "/" : location.substr(slash));
    }
    // The results are stored before the count falls, so once WaitIdle has returned true they are
    // in place.
    std::lock_guard<std::mutex> lock(mutex_);
    lastRedirect_ = location;
    lastLanding_ = landing;
    --busy_;
}

bool TestBrowser::WaitIdle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (busy_ > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

std::vector<std::string> TestBrowser::Opened() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

std::string TestBrowser::LastRedirect() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastRedirect_;
}

std::string TestBrowser::LastLanding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastLanding_;
}

}  // namespace tessary::test
