#pragma once
// The blocking requests of the REST clients and downloads: a GET into a file
// or a buffer, POST/PUT/DELETE with a body from memory or a file, a POST of
// a text, and HTTP/1.0 POSTs that stream a body from a descriptor or memory.
// Each answers an LTaskResult (done, cancelled or failed), reports its
// progress to the observer and shows no message of its own. URLs select TLS
// by the scheme "https" (port 443) and plain TCP otherwise (port 80); TLS
// always verifies the server.
//
// Replies are read by the shared reader (LHttpReply.h): Content-Length,
// chunked or up to the end of the connection; bodies kept in memory are at
// most 16 MiB, and binary bodies arrive whole.

#include <cstddef>
#include <cstdint>

#include "foundation/memory/LByteBuffer.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/connection/LNetConnection.h"

// GET url[?query] with the extra header lines (several separated by "\r\n",
// no final line end). The body goes to response when given, else to the file
// at filePath, which is replaced only when the whole body arrived. status
// (optional) receives the HTTP status, etag (optional) the "ETag:" value.
// A 2xx reply is done; into a buffer any other status fails with the body
// still in the buffer; into a file a 3xx reply with followRedirects fetches
// the location (resolved against url; never from https to http) with the
// progress mapped to 0.1..1.0, and any other status fails.
LTaskResult HttpsGet(LWaitable& observer, const char* url, const char* query, const char* headers, const char* filePath,
                     LString* response, int* status, bool followRedirects, LShortString* etag);

// method "POST", "PUT" or "DELETE" over HTTP/1.1. The request body is body
// when given, else the file at filePath (a missing file fails). afterHead is
// written right after the head, followed by "\r\n" when not empty. The
// status line is awaited for replyTimeoutMs; 2xx is done. response
// (optional) receives the reply body.
LTaskResult HttpsSend(LWaitable& observer, const char* method, const char* url, const char* afterHead,
                      const char* headers, const char* filePath, const LByteBuffer* body, LString* response,
                      const char* contentType, std::int64_t replyTimeoutMs);

// POST of a text body over TLS (HTTP/1.0); the reply body is returned
// whatever the status. All waits use the one time-out.
LTaskResult HttpsPostText(LWaitable& observer, const char* url, const char* body, LString* response,
                          std::int64_t timeoutMs, const char* contentType, const char* headers);

// HTTP/1.0 POST over TLS whose body of length bytes is read from an open
// descriptor (a short read fails).
LTaskResult HttpsPostFromDescriptor(LWaitable& observer, const char* url, const char* headers, int descriptor,
                                    std::uint64_t length, int* status, LString* response, std::int64_t sendTimeoutMs,
                                    std::int64_t replyTimeoutMs);
// HTTP/1.0 request over TLS with a body from memory; status is 0 until a
// reply was parsed.
LTaskResult HttpsPostBuffer(LWaitable& observer, const char* method, const char* url, const char* headers,
                            const void* body, std::size_t length, int* status, LString* response,
                            std::int64_t sendTimeoutMs, std::int64_t replyTimeoutMs);

// "<method> <path> HTTP/1.0", Host, Content-Length and the header lines.
LTaskResult SendRequestHead(LWaitable& observer, LNetConnection& connection, const char* method, const char* host,
                            const char* path, std::uint64_t length, const char* headers, std::int64_t timeoutMs);
// Status line, headers and body into response (emptied first); the status is
// reported, not judged.
LTaskResult ReadHttpResponse(LWaitable& observer, LNetConnection& connection, int* status, LString* response,
                             std::int64_t timeoutMs);
