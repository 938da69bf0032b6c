#pragma once
// The base of the test tree's network servers: a TCP listener on 127.0.0.1
// (a free port) whose own thread accepts one connection at a time and hands
// it to Serve. Every wait is bounded: reads and writes time out after ten
// seconds, and stopping the server (the destructor of the derived class
// calls Stop) ends a connection that is being served.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/net/TestCa.h"

struct ssl_st;
struct ssl_ctx_st;

namespace tessary::test {

// How long a test's client waits on a loopback server: long enough for a
// loaded machine, so only reached when something is broken.
constexpr std::int64_t kPatientMs = 30000;

// One accepted connection, plain or TLS.
class ServerConnection {
public:
    ServerConnection(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
    ~ServerConnection();

    // Server side of a TLS handshake; false when it fails.
    bool AcceptTls(ssl_ctx_st* context);
    bool IsTls() const { return ssl_ != nullptr; }
    // The name the client asked for (SNI); null when none.
    const char* ServerName() const;
    // A line without its CR LF (with keepEnd: with the line end as it came);
    // false at the end of the stream or on an error.
    bool ReadLine(std::string& line, bool keepEnd = false);
    bool ReadExact(std::string& bytes, std::size_t n);
    bool Write(const std::string& bytes);
    // Writes n bytes of a repeating pattern (for large bodies).
    bool WritePattern(std::uint64_t n);
    // Holds the connection without answering until the peer closes it or the
    // server stops.
    void HoldUntilClosed();
    // Ends the connection with a reset instead of an orderly close.
    void Reset();
    // Closes the connection without TLS's closing message.
    void CloseWithoutNotify();
    int Descriptor() const { return fd_; }

private:
    int ReadSome(char* buffer, std::size_t n);
    int fd_;
    int stopFd_;
    ssl_st* ssl_ = nullptr;
    std::string buffered_;
};

class LoopbackServer {
public:
    LoopbackServer();
    virtual ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "localhost:<port>"
    std::string HostPort() const { return "localhost:" + std::to_string(port_); }
    int ConnectionCount() const;
    // Waits (bounded) until n connections have been accepted, or served
    // completely.
    bool WaitForAccepted(int n, int timeoutMs = 10000) const;
    bool WaitForServed(int n, int timeoutMs = 10000) const;

protected:
    // Starts the accepting thread; derived constructors call it last.
    void Start();
    // Stops the thread; derived destructors call it first.
    void Stop();
    virtual void Serve(ServerConnection& connection) = 0;

private:
    void Run();

    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    int connections_ = 0;
    mutable std::condition_variable servedChanged_;
    int served_ = 0;
    std::thread thread_;
};

// The pattern byte at an offset of a generated body.
inline char PatternByte(std::uint64_t offset) { return static_cast<char>('a' + offset % 26); }

}  // namespace tessary::test
