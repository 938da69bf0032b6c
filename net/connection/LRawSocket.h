#pragma once
// Plain TCP on a bare socket descriptor (-1 when closed): connecting with a
// time-out, sending and receiving. Every operation answers an LTaskResult
// (done, cancelled or failed); every wait goes through LNetWaitSocket, so the
// observer can cancel within a 200 ms slice. Time-outs are in milliseconds; a
// receive's time-out is the longest wait for the next bytes. Sends never raise
// SIGPIPE (MSG_NOSIGNAL); sockets are non-blocking and close-on-exec.

#include <cstddef>
#include <cstdint>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/connection/LHostAddress.h"

// Why a receive failed: the peer closed the connection in order (end of
// stream), or anything else (time-out, reset, error).
enum class LNetFailure { None, Closed, Other };

// SplitHostPort with default port 80, ResolveHost, then RawConnect.
LTaskResult HttpConnect(LWaitable& observer, int& socket, const char* hostText, std::int64_t timeoutMs);
// Tries each address in order; the first answer other than failed is kept.
LTaskResult RawConnect(LWaitable& observer, int& socket, const LHostAddresses& addresses, std::int64_t timeoutMs);
// Closes an open socket first; a new non-blocking IPv4 socket (send buffer
// 262,144 bytes, receive buffer 524,288) connects to the address and port
// (network byte order address, host byte order port). 255.255.255.255 and,
// in test mode, addresses outside 127/8 fail. On failure the socket is -1.
LTaskResult RawConnectAddress(LWaitable& observer, int& socket, std::uint32_t address, std::uint16_t port,
                              std::int64_t timeoutMs);

LTaskResult RawSocketSendAll(LWaitable& observer, int socket, const void* bytes, std::size_t length,
                             std::int64_t timeoutMs);
// Cancel check, then waits for input; LTaskResult::Done once there is some (or the
// peer closed).
LTaskResult RawWaitReadable(LWaitable& observer, int socket, std::int64_t timeoutMs);
// At least one and at most length bytes; length 0 answers done at once.
LTaskResult RawSocketReceive(LWaitable& observer, int socket, void* buffer, std::size_t length, std::size_t& received,
                             std::int64_t timeoutMs, LNetFailure* failure = nullptr);
// Exactly n bytes; received counts what arrived, also when a later part fails.
LTaskResult RawSocketReceiveExact(LWaitable& observer, int socket, void* buffer, std::size_t n, std::size_t& received,
                                  std::int64_t timeoutMs, LNetFailure* failure = nullptr);
// Up to and including the first byte found in delimiters (a zero byte never
// counts), at most max bytes; only those bytes are taken from the socket.
LTaskResult RawSocketReceiveUntil(LWaitable& observer, int socket, void* buffer, std::size_t max, std::size_t& received,
                                  const char* delimiters, std::int64_t timeoutMs, LNetFailure* failure = nullptr);

// Closes the socket (if open) and sets it to -1.
void RawClose(int& socket);

// The part of the connection layer shared with LNetConnection: opens and
// connects a socket with the given buffer sizes (0: the system's).
LTaskResult LNetOpenAndConnect(LWaitable& observer, int& socket, std::uint32_t address, std::uint16_t port,
                               std::int64_t timeoutMs, int sendBuffer, int receiveBuffer);
// Stores value in *failure when the caller asked for it (failure not null).
void LNetSetFailure(LNetFailure* failure, LNetFailure value);
// The position after the first byte of bytes[0, n) found in delimiters (a
// zero byte never counts), or n when there is none.
std::size_t LNetCutAfterDelimiter(const char* bytes, std::size_t n, const char* delimiters);
