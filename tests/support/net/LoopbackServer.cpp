/*
 * Runs a loopback listener on its own thread and gives derived servers a connection object with
 * buffered reads and complete writes, plain or TLS. Run accepts a connection, counts it, passes it
 * to Serve and counts it again once it is closed. Accepted sockets are non-blocking, so the
 * waiting happens in poll, together with the read end of a stop pipe. One byte written to that
 * pipe by Stop therefore wakes both the accept loop and a connection being served. The counters
 * are shared with the test's thread under mutex_.
 */
#include "tests/support/net/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/threads/LPollWait.h"

namespace tessary::test {

namespace {

// Limits each single wait, not a whole read or write: a peer that keeps sending a little starts
// the time anew.
constexpr int kIoTimeoutMs = 10000;

// Waits for the descriptor (or the stop pipe); false on stop or time-out.
bool WaitFor(int fd, short events, int stopFd, int timeoutMs = kIoTimeoutMs) {
    pollfd entries[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    int ready = LPollRetrying(entries, 2, timeoutMs);
    // A stop wins even when the descriptor is ready too. An error or hang-up on the descriptor
    // also counts as ready, so that the caller's next read or write reports it.
    return ready > 0 && entries[1].revents == 0 && entries[0].revents != 0;
}

}  // namespace

// SSL_shutdown sends TLS's closing message, so it must come before the socket is closed. After
// Reset or CloseWithoutNotify both members are already cleared and nothing happens here.
ServerConnection::~ServerConnection() {
    if (ssl_ != nullptr) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }
    if (fd_ >= 0) close(fd_);
}

bool ServerConnection::AcceptTls(ssl_ctx_st* context) {
    ssl_ = SSL_new(context);
    SSL_set_fd(ssl_, fd_);
    for (;;) {
        int done = SSL_accept(ssl_);
        if (done == 1) return true;
        int error = SSL_get_error(ssl_, done);
        short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        // TLS may need to read or to write to make progress, and any other error ends the
        // handshake. Clearing ssl_ makes IsTls false again and keeps the destructor from a
        // shutdown on a failed session.
        if (events == 0 || !WaitFor(fd_, events, stopFd_)) {
            SSL_free(ssl_);
            ssl_ = nullptr;
            return false;
        }
    }
}

const char* ServerConnection::ServerName() const {
    return ssl_ != nullptr ? SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name) : nullptr;
}

// Gives the number of bytes read, 0 when a plain peer has closed, and -1 on an error, a time-out
// or a stop. The end of a TLS stream is also -1, so callers treat everything up to 0 as the end.
int ServerConnection::ReadSome(char* buffer, std::size_t n) {
    for (;;) {
        if (ssl_ != nullptr) {
            int got = SSL_read(ssl_, buffer, static_cast<int>(n));
            if (got > 0) return got;
            int error = SSL_get_error(ssl_, got);
            short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
            if (events == 0 || !WaitFor(fd_, events, stopFd_)) return -1;
        } else {
            ssize_t got = recv(fd_, buffer, n, 0);
            if (got >= 0) return static_cast<int>(got);
            if (errno != EAGAIN && errno != EINTR) return -1;
            if (!WaitFor(fd_, POLLIN, stopFd_)) return -1;
        }
    }
}

