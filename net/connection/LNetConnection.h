#pragma once
// LNetConnection: one client connection, a non-blocking IPv4 TCP socket that
// may be wrapped in TLS (OpenSSL), built by value by each request and closed
// by its destructor.
//
// TLS always verifies the server: the system's trusted certificates (plus,
// in test mode, the test's own), the certificate's name against the
// connection's host name (which is also sent as SNI), TLS 1.2 at least, and
// no client certificate. A connection without a host name is never given
// TLS, since there would be nothing to check the certificate against.
//
// Every operation answers an LTaskResult (done, cancelled or failed) and
// waits only through LNetWaitSocket, in 200 ms slices
// with the observer's cancel check between them. Time-outs are milliseconds;
// a receive's time-out bounds the wait for the next bytes. Sends never raise
// SIGPIPE, and no signal disposition of the process is changed.

#include <cstddef>
#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/connection/LHostAddress.h"
#include "net/connection/LRawSocket.h"

struct ssl_st;

class LNetConnection {
public:
    int socket = -1;        // -1 when there is none
    ssl_st* tls = nullptr;  // null for a plain connection
    LShortString hostName;  // the peer's name for TLS; empty when not set

    LNetConnection() = default;
    ~LNetConnection() { Close(); }
    LNetConnection(const LNetConnection&) = delete;
    LNetConnection& operator=(const LNetConnection&) = delete;

    // Ends TLS (a close notice is offered, never waited for), closes the
    // socket, frees the TLS state and empties the host name. Safe on a closed
    // record.
    void Close();
    bool IsTls() const { return tls != nullptr; }
};

// When the connection has no socket, the host part of hostText becomes its
// host name. Tries each address with ConnectAddress, the observer's cancel
// check before each; the first answer other than failed is kept.
LTaskResult ConnectWithTimeout(LWaitable& observer, LNetConnection& connection, const char* hostText,
                               const LHostAddresses& addresses, std::int64_t timeoutMs);
// Closes an open socket, takes the host name from hostText and connects a new
// socket (send buffer 262,144 bytes) to the address and addresses.port.
LTaskResult ConnectAddress(LWaitable& observer, LNetConnection& connection, const char* hostText, std::uint32_t address,
                           std::uint16_t port, std::int64_t timeoutMs);
// Resolves hostText (default port 443), connects and completes a TLS
// handshake, all within timeoutMs each.
LTaskResult ConnectTls(LWaitable& observer, LNetConnection& connection, const char* hostText, std::int64_t timeoutMs);

// Starts TLS on the connected socket and completes the handshake within
// timeoutMs (cancel checks every 200 ms). Fails when there is no socket, no
// host name, TLS already, or the server cannot be verified.
LTaskResult StartTls(LWaitable& observer, LNetConnection& connection, std::int64_t timeoutMs);
// Creates the TLS state of the connection (not yet talking); false when there
// is no socket, no host name, or TLS already.
bool CreateTlsSession(LNetConnection& connection);
// Runs the handshake of a created TLS state until it completes, fails, the
// deadline (LNetDeadline) passes or the observer cancels.
LTaskResult Handshake(LWaitable& observer, LNetConnection& connection, std::int64_t deadline);

LTaskResult SocketSendAll(LWaitable& observer, LNetConnection& connection, const void* bytes, std::size_t length,
                          std::int64_t timeoutMs);
// At least one and at most max bytes (max 0: done at once). A peer that ends
// the connection gives failed, with failure Closed.
LTaskResult SocketReceive(LWaitable& observer, LNetConnection& connection, void* buffer, std::size_t max,
                          std::size_t& received, std::int64_t timeoutMs, LNetFailure* failure = nullptr);
// Exactly n bytes; received (when given) counts what arrived.
LTaskResult SocketReceiveExact(LWaitable& observer, LNetConnection& connection, void* buffer, std::size_t n,
                               std::int64_t timeoutMs, std::size_t* received = nullptr, LNetFailure* failure = nullptr);
// Up to and including the first byte of delimiters (a zero byte never counts),
// at most max; the bytes after it stay for the next call.
LTaskResult SocketReceiveUntil(LWaitable& observer, LNetConnection& connection, void* buffer, std::size_t max,
                               std::size_t& received, const char* delimiters, std::int64_t timeoutMs,
                               LNetFailure* failure = nullptr);
// Done at once when TLS holds decrypted bytes; otherwise waits for input.
LTaskResult WaitReadable(LWaitable& observer, LNetConnection& connection, std::int64_t timeoutMs);
// Bytes readable without waiting: TLS's decrypted bytes, else the socket's.
std::size_t BytesAvailable(const LNetConnection& connection);
