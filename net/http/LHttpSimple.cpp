/*
 * Makes small GET requests whose answer stays in memory, in two forms. GetIntoBuffer sends the
 * request and puts the raw reply, head included and status unchecked, into the caller's fixed
 * buffer as zero-terminated text; the Simple functions add the splitting of the URL and the
 * connecting. HttpReadBodyExact and HttpReadBodyToEnd send nothing: they expect a connection whose
 * reply head has already been read, and collect the body through LHttpReadBody into an
 * LByteBuffer.
 */
#include "net/http/LHttpSimple.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/threads/LTaskResult.h"
#include "net/http/LHttpReply.h"
#include "net/http/LHttpUrl.h"
#include "net/http/LNetStream.h"

namespace {

// A blank or line break in the host or path would end its field early and let the rest pass for
// another part of the request. The cast keeps bytes from 0x80 up from comparing as negative where
// char is signed, so they are accepted.
bool IsRequestSafe(const char* text) {
    for (const char* c = text; *c; ++c) {
        if (static_cast<unsigned char>(*c) <= 0x20 || *c == 0x7f) return false;
    }
    return true;
}

// The bytes hold a whole reply: its head and as many bytes of body as its
// Content-Length names. A server that then ends TLS without its closing
// message has still said everything.
bool IsCompleteReply(const char* bytes, std::size_t size) {
    const std::string_view text(bytes, size);
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return false;
    // Starts behind the status line. Both searches for a line end succeed, because the head's
    // closing blank line begins with one.
    for (std::size_t line = text.find("\r\n") + 2; line < headEnd;) {
        const std::size_t end = text.find("\r\n", line);
        if (end - line > 15 && strncasecmp(bytes + line, "Content-Length:", 15) == 0) {
            std::size_t at = line + 15;
            while (at < end && (text[at] == ' ' || text[at] == '\t')) ++at;
            std::uint64_t length = 0;
            if (at == end) return false;
            for (; at < end; ++at) {
                // The bound leaves room for length * 10 + 9, so the next line cannot overflow.
                if (text[at] < '0' || text[at] > '9' || length > (UINT64_MAX - 9) / 10) return false;
                length = length * 10 + static_cast<std::uint64_t>(text[at] - '0');
            }
            // With the blank line at 96 the body starts at 100: 120 bytes in all hold 20 of body,
            // enough for a Content-Length of 20 but not of 21.
            return size - (headEnd + 4) >= length;
        }
        line = end + 2;
    }
    return false;
}

LTaskResult GetIntoBuffer(LWaitable& observer, LNetStream& stream, const char* host, const char* path, char* buffer,
                          std::size_t bufferSize, std::int64_t timeoutMs) {
    if (bufferSize == 0) return LTaskResult::Failed;
    buffer[0] = 0;
    // A stream that is not open answers Done with an empty text, so the result alone does not show
    // that a reply came.
    if (!stream.IsOpen()) return LTaskResult::Done;
    if (!IsRequestSafe(host) || !IsRequestSafe(path)) return LTaskResult::Failed;
    std::string request = "GET ";
    request += *path ? path : "/";
    request += " HTTP/1.0\r\nHost: ";
    request += host;
    request += "\r\n\r\n";
    LTaskResult result = stream.Send(observer, request.data(), request.size(), timeoutMs + 15025);
    if (result != LTaskResult::Done) return result;
    std::size_t total = 0;
    // One byte is kept for the terminator: a buffer of 1,024 holds 1,023 bytes of reply. A longer
    // reply is cut there and still counts as Done.
    while (total < bufferSize - 1) {
        std::size_t got = 0;
        LNetFailure failure = LNetFailure::None;
        result = stream.Receive(observer, buffer + total, bufferSize - 1 - total, got, timeoutMs, &failure);
        // Counted and terminated before the result is examined, so the buffer is valid text on
        // every return below.
        total += got;
        buffer[total] = 0;
        if (result == LTaskResult::Failed && failure == LNetFailure::Closed) return LTaskResult::Done;
        // Ends the read without waiting for the server to close, and also accepts a whole reply
        // when the receive failed. A cancel still wins over a complete reply.
        if (result != LTaskResult::Cancelled && IsCompleteReply(buffer, total)) return LTaskResult::Done;
        if (result != LTaskResult::Done) return result;
    }
    return LTaskResult::Done;
}

// The body as the head delimits it, appended to the buffer by the one
// body reader; a buffer that would pass kHttpMaxMemoryBody, or whose growth
// is refused, fails the read.
LTaskResult ReadBodyInto(LWaitable& observer, LNetConnection& connection, const LHttpReplyHead& head,
                         LByteBuffer& body, std::int64_t timeoutMs) {
    LNetStream stream(connection);
    const LHttpBodySink sink = [&body](const char* bytes, std::size_t n) {
        // The old length is where the new piece goes, so it is noted before SetLength changes it.
        const std::uint64_t length = body.length;
        if (length + n > kHttpMaxMemoryBody) return false;
        body.SetLength(length + n);
        if (body.data == nullptr) return false;
        std::memcpy(body.data + length, bytes, n);
        return true;
    };
    return LHttpReadBody(observer, stream, head, sink, 32768, timeoutMs);
}

}  // namespace