// Takes lines from buffered_, which may hold more than one read needs: after "AB\r\nCD" arrives,
// the line is "AB" and "CD" stays for the next call. Text at the end of the stream without a line
// feed is not returned.
bool ServerConnection::ReadLine(std::string& line, bool keepEnd) {
    for (;;) {
        std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            line = buffered_.substr(0, end + 1);
            buffered_.erase(0, end + 1);
            if (!keepEnd) {
                line.pop_back();
                if (!line.empty() && line.back() == '\r') line.pop_back();
            }
            return true;
        }
        // Bounds the memory used for a peer that never ends its line, at about 1 MiB.
        if (buffered_.size() > 1 << 20) return false;
        char chunk[4096];
        int got = ReadSome(chunk, sizeof chunk);
        if (got <= 0) return false;
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

// Uses the same buffer as ReadLine, because the start of a body often arrives together with the
// head. On failure the output is left unchanged.
bool ServerConnection::ReadExact(std::string& bytes, std::size_t n) {
    while (buffered_.size() < n) {
        char chunk[16384];
        int got = ReadSome(chunk, sizeof chunk);
        if (got <= 0) return false;
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
    bytes = buffered_.substr(0, n);
    buffered_.erase(0, n);
    return true;
}

bool ServerConnection::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (ssl_ != nullptr) {
            // When OpenSSL asks for a wait, done has not moved, so the retry passes the same data
            // and length, as SSL_write requires.
            int sent = SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (sent > 0) {
                done += static_cast<std::size_t>(sent);
                continue;
            }
            int error = SSL_get_error(ssl_, sent);
            short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
            if (events == 0 || !WaitFor(fd_, events, stopFd_)) return false;
        } else {
            // MSG_NOSIGNAL covers plain sockets only; writes by OpenSSL depend on Run having
            // blocked SIGPIPE on this thread.
            ssize_t sent = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent > 0) {
                done += static_cast<std::size_t>(sent);
                continue;
            }
            if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (!WaitFor(fd_, POLLOUT, stopFd_)) return false;
        }
    }
    return true;
}

// Reuses one block of 260000 bytes, so memory does not grow with n: 300000 bytes go out as 260000
// and then 40000.
bool ServerConnection::WritePattern(std::uint64_t n) {
    std::string block(26 * 10000, 0);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = PatternByte(i);
    std::uint64_t offset = 0;
    while (offset < n) {
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), n - offset));
        // Every block starts at a multiple of 26, so the pattern runs on.
        if (!Write(block.substr(0, take))) return false;
        offset += take;
    }
    return true;
}

void ServerConnection::HoldUntilClosed() {
    for (;;) {
        if (!WaitFor(fd_, POLLIN, stopFd_, 30000)) return;
        char chunk[4096];
        // Reads below TLS on purpose: the bytes are only dropped, to notice when the peer closes.
        ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) return;
    }
}

void ServerConnection::Reset() {
    // Lingering switched on with a time of zero makes close discard unsent data and send a reset.
    linger option {1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    if (ssl_ != nullptr) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    close(fd_);
    // Marks the descriptor as closed, so the destructor does not close a number that may have been
    // reused.
    fd_ = -1;
}

void ServerConnection::CloseWithoutNotify() {
    if (ssl_ != nullptr) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    // TCP still ends in the normal way, but a TLS client sees the stream stop without the closing
    // message.
    close(fd_);
    fd_ = -1;
}

LoopbackServer::LoopbackServer() {
    EnableNetTestMode();
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is zero, so the system picks a free one and getsockname reads it
    // back. Up to about 16 connections can queue while another is served.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("loopback server");
    }
    port_ = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    // Does nothing when the derived destructor has already stopped the thread. It cannot replace
    // that call, since the derived Serve is gone by this point.
    Stop();
    if (listener_ >= 0) close(listener_);
    for (int fd : stopPipe_) {
        if (fd >= 0) close(fd);
    }
}

void LoopbackServer::Start() {
    thread_ = std::thread([this] { Run(); });
}

void LoopbackServer::Stop() {
    if (!thread_.joinable()) return;
    char byte = 1;
    // The byte is never read back, so the pipe stays readable and every later wait ends at once as
    // well.
    [[maybe_unused]] ssize_t written = write(stopPipe_[1], &byte, 1);
    thread_.join();
}

int LoopbackServer::ConnectionCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool LoopbackServer::WaitForAccepted(int n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts from the server's start, not from this call, so a number already reached returns
    // immediately.
    return servedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return connections_ >= n; });
}

bool LoopbackServer::WaitForServed(int n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return servedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return served_ >= n; });
}

void LoopbackServer::Run() {
    // A client that goes away must not end the test program: the signal
    // stays pending on this thread, writes answer EPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        pollfd entries[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // Waits without a time limit, and checks the stop pipe first, so queued connections are
        // not accepted after a stop.
        if (LPollRetrying(entries, 2, -1) < 0 || entries[1].revents != 0) return;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
            servedChanged_.notify_all();
        }
        {
            // The inner scope closes the connection before served_ rises, so WaitForServed
            // returning true means that those sockets are closed.
            ServerConnection connection(fd, stopPipe_[0]);
            Serve(connection);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++served_;
        servedChanged_.notify_all();
    }
}

}  // namespace tessary::test
