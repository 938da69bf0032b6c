/*
 * Connects IPv4 TCP sockets and moves bytes over them, with socket waits that end at a deadline or
 * a cancel. Host text is split and resolved, then the addresses are tried in turn until one gives
 * a connected descriptor, which the caller owns and passes to the send and receive functions.
 * Those call the system directly and go through LNetWaitSocket when the socket is not ready. The
 * descriptor in the caller's variable is what carries over from one call to the next.
 */
#include "net/connection/LRawSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/threads/LTaskResult.h"
#include "net/connection/LSocketWait.h"
#include "net/endpoints/LNetTestMode.h"

void RawClose(int& socket) {
    // The -1 stored afterwards makes a second call do nothing, so a descriptor number the system
    // has since reused is not closed by mistake.
    if (socket >= 0) close(socket);
    socket = -1;
}

LTaskResult LNetOpenAndConnect(LWaitable& observer, int& socket, std::uint32_t address, std::uint16_t port,
                               std::int64_t timeoutMs, int sendBuffer, int receiveBuffer) {
    // The old socket goes before any check, so every early return below leaves the caller with -1.
    RawClose(socket);
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    if (address == INADDR_NONE || port == 0 || !LNetAddressAllowed(address)) return LTaskResult::Failed;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return LTaskResult::Failed;
    // Buffer sizes are set before connect because TCP settles its window scaling during the
    // handshake.
    if (sendBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    int connected = connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // On a non-blocking socket EINPROGRESS is the normal answer. After EINTR the connection also
    // carries on in the background, so both go on to the wait instead of calling connect again.
    if (connected != 0 && errno != EINPROGRESS && errno != EINTR) {
        close(fd);
        return LTaskResult::Failed;
    }
    if (connected != 0) {
        LTaskResult waited = LNetWaitSocket(observer, fd, POLLOUT, LNetDeadline(timeoutMs));
        if (waited != LTaskResult::Done) {
            close(fd);
            return waited;
        }
        // Writable means finished: SO_ERROR says whether it succeeded.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            close(fd);
            return LTaskResult::Failed;
        }
    }
    // The caller's variable is written only on success; until here fd belongs to this function,
    // and each failing path closes it.
    socket = fd;
    return LTaskResult::Done;
}

LTaskResult RawConnectAddress(LWaitable& observer, int& socket, std::uint32_t address, std::uint16_t port,
                              std::int64_t timeoutMs) {
    return LNetOpenAndConnect(observer, socket, address, port, timeoutMs, 262144, 524288);
}

LTaskResult RawConnect(LWaitable& observer, int& socket, const LHostAddresses& addresses, std::int64_t timeoutMs) {
    // Each address gets the full time-out: four unreachable ones at 5,000 ms can take about 20
    // seconds. A time-out counts as Failed and moves on to the next address, while a cancel ends
    // the loop. An empty list answers Failed.
    for (int i = 0; i < addresses.count && i < 4; ++i) {
        LTaskResult result = RawConnectAddress(observer, socket, addresses.addresses[i], addresses.port, timeoutMs);
        if (result != LTaskResult::Failed) return result;
    }
    return LTaskResult::Failed;
}

LTaskResult HttpConnect(LWaitable& observer, int& socket, const char* hostText, std::int64_t timeoutMs) {
    LShortString host;
    int port = SplitHostPort(hostText, host, 80);
    if (port <= 0) return LTaskResult::Failed;
    LHostAddresses addresses;
    ResolveHost(addresses, host.c_str());
    addresses.port = static_cast<std::uint16_t>(port);
    return RawConnect(observer, socket, addresses, timeoutMs);
}

LTaskResult RawSocketSendAll(LWaitable& observer, int socket, const void* bytes, std::size_t length,
                             std::int64_t timeoutMs) {
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    if (socket < 0) return LTaskResult::Failed;
    // One deadline covers the whole send, however many waits it takes, unlike
    // RawSocketReceiveExact, where the time starts again with each piece.
    std::int64_t deadline = LNetDeadline(timeoutMs);
    const char* next = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t sent = send(socket, next, length, MSG_NOSIGNAL);
        if (sent >= 0) {
            // The system may take only part: of 1,000 bytes with 600 accepted, next moves on by
            // 600 and 400 remain for the following round.
            next += sent;
            length -= static_cast<std::size_t>(sent);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return LTaskResult::Failed;
        LTaskResult waited = LNetWaitSocket(observer, socket, POLLOUT, deadline);
        if (waited != LTaskResult::Done) return waited;
    }
    return LTaskResult::Done;
}

LTaskResult RawWaitReadable(LWaitable& observer, int socket, std::int64_t timeoutMs) {
    return LNetWaitSocket(observer, socket, POLLIN, LNetDeadline(timeoutMs));
}

