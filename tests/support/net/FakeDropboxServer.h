#pragma once
// FakeDropboxServer: one host of a fake cloud-storage service on loopback TLS
// (the test CA's certificate), answering each request through a handler
// chosen by the request's path and recording what came: the method, the path,
// the "Authorization" and "Dropbox-API-Arg" values and the body. Large
// bodies (uploads of sparse files) are not kept: only their length, their
// first and last bytes and whether every byte between was zero.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/net/FakeHttpServer.h"
#include "tests/support/net/LoopbackServer.h"

namespace tessary::test {

struct FakeRequest {
    std::string method;
    std::string target;  // path and query
    std::string head;    // every header line with its CR LF
    std::string authorization;
    std::string apiArg;  // the "Dropbox-API-Arg" value
    std::string contentType;
    std::string body;    // the whole body when at most kKeptBody bytes, else empty
    std::uint64_t bodyLength = 0;
    std::string bodyStart, bodyEnd;  // the first and last 16 bytes
    bool middleAllZero = true;       // every byte but the first and last 16 was zero
};

class FakeDropboxServer final : public LoopbackServer {
public:
    static constexpr std::size_t kKeptBody = 1 << 20;
    using Handler = std::function<HttpReply(const FakeRequest&)>;

    FakeDropboxServer();
    ~FakeDropboxServer() override;

    // The handler of requests whose path (the target without its query)
    // matches; other paths get 404 with an error body.
    void Route(const std::string& path, Handler handler);
    // A fixed JSON reply with the status.
    void Route(const std::string& path, int status, const std::string& json);
    std::vector<FakeRequest> Requests() const;
    // The paths of the requests, in order.
    std::vector<std::string> Paths() const;

private:
    void Serve(ServerConnection& connection) override;

    ssl_ctx_st* context_ = nullptr;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<FakeRequest> requests_;
};

// A JSON reply with Content-Length.
HttpReply JsonReply(int status, const std::string& json);

}  // namespace tessary::test
