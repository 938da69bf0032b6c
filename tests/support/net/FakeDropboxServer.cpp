/*
 * Plays an HTTPS API server that records requests and answers them from a table of handlers keyed
 * by path. Serve takes one request per connection: TLS handshake, header lines, body in pieces,
 * then recording, handler lookup and reply. Large bodies are summed up by their two ends and a
 * check for zeros between them. The mutex guards both the routes and the recorded requests, which
 * tests can read while the server runs.
 */
#include "tests/support/net/FakeDropboxServer.h"

#include <algorithm>
#include <openssl/ssl.h>
#include <strings.h>

namespace tessary::test {

namespace {

// nameLength includes the colon, so "Content-Length: 42" with 15 gives "42".
std::string HeaderValue(const std::string& line, std::size_t nameLength) {
    std::string value = line.substr(nameLength);
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    return value;
}

}  // namespace

HttpReply JsonReply(int status, const std::string& json) {
    return HttpReply::WithLength(status, json, "Content-Type: application/json\r\n");
}

FakeDropboxServer::FakeDropboxServer() {
    // The context must exist before Start, since Serve needs it for the handshake; for the same
    // reason the destructor stops the server before freeing it.
    context_ = TestCa::Get().NewServerContext(ServerCertificate::Good);
    Start();
}

FakeDropboxServer::~FakeDropboxServer() {
    Stop();
    SSL_CTX_free(context_);
}

void FakeDropboxServer::Route(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(handler);
}

void FakeDropboxServer::Route(const std::string& path, int status, const std::string& json) {
    Route(path, [status, json](const FakeRequest&) { return JsonReply(status, json); });
}

std::vector<FakeRequest> FakeDropboxServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Query strings are cut off; a target without '?' is kept whole, as find then returns npos.
std::vector<std::string> FakeDropboxServer::Paths() const {
    std::vector<std::string> paths;
    for (const FakeRequest& request : Requests()) paths.push_back(request.target.substr(0, request.target.find('?')));
    return paths;
}

void FakeDropboxServer::Serve(ServerConnection& connection) {
    if (!connection.AcceptTls(context_)) return;
    FakeRequest request;
    std::string line;
    std::uint64_t length = 0;
    for (int count = 0; count < 200; ++count) {
        if (!connection.ReadLine(line)) return;
        if (line.empty()) break;
        if (count == 0) {
            // For "POST /2/files/upload HTTP/1.1" the spaces are at 4 and 20, which leaves the 15
            // characters between them. With a single space the target stays empty.
            std::size_t first = line.find(' '), second = line.rfind(' ');
            request.method = line.substr(0, first);
            if (first != std::string::npos && second > first) request.target = line.substr(first + 1, second - first - 1);
            continue;
        }
        request.head += line + "\r\n";
        if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
            length = std::stoull(HeaderValue(line, 15));
        } else if (strncasecmp(line.c_str(), "Authorization:", 14) == 0) {
            request.authorization = HeaderValue(line, 14);
        } else if (strncasecmp(line.c_str(), "Dropbox-API-Arg:", 16) == 0) {
            request.apiArg = HeaderValue(line, 16);
        } else if (strncasecmp(line.c_str(), "Content-Type:", 13) == 0) {
            request.contentType = HeaderValue(line, 13);
        }
    }
    request.bodyLength = length;
    std::string tail;
    for (std::uint64_t received = 0; received < length;) {
        std::string piece;
        // Reads at most 1 MiB at a time, so a huge upload is never held in memory whole; the zeros
        // block below has the same size and covers any piece.
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, length - received));
        if (!connection.ReadExact(piece, n)) return;
        if (length <= kKeptBody) request.body += piece;
        for (std::size_t i = 0; i < piece.size() && received + i < 16; ++i) request.bodyStart += piece[i];
        // The middle, [16, length - 16), must be zero: compared in blocks.
        if (length > 32) {
            // Clips the middle to this piece. A 40-byte body read at once compares bytes 16 to 23;
            // bodies of 32 bytes or less have no middle and leave the flag alone.
            const std::uint64_t from = std::max<std::uint64_t>(16, received);
            const std::uint64_t to = std::min<std::uint64_t>(length - 16, received + n);
            static const std::string zeros(1 << 20, '\0');
            if (from < to && piece.compare(static_cast<std::size_t>(from - received),
                                           static_cast<std::size_t>(to - from), zeros, 0,
                                           static_cast<std::size_t>(to - from)) != 0) {
                request.middleAllZero = false;
            }
        }
        received += n;
        // The last piece may be shorter than 16 bytes, so the earlier tail is kept and trimmed:
        // with a final piece of 4 bytes, 16 + 4 = 20 are cut back to 16.
        tail += piece.substr(piece.size() - std::min<std::size_t>(piece.size(), 16));
        if (tail.size() > 16) tail.erase(0, tail.size() - 16);
    }
    request.bodyEnd = tail;
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reached only once the whole body has arrived, so a request broken off earlier is not
        // recorded. The handler already finds its own request in Requests().
        requests_.push_back(request);
        auto route = routes_.find(request.target.substr(0, request.target.find('?')));
        if (route != routes_.end()) handler = route->second;
    }
    // Called on a copy with the mutex released, so a handler may itself call Route or Requests
    // without deadlock.
    HttpReply reply = handler ? handler(request)
                              : JsonReply(404, "{\"error_summary\":\"not_found/\",\"error\":{\".tag\":\"not_found\"}}");
    if (!connection.Write(reply.bytes) || !connection.WritePattern(reply.patternBytes)) return;
    if (reply.end == HttpReply::End::Reset) {
        connection.Reset();
    } else if (reply.end == HttpReply::End::Stall) {
        connection.HoldUntilClosed();
    }
}

}  // namespace tessary::test
