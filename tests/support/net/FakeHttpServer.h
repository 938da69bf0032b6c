#pragma once
// FakeHttpServer: an HTTP (or HTTPS) server on loopback that answers each
// request with a scripted reply, chosen by the request target, and records
// the requests it received.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/net/LoopbackServer.h"

namespace tessary::test {

struct HttpReply {
    enum class End {
        Close,  // orderly close after the reply
        Reset,  // a reset instead of a close
        Stall,  // the connection stays open, nothing more is sent
        // TLS: the connection is closed without TLS's closing message
        // (close_notify), as some servers end it.
        CloseWithoutNotify,
    };
    std::string bytes;               // sent as they are
    std::uint64_t patternBytes = 0;  // then this many bytes of the pattern (PatternByte)
    End end = End::Close;

    // "HTTP/1.1 <status>" with Content-Length and the body.
    static HttpReply WithLength(int status, const std::string& body, const std::string& headers = "");
    // The body in chunks of the given sizes (the last chunk may be shorter).
    static HttpReply Chunked(const std::string& body, std::size_t chunkSize);
    // No length: the body ends when the connection closes.
    static HttpReply CloseDelimited(const std::string& body);
    static HttpReply Redirect(int status, const std::string& location);
};

// The bytes sent as they are, then as many bytes of the pattern, then the end.
inline HttpReply RawReply(const std::string& bytes, HttpReply::End end = HttpReply::End::Close,
                          std::uint64_t patternBytes = 0) {
    HttpReply reply;
    reply.bytes = bytes;
    reply.end = end;
    reply.patternBytes = patternBytes;
    return reply;
}

class FakeHttpServer final : public LoopbackServer {
public:
    enum class Security { Plain, Tls };
    // A TLS server presents the certificate.
    explicit FakeHttpServer(Security security = Security::Plain,
                            ServerCertificate certificate = ServerCertificate::Good);
    ~FakeHttpServer() override;

    // The reply for requests whose target ("/p?x=1") matches; others get the
    // default reply (404 unless set).
    void Route(const std::string& target, const HttpReply& reply);
    void SetDefault(const HttpReply& reply);
    // Connections are accepted and then held without a byte read or sent
    // (a server that stalls in the handshake).
    void StallOnAccept() { stallOnAccept_ = true; }

    // "http://localhost:<port><target>" (https for a TLS server).
    std::string Url(const std::string& target) const;
    // Each request as received: head (with its CR LF) and body.
    std::vector<std::string> Requests() const;
    // The server names the TLS clients asked for (SNI), one per handshake.
    std::vector<std::string> ServerNames() const;
    // Offers no TLS version above this one (e.g. TLS1_1_VERSION).
    void LimitTlsVersion(int maximum);

private:
    void Serve(ServerConnection& connection) override;

    Security security_;
    ssl_ctx_st* context_ = nullptr;
    mutable std::mutex mutex_;
    std::map<std::string, HttpReply> routes_;
    HttpReply default_;
    std::vector<std::string> requests_;
    std::vector<std::string> serverNames_;
    std::atomic<bool> stallOnAccept_ {false};
};

}  // namespace tessary::test
