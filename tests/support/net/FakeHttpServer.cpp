/*
 * Builds scripted replies as raw bytes and plays one back per connection, over plain TCP or TLS.
 * The constructor prepares the TLS context and starts the base class's accepting thread, which
 * calls Serve for each connection. Serve reads one request, records it, picks the reply by target
 * and writes it with its scripted ending. Tests set routes and read the records from their own
 * thread meanwhile, so both sides lock mutex_ around the shared containers.
 */
#include "tests/support/net/FakeHttpServer.h"

#include <openssl/ssl.h>
#include <strings.h>

namespace tessary::test {

// The blank line is appended straight after the extra headers, so each of them must bring its own
// CR LF. A body of "not here" is announced as Content-Length: 8.
HttpReply HttpReply::WithLength(int status, const std::string& body, const std::string& headers) {
    HttpReply reply;
    reply.bytes = "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\n" + headers + "\r\n" + body;
    return reply;
}

// Seven bytes with a chunkSize of 3 go out as chunks of 3, 3 and 1, then the closing zero chunk.
// chunkSize must be above zero, or the offset would not advance.
HttpReply HttpReply::Chunked(const std::string& body, std::size_t chunkSize) {
    HttpReply reply;
    reply.bytes = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (std::size_t offset = 0; offset < body.size(); offset += chunkSize) {
        std::string piece = body.substr(offset, chunkSize);
        // Chunk sizes are hexadecimal on the wire: a piece of 26 bytes is announced as "1a".
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        reply.bytes += size + piece + "\r\n";
    }
    reply.bytes += "0\r\n\r\n";
    return reply;
}

HttpReply HttpReply::CloseDelimited(const std::string& body) {
    HttpReply reply;
    reply.bytes = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + body;
    return reply;
}

HttpReply HttpReply::Redirect(int status, const std::string& location) {
    HttpReply reply;
    reply.bytes =
        "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
    return reply;
}

// Start comes last because the new thread may call Serve at once, which reads context_.
FakeHttpServer::FakeHttpServer(Security security, ServerCertificate certificate)
    : security_(security), default_(HttpReply::WithLength(404, "not here")) {
    if (security_ == Security::Tls) context_ = TestCa::Get().NewServerContext(certificate);
    Start();
}

// Stop joins the thread first, so no Serve call is still using the context or the members when
// they go.
FakeHttpServer::~FakeHttpServer() {
    Stop();
    if (context_ != nullptr) SSL_CTX_free(context_);
}

void FakeHttpServer::Route(const std::string& target, const HttpReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[target] = reply;
}

void FakeHttpServer::SetDefault(const HttpReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = reply;
}

std::string FakeHttpServer::Url(const std::string& target) const {
    return std::string(security_ == Security::Tls ? "https://" : "http://") + HostPort() + target;
}

std::vector<std::string> FakeHttpServer::ServerNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return serverNames_;
}

// Needs a TLS server, and must be called before clients connect: each connection copies its
// settings from the context when its handshake begins.
void FakeHttpServer::LimitTlsVersion(int maximum) {
    // Old versions need the lowest security level to be offered at all.
    SSL_CTX_set_security_level(context_, 0);
    SSL_CTX_set_min_proto_version(context_, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(context_, maximum);
    SSL_CTX_set_cipher_list(context_, "DEFAULT:@SECLEVEL=0");
}

std::vector<std::string> FakeHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FakeHttpServer::Serve(ServerConnection& connection) {
    if (stallOnAccept_) {
        connection.HoldUntilClosed();
        return;
    }
    if (context_ != nullptr) {
        if (!connection.AcceptTls(context_)) return;
        const char* name = connection.ServerName();
        std::lock_guard<std::mutex> lock(mutex_);
        // A client that sent no name adds an empty entry, which keeps one entry per handshake.
        serverNames_.push_back(name ? name : "");
    }
    std::string request, line, target;
    std::size_t length = 0;
    for (int count = 0; count < 200; ++count) {
        if (!connection.ReadLine(line)) return;
        request += line + "\r\n";
        if (count == 0) {
            std::size_t first = line.find(' '), second = line.rfind(' ');
            // For "GET /p?x=1 HTTP/1.1" the spaces are at 3 and 10, so six characters from
            // position 4 are taken: "/p?x=1".
            if (first != std::string::npos && second > first) target = line.substr(first + 1, second - first - 1);
        } else if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
            length = std::stoul(line.substr(15));
        }
        if (line.empty()) break;
    }
    std::string body;
    if (length > 0 && !connection.ReadExact(body, length)) return;
    HttpReply reply;
    {
        // The request is recorded before the reply is written, so a client that has its reply will
        // find the request in Requests(). The reply is copied, so the lock is not held during the
        // sending.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request + body);
        auto route = routes_.find(target);
        reply = route != routes_.end() ? route->second : default_;
    }
    if (!connection.Write(reply.bytes) || !connection.WritePattern(reply.patternBytes)) return;
    // End::Close needs no branch: returning destroys the connection, which closes it in the
    // orderly way.
    if (reply.end == HttpReply::End::Reset) {
        connection.Reset();
    } else if (reply.end == HttpReply::End::Stall) {
        connection.HoldUntilClosed();
    } else if (reply.end == HttpReply::End::CloseWithoutNotify) {
        connection.CloseWithoutNotify();
    }
}

}  // namespace tessary::test
