#pragma once
// Small one-shot requests: an HTTP/1.0 GET of a URL into the caller's buffer
// (the raw reply: status line, header lines and body, as far as it fits), and
// the body readers the clients build on. Every operation answers an
// LTaskResult (done, cancelled or failed) and asks the observer for a cancel
// between its waits.

#include <cstddef>
#include <cstdint>

#include "foundation/memory/LByteBuffer.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/connection/LNetConnection.h"

// Connects a plain socket (the URL's host, default port 80, within the
// time-out) and runs HttpGetIntoBuffer. When the connect fails the buffer is
// emptied and its answer returned.
LTaskResult LHttpGetSimple(LWaitable& observer, const char* url, char* buffer, std::size_t bufferSize,
                           std::int64_t timeoutMs);
// The same over TLS (default port 443; 22,000 ms for connecting and the
// handshake). When that fails the buffer is left as it was.
LTaskResult LHttpsGetSimple(LWaitable& observer, const char* url, char* buffer, std::size_t bufferSize,
                            std::int64_t timeoutMs);

// Sends "GET <path> HTTP/1.0" with the Host header and receives up to
// bufferSize - 1 bytes of the reply, NUL-terminated. Done when the server
// ends the connection in order or the buffer is full; a time-out or an error
// after part of the reply fails (the part stays in the buffer). A closed
// socket gives done with an empty buffer; a host or path with blanks or
// control bytes fails.
LTaskResult HttpGetIntoBuffer(LWaitable& observer, int& socket, const char* host, const char* path, char* buffer,
                              std::size_t bufferSize, std::int64_t timeoutMs);
LTaskResult HttpsGetIntoBuffer(LWaitable& observer, LNetConnection& connection, const char* host, const char* path,
                               char* buffer, std::size_t bufferSize, std::int64_t timeoutMs);

// Exactly length bytes into body (replacing it). Bodies above 16 MiB are
// refused.
LTaskResult HttpReadBodyExact(LWaitable& observer, LNetConnection& connection, std::uint64_t length, LByteBuffer& body,
                              std::int64_t timeoutMs);
// Everything up to the peer's orderly end of the connection into body
// (replacing it); the buffer grows geometrically, up to 16 MiB. A time-out or
// a reset fails, with what arrived in body.
LTaskResult HttpReadBodyToEnd(LWaitable& observer, LNetConnection& connection, LByteBuffer& body,
                              std::int64_t timeoutMs);
