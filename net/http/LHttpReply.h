#pragma once
// Reading an HTTP reply, shared by every client: the status line, the header
// lines and the body, which may be delimited by Content-Length, by chunked
// transfer coding, or by the end of the connection.
//
// Replies are hostile input: header lines are at most 64 KiB and at most 256
// of them are read; Content-Length must be a plain decimal number (two
// different values are refused); chunk sizes are checked; a body kept in
// memory is at most 16 MiB. A body delimited by the end of the connection is
// complete only when the peer ends it in order: a time-out or a reset is a
// failure, never a short body.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/http/LNetStream.h"

inline constexpr std::uint64_t kHttpMaxMemoryBody = 16u * 1024 * 1024;
inline constexpr int kHttpMaxHeaderLines = 256;

struct LHttpReplyHead {
    int status = 0;  // 0 until a status line was read
    bool hasLength = false;
    std::uint64_t length = 0;
    bool chunked = false;
    std::string location;  // "Location:" value
    std::string etag;      // "ETag:" value
};

// "HTTP/1.x NNN ..." ("HTTP" in any case); anything else fails.
LTaskResult LHttpReadStatusLine(LWaitable& observer, LNetStream& stream, LHttpReplyHead& head, std::int64_t timeoutMs);
// Header lines up to the empty line.
LTaskResult LHttpReadHeaders(LWaitable& observer, LNetStream& stream, LHttpReplyHead& head, std::int64_t timeoutMs);
// True when the status says the reply carries no body (1xx, 204, 304).
bool LHttpStatusHasNoBody(int status);

// Receives the body's bytes in order; false stops the read as failed.
using LHttpBodySink = std::function<bool(const char* bytes, std::size_t n)>;

// Reads the body as the head describes it, handing the sink what arrives, at
// most blockSize bytes at a time; after each piece the observer is asked for
// a cancel and `progress` (when set) gets the count so far. The time-out
// applies to each wait.
LTaskResult LHttpReadBody(LWaitable& observer, LNetStream& stream, const LHttpReplyHead& head,
                          const LHttpBodySink& sink, std::size_t blockSize, std::int64_t timeoutMs,
                          const std::function<void(std::uint64_t received)>& progress = nullptr);

// A sink that appends to a string, refusing to grow past kHttpMaxMemoryBody.
LHttpBodySink LHttpMemorySink(std::string& body);

// A sink that writes everything to the descriptor (a short write fails).
LHttpBodySink LHttpFileSink(int fd);