LTaskResult RawSocketReceive(LWaitable& observer, int socket, void* buffer, std::size_t length, std::size_t& received,
                             std::int64_t timeoutMs, LNetFailure* failure) {
    received = 0;
    LNetSetFailure(failure, LNetFailure::None);
    // A recv of zero bytes also answers 0, which would be mistaken below for the peer closing.
    if (length == 0) return LTaskResult::Done;
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    std::int64_t deadline = LNetDeadline(timeoutMs);
    // Bytes already waiting are taken at once; the wait comes only when
    // there are none.
    for (;;) {
        ssize_t got = recv(socket, buffer, length, 0);
        if (got > 0) {
            received = static_cast<std::size_t>(got);
            return LTaskResult::Done;
        }
        if (got == 0) {
            LNetSetFailure(failure, LNetFailure::Closed);
            return LTaskResult::Failed;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            LNetSetFailure(failure, LNetFailure::Other);
            return LTaskResult::Failed;
        }
        // EINTR comes here too, and the loop then calls recv again. The deadline was fixed before
        // the loop, so repeated wake-ups without data do not extend it.
        LTaskResult waited = LNetWaitSocket(observer, socket, POLLIN, deadline);
        if (waited != LTaskResult::Done) {
            LNetSetFailure(failure, LNetFailure::Other);
            return waited;
        }
    }
}

LTaskResult RawSocketReceiveExact(LWaitable& observer, int socket, void* buffer, std::size_t n, std::size_t& received,
                                  std::int64_t timeoutMs, LNetFailure* failure) {
    received = 0;
    LNetSetFailure(failure, LNetFailure::None);
    char* bytes = static_cast<char*>(buffer);
    while (received < n) {
        std::size_t got = 0;
        // For n = 10, a first piece of 4 bytes makes the next call ask for 6 at offset 4. The
        // time-out starts afresh for each piece, so a slow but steady peer can take longer in
        // total.
        LTaskResult result =
            RawSocketReceive(observer, socket, bytes + received, n - received, got, timeoutMs, failure);
        received += got;
        if (result != LTaskResult::Done) return result;
    }
    return LTaskResult::Done;
}

LTaskResult RawSocketReceiveUntil(LWaitable& observer, int socket, void* buffer, std::size_t max, std::size_t& received,
                                  const char* delimiters, std::int64_t timeoutMs, LNetFailure* failure) {
    received = 0;
    LNetSetFailure(failure, LNetFailure::None);
    if (max == 0) return LTaskResult::Done;
    std::int64_t deadline = LNetDeadline(timeoutMs);
    for (;;) {
        LTaskResult waited = LNetWaitSocket(observer, socket, POLLIN, deadline);
        if (waited != LTaskResult::Done) {
            LNetSetFailure(failure, LNetFailure::Other);
            return waited;
        }
        // Peeking leaves the bytes queued, so what follows the delimiter stays for the next
        // receive. With "OK\nrest" and the delimiter "\n", 7 bytes are peeked, 3 are taken and
        // "rest" remains.
        ssize_t peeked = recv(socket, buffer, max, MSG_PEEK);
        if (peeked == 0) {
            LNetSetFailure(failure, LNetFailure::Closed);
            return LTaskResult::Failed;
        }
        if (peeked < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            LNetSetFailure(failure, LNetFailure::Other);
            return LTaskResult::Failed;
        }
        // Without a delimiter among the peeked bytes, all of them are taken and the answer is
        // still Done. The caller has to look at the last byte to know whether the line is
        // complete.
        std::size_t take = LNetCutAfterDelimiter(static_cast<const char*>(buffer), static_cast<std::size_t>(peeked),
                                             delimiters ? delimiters : "");
        // Reads the same bytes again, this time removing them. No other reader may use the socket
        // in between. The buffer past received can still hold peeked bytes.
        ssize_t got = recv(socket, buffer, take, 0);
        if (got != static_cast<ssize_t>(take)) {
            LNetSetFailure(failure, LNetFailure::Other);
            return LTaskResult::Failed;
        }
        received = take;
        return LTaskResult::Done;
    }
}

void LNetSetFailure(LNetFailure* failure, LNetFailure value) {
    if (failure != nullptr) *failure = value;
}

std::size_t LNetCutAfterDelimiter(const char* bytes, std::size_t n, const char* delimiters) {
    for (std::size_t i = 0; i < n; ++i) {
        // strchr also matches the string's closing zero, so without the first test a zero byte in
        // the data would count as a delimiter.
        if (bytes[i] != 0 && std::strchr(delimiters, bytes[i]) != nullptr) return i + 1;
    }
    return n;
}
