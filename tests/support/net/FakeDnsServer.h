#pragma once
// FakeDnsServer: a DNS server on loopback (UDP) that answers MX queries from
// a table; other names get "no such name".

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessary::test {

class FakeDnsServer {
public:
    FakeDnsServer();
    ~FakeDnsServer();
    FakeDnsServer(const FakeDnsServer&) = delete;
    FakeDnsServer& operator=(const FakeDnsServer&) = delete;

    // The MX records of the domain, in answer order: {preference, exchanger}.
    void SetMx(const std::string& domain, const std::vector<std::pair<int, std::string>>& records);
    // "127.0.0.1:<port>"
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    int QueryCount() const { return queries_; }

private:
    void Run();
    std::string Answer(const std::string& query);

    int socket_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<int> queries_ {0};
    std::mutex mutex_;
    std::map<std::string, std::vector<std::pair<int, std::string>>> records_;
    std::thread thread_;
};

}  // namespace tessary::test
