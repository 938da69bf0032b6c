#pragma once
// Reading one line of a reply (a status line, a header line, an SMTP reply
// line) from a plain socket or a connection.
//
// The line is taken in chunks of at most 48 bytes that end at the first line
// feed, so no byte after the line end leaves the socket. The line feed and a
// carriage return right before it are not stored; a carriage return anywhere
// else is part of the line. Answers:
//   LTaskResult::Done       the line is complete, or the stream ended or failed after
//                     at least one chunk of this line (the part is the line);
//   LTaskResult::Cancelled  the observer cancelled;
//   LTaskResult::Failed     nothing arrived (closed, timed out, failed), or a line
//                     longer than the limit of a growable target.
// The time-out applies to each chunk.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/text/LFormat.h"
#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/connection/LNetConnection.h"
#include "net/http/LNetStream.h"

// Header lines longer than this are refused: replies are hostile input.
inline constexpr std::size_t kNetMaxLineLength = 64 * 1024;

// What happens to the bytes of a line beyond its limit.
enum class LNetLineOverflow {
    Fail,  // the read answers failed at once
    Cut,   // they are read and dropped; the line keeps its first bytes
};

// The common reader: appends the line's bytes to line (at most maxLength).
LTaskResult LNetReadLine(LWaitable& observer, LNetStream& stream, std::string& line, std::size_t maxLength,
                         LNetLineOverflow overflow, std::int64_t timeoutMs);

// The growable readers append the line to the string (a line longer than
// kNetMaxLineLength fails); the bounded readers store what fits after
// target.length and drop the rest of a long line, which is still consumed.
LTaskResult LSocketReadLine(LWaitable& observer, int& socket, LString& line, std::int64_t timeoutMs);
LTaskResult LConnReadLine(LWaitable& observer, LNetConnection& connection, LString& line, std::int64_t timeoutMs);
LTaskResult LSocketReadLineToBuffer(LWaitable& observer, int& socket, LBoundedBuffer& target, std::int64_t timeoutMs);
LTaskResult LConnReadLineToBuffer(LWaitable& observer, LNetConnection& connection, LBoundedBuffer& target,
                                  std::int64_t timeoutMs);