LTaskResult HttpGetIntoBuffer(LWaitable& observer, int& socket, const char* host, const char* path, char* buffer,
                              std::size_t bufferSize, std::int64_t timeoutMs) {
    LNetStream stream(socket);
    return GetIntoBuffer(observer, stream, host, path, buffer, bufferSize, timeoutMs);
}

LTaskResult HttpsGetIntoBuffer(LWaitable& observer, LNetConnection& connection, const char* host, const char* path,
                               char* buffer, std::size_t bufferSize, std::int64_t timeoutMs) {
    LNetStream stream(connection);
    return GetIntoBuffer(observer, stream, host, path, buffer, bufferSize, timeoutMs);
}

LTaskResult LHttpGetSimple(LWaitable& observer, const char* url, char* buffer, std::size_t bufferSize,
                           std::int64_t timeoutMs) {
    LShortString host;
    char path[1024];
    SplitUrlHostPath(url, host, path, sizeof path);
    int socket = -1;
    LTaskResult result = HttpConnect(observer, socket, host.c_str(), timeoutMs);
    if (result != LTaskResult::Done) {
        // Leaves an empty text after a failed connect, so the caller does not read what the buffer
        // held before.
        if (bufferSize > 0) buffer[0] = 0;
        return result;
    }
    result = HttpGetIntoBuffer(observer, socket, host.c_str(), path, buffer, bufferSize, timeoutMs);
    RawClose(socket);
    return result;
}

LTaskResult LHttpsGetSimple(LWaitable& observer, const char* url, char* buffer, std::size_t bufferSize,
                            std::int64_t timeoutMs) {
    LShortString host;
    char path[1024];
    SplitUrlHostPath(url, host, path, sizeof path);
    LNetConnection connection;
    // The connect has its own fixed 22,000 ms; timeoutMs applies to the exchange that follows.
    LTaskResult result = ConnectTls(observer, connection, host.c_str(), 22000);
    if (result != LTaskResult::Done) return result;
    return HttpsGetIntoBuffer(observer, connection, host.c_str(), path, buffer, bufferSize, timeoutMs);
}

LTaskResult HttpReadBodyExact(LWaitable& observer, LNetConnection& connection, std::uint64_t length, LByteBuffer& body,
                              std::int64_t timeoutMs) {
    body.SetLength(0);
    if (length > kHttpMaxMemoryBody) return LTaskResult::Failed;
    // Room for the whole body is asked for first, so refused memory fails the call before any of
    // the body is read. The + 1 asks for a byte even when the length is 0.
    body.SetCapacity(length + 1);
    if (body.data == nullptr) return LTaskResult::Failed;
    // A head made up for the body reader: its status stays 0, which is not one of the statuses
    // without a body, so the length decides.
    LHttpReplyHead head;
    head.hasLength = true;
    head.length = length;
    return ReadBodyInto(observer, connection, head, body, timeoutMs);
}

LTaskResult HttpReadBodyToEnd(LWaitable& observer, LNetConnection& connection, LByteBuffer& body,
                              std::int64_t timeoutMs) {
    body.SetLength(0);
    // A default head has neither a length nor chunks, so the body runs until the peer closes in
    // order, and the sink's limit is what bounds its size.
    return ReadBodyInto(observer, connection, LHttpReplyHead{}, body, timeoutMs);
}
