/*
 * Listens on the loopback address for the browser's redirect after a sign-in and hands its request
 * target to the caller. Open binds a port and builds the address; Poll is then called repeatedly
 * and never waits, collecting partial requests in pending_ between calls. PageFor decides whether
 * a complete request is the awaited one, and the first that is ends the listening.
 */
#include "net/signin/LLoopbackRedirect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/containers/LStringMap.h"
#include "net/http/LHttpUrl.h"

namespace {

// Checked after each append, so a request can reach 8192 + 2048 = 10240 bytes before it is
// noticed.
constexpr std::size_t kMaxRequest = 8192;
constexpr std::size_t kMaxConnections = 8;

const char kSignedInPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tessary</title></head><body>"
    "<p>The sign-in is finished. You can close this page and return to Tessary.</p></body></html>";
const char kRefusedPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tessary</title></head><body>"
    "<p>The sign-in was refused, so Tessary was not given access. You can close this page and return to "
    "Tessary.</p></body></html>";
const char kNotFoundPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Not Found</title></head><body>"
    "<p>Not found.</p></body></html>";

// A missing key and a null value both read as "", so callers can compare or dereference the result
// directly.
const char* QueryValueOrEmpty(const LStringMap& map, const char* key) {
    LStringMapNode* node = map.Find(key);
    return node != nullptr && node->value != nullptr ? node->value->c_str() : "";
}

}  // namespace

bool LLoopbackRedirect::Open(const std::string& expectedState) {
    Close();
    // PageFor reads a missing state as "", so an empty expected state would match requests that
    // carry none.
    if (expectedState.empty()) return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then writes the chosen one into
    // address, from which uri_ is built.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return false;
    }
    listener_ = fd;
    state_ = expectedState;
    uri_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    return true;
}

// May be called repeatedly: the list is emptied and listener_ becomes -1, so no descriptor is
// closed twice. uri_ and state_ keep their values.
void LLoopbackRedirect::Close() {
    for (Pending& connection : pending_) close(connection.fd);
    pending_.clear();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
}

// Takes over fd and closes it, so the caller must already have removed it from pending_.
void LLoopbackRedirect::Answer(int fd, int status, const char* body) {
    std::string reply = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                        std::to_string(std::strlen(body)) + "\r\nConnection: close\r\n\r\n" + body;
    // The page is small: what the socket buffer takes is sent, the rest dropped.
    std::size_t done = 0;
    while (done < reply.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which by default ends the process.
        ssize_t n = send(fd, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    close(fd);
}

// With state_ "abc", "/?state=abc&code=42" gives the signed-in page, while "/favicon.ico" gives
// null, which Poll answers with 404 before it goes on listening.
const char* LLoopbackRedirect::PageFor(const std::string& method, const std::string& target) const {
    if (method != "GET" || target.rfind("/?", 0) != 0) return nullptr;
    LStringMap parameters;
    ParseQueryString(parameters, target.c_str() + 2);
    if (state_ != QueryValueOrEmpty(parameters, "state")) return nullptr;
    // A refusal is also an awaited answer: Poll returns true and the caller finds the error in
    // target.
    if (*QueryValueOrEmpty(parameters, "error")) return kRefusedPage;
    if (*QueryValueOrEmpty(parameters, "code")) return kSignedInPage;
    return nullptr;
}

// False means nothing has arrived yet or the listener is closed; target is then left unchanged.
bool LLoopbackRedirect::Poll(std::string& target) {
    if (listener_ < 0) return false;
    for (;;) {
        int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (pending_.size() >= kMaxConnections) {
            // The oldest idle connection makes room.
            close(pending_.front().fd);
            pending_.erase(pending_.begin());
        }
        pending_.push_back({fd, {}});
    }
    // The index advances only past a connection that stays, since erasing moves the next one into
    // position i.
    for (std::size_t i = 0; i < pending_.size();) {
        Pending& connection = pending_[i];
        bool drop = false;
        char buffer[2048];
        for (;;) {
            ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // EAGAIN only means that no more bytes are there yet, so the connection waits for
                // the next Poll.
                drop = errno != EAGAIN && errno != EWOULDBLOCK;
                break;
            }
            if (n == 0) {
                drop = true;
                break;
            }
            connection.request.append(buffer, static_cast<std::size_t>(n));
            if (connection.request.size() > kMaxRequest) {
                drop = true;
                break;
            }
        }
        const std::size_t headEnd = connection.request.find("\r\n\r\n");
        // The drop flag counts only while the head is incomplete; a full request is answered even
        // if the peer has stopped sending.
        if (headEnd == std::string::npos) {
            if (drop) {
                close(connection.fd);
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
            continue;
        }
        // "GET <target> HTTP/1.x"
        const std::string line = connection.request.substr(0, connection.request.find("\r\n"));
        const std::size_t space = line.find(' ');
        // For "GET /?code=42 HTTP/1.1" the spaces are at 3 and 13, so the target is the 13 - 3 - 1
        // = 9 characters from position 4.
        const std::size_t secondSpace = space == std::string::npos ? space : line.find(' ', space + 1);
        const std::string method = line.substr(0, space);
        const std::string requested =
            secondSpace == std::string::npos ? std::string() : line.substr(space + 1, secondSpace - space - 1);
        // Copied first because the erase below leaves the connection reference invalid.
        const int fd = connection.fd;
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        if (const char* page = PageFor(method, requested)) {
            Answer(fd, 200, page);
            target = requested;
            // This empties pending_ as well, so the loop must not continue afterwards.
            Close();
            return true;
        }
        Answer(fd, 404, kNotFoundPage);
    }
    return false;
}
