/*
 * Blocking HTTP requests, each on a connection of its own. A request checks its texts, connects,
 * sends head and body, and then reads the reply in a fixed order: status line, header lines, body.
 * One LHttpReplyHead is carried through these steps, and each relies on what the one before stored
 * in it. A step that does not answer Done ends the request with that answer. Bodies for the caller
 * are gathered in a std::string and copied out by StoreResponse; downloads go through a
 * replacement file that is committed last.
 */
#include "net/http/LHttpsRequests.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"
#include "foundation/files/LFileLock.h"
#include "foundation/files/LReplacementFile.h"
#include "foundation/threads/LProgressRangeObserver.h"
#include "foundation/threads/LTaskResult.h"
#include "net/http/LHttpDownload.h"
#include "net/http/LHttpReply.h"
#include "net/http/LHttpUrl.h"
#include "net/http/LNetStream.h"

namespace {

// Guards texts that are pasted into the head as they are: a blank would end the word early in the
// request line, and a line end would start a new header. Null passes, as optional arguments may be
// missing.
bool IsTokenSafe(const char* text) {
    for (const char* c = text ? text : ""; *c; ++c) {
        if (static_cast<unsigned char>(*c) <= 0x20 || *c == 0x7f) return false;
    }
    return true;
}

// Header text: lines separated by "\r\n"; a bare CR or LF, or an empty line
// (which would end the head early), is refused.
bool IsHeaderTextSafe(const char* text) {
    std::string_view view(text ? text : "");
    for (std::size_t i = 0; i < view.size(); ++i) {
        char c = view[i];
        if (c == '\r') {
            // Besides a lone CR this refuses a line end at the very start or the very end of the
            // text, since AppendHeaderText adds the last one itself. "A: 1\r\nB: 2" passes: the CR
            // is followed by LF and then by 'B'.
            if (i + 1 >= view.size() || view[i + 1] != '\n' || i == 0 || i + 2 >= view.size()) return false;
            if (view[i + 2] == '\r') return false;
            // Skips the LF just checked, which the branch below would otherwise refuse as a bare
            // one.
            ++i;
        } else if (c == '\n') {
            return false;
        }
    }
    return true;
}

// Expects text that passed IsHeaderTextSafe. Empty text must add nothing, because a lone "\r\n"
// would end the head before the lines that follow.
void AppendHeaderText(std::string& head, const char* headers) {
    if (headers != nullptr && *headers) {
        head += headers;
        head += "\r\n";
    }
}

// Connects to the URL's host and port, with TLS when asked for.
LTaskResult Connect(LWaitable& observer, LNetConnection& connection, const LHttpUrl& url, std::int64_t timeoutMs) {
    LHostAddresses addresses;
    ResolveHost(addresses, url.host.c_str());
    addresses.port = url.port;
    LTaskResult result = ConnectWithTimeout(observer, connection, url.host.c_str(), addresses, timeoutMs);
    if (result != LTaskResult::Done || !url.tls) return result;
    // The handshake gets the full time-out again, not what the connect left of it, so 20000 can
    // mean about 40 seconds in all.
    return StartTls(observer, connection, timeoutMs);
}

void StoreResponse(LString* response, const std::string& body) {
    if (response == nullptr) return;
    response->Empty();
    // Appending with an explicit size keeps NUL bytes in binary bodies; a plain C string copy
    // would stop at the first one.
    response->Append(body.data(), body.size());
}

// Reads header lines and the body into memory.
LTaskResult ReadHeadersAndBody(LWaitable& observer, LNetStream& stream, LHttpReplyHead& head, std::string& body,
                               std::size_t blockSize, std::int64_t timeoutMs) {
    // The status line must already have been read from this stream into head.
    LTaskResult result = LHttpReadHeaders(observer, stream, head, timeoutMs);
    if (result != LTaskResult::Done) return result;
    return LHttpReadBody(observer, stream, head, LHttpMemorySink(body), blockSize, timeoutMs);
}

}  // namespace

LTaskResult HttpsGet(LWaitable& observer, const char* url, const char* query, const char* headers, const char* filePath,
                     LString* response, int* status, bool followRedirects, LShortString* etag) {
    observer.SetProgress(0.0);
    // Emptied before the first check, so an early failure can't leave an older body that looks
    // like this reply.
    if (response != nullptr) response->Empty();
    LHttpUrl parsed;
    if (!ParseHttpUrl(url, parsed) || !IsTokenSafe(query) || !IsHeaderTextSafe(headers)) return LTaskResult::Failed;
    if (response == nullptr && (filePath == nullptr || *filePath == 0)) return LTaskResult::Failed;
    if (observer.IsSignalled()) return LTaskResult::Cancelled;
    LNetConnection connection;
    LTaskResult result = Connect(observer, connection, parsed, 20000);
    if (result != LTaskResult::Done) return result;
    observer.SetProgress(0.05);

    std::string request = "GET " + parsed.target;
    // The '?' is always added, so url must carry no query of its own when query is given: "/a" and
    // "x=1" give "GET /a?x=1".
    if (query != nullptr && *query) request += std::string("?") + query;
    request += " HTTP/1.0\r\nHost: " + parsed.hostHeader + "\r\n";
    AppendHeaderText(request, headers);
    request += "\r\n";
    LNetStream stream(connection);
    // The time-out grows by one millisecond per byte: a request of 500 bytes gets 20,500 ms.
    result = stream.Send(observer, request.data(), request.size(), 20000 + static_cast<std::int64_t>(request.size()));
    if (result != LTaskResult::Done) return result;

    LHttpReplyHead head;
    result = LHttpReadStatusLine(observer, stream, head, 20000);
    if (result != LTaskResult::Done) return result;
    observer.SetProgress(0.1);
    // Stored before the status is judged, so a caller that gets Failed can still see a 404. When
    // no status line arrives it is left untouched, so the caller should preset it.
    if (status != nullptr) *status = head.status;
    bool success = head.status >= 200 && head.status <= 299;

    // For a download anything but 2xx is settled here, before a replacement file exists, so an
    // error page can't take the place of the old file. With a response buffer the code goes on and
    // reads the error body too.
    if (response == nullptr && !success) {
        if (!followRedirects || head.status < 300 || head.status > 399) return LTaskResult::Failed;
        result = LHttpReadHeaders(observer, stream, head, 10000);
        if (result != LTaskResult::Done) return result;
        std::string target;
        if (head.location.empty() || !ResolveRedirectUrl(target, url, head.location.c_str()))
            return LTaskResult::Failed;
        // The first connection is closed before the next one is opened. The follow-up request gets
        // just the URL and the file path: the caller's header lines are not sent along, status
        // keeps the 3xx code and etag is not written.
        connection.Close();
        // Progress continues from 0.1 over a width of 0.9, so 0.5 of the second transfer shows as
        // 0.55.
        LProgressRangeObserver part(&observer, 0.1, 0.9);
        if (IsHttpsUrl(target.c_str())) return HttpsGetFileTls(part, target.c_str(), filePath, true);
        // Never from a secure request to a plain one.
        if (parsed.tls || strncasecmp(target.c_str(), "http://", 7) != 0) return LTaskResult::Failed;
        return HttpGetFile(part, target.c_str(), filePath, true);
    }

    result = LHttpReadHeaders(observer, stream, head, 20000);
    if (result != LTaskResult::Done) return result;
    // Written only when the reply has the header, and before the body is read. A caller may thus
    // find the old value after success, or a new one after a failed transfer.
    if (etag != nullptr && !head.etag.empty()) etag->Set(head.etag.c_str());
    observer.SetProgress(0.15);

    LReplacementFile file;
    std::string memory;
    // The file is created only after the reply's headers arrived. Each return before Commit leaves
    // the file at filePath as it was.
    if (response == nullptr && !file.Create(filePath)) return LTaskResult::Failed;
    LHttpBodySink sink = response != nullptr ? LHttpMemorySink(memory) : LHttpFileSink(file.Descriptor());
    // One step per 8,192 bytes, from 0.15 up to at most 0.95.
    std::uint64_t length = head.hasLength ? head.length : 104857600;
    // The + 1 avoids a division by zero for an empty body. 81,920 bytes give 9 + 1 = 10 steps of
    // 0.08, which end at 0.95. Without a length 100 MiB is assumed, and the clamp holds back
    // larger bodies.
    double step = 0.8 / static_cast<double>(length / 8193 + 1);
    result = LHttpReadBody(observer, stream, head, sink, 65536, 40000, [&](std::uint64_t received) {
        double blocks = static_cast<double>((received + 8191) / 8192);
        observer.SetProgress(std::clamp(0.15 + step * blocks, 0.0, 0.95));
    });
    // Copied before the result is tested, so what was gathered of a body that broke off still
    // reaches the caller.
    StoreResponse(response, memory);
    if (result != LTaskResult::Done) return result;
    if (response != nullptr) return success ? LTaskResult::Done : LTaskResult::Failed;
    // Only a download gets this far, and its status is known to be 2xx from the test above.
    return file.Commit() ? LTaskResult::Done : LTaskResult::Failed;
}

LTaskResult HttpsSend(LWaitable& observer, const char* method, const char* url, const char* afterHead,
                      const char* headers, const char* filePath, const LByteBuffer* body, LString* response,
                      const char* contentType, std::int64_t replyTimeoutMs) {
    observer.SetDeterminate();
    observer.SetProgress(0.0);
    LHttpUrl parsed;
    // The content type is tested just for line ends, not with IsTokenSafe, because blanks are
    // normal in it, as in "text/plain; charset=utf-8".
    if (!ParseHttpUrl(url, parsed) || method == nullptr || *method == 0 || !IsTokenSafe(method) ||
        !IsHeaderTextSafe(headers) || (contentType != nullptr && std::strpbrk(contentType, "\r\n") != nullptr)) {
        return LTaskResult::Failed;
    }
    LNetConnection connection;
    LTaskResult result = Connect(observer, connection, parsed, 40000);
    if (result != LTaskResult::Done) return result;
    observer.SetProgress(0.05);

    int fd = -1;
    std::uint64_t length = 0;
    if (body != nullptr) {
        length = body->length;
    } else {
        fd = filePath ? open(filePath, O_RDONLY | O_CLOEXEC) : -1;
        struct stat info {};
        // Only a regular file has a size that can be announced as Content-Length. The shared lock
        // lets several uploads read the file at once while it holds off writers that take an
        // exclusive flock; it ends when the descriptor is closed.
        if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || FlockWithRetry(fd, LOCK_SH, 1000) != 0) {
            if (fd >= 0) close(fd);
            return LTaskResult::Failed;
        }
        length = static_cast<std::uint64_t>(info.st_size);
    }
    // Closes the file on each return from here on, and so drops the lock. With a body from memory
    // fd is -1 and nothing happens.
    struct FileCloser {
        int fd;
        ~FileCloser() {
            if (fd >= 0) close(fd);
        }
    } closer {fd};

    std::string head = std::string(method) + " " + parsed.target + " HTTP/1.1\r\nHost: " + parsed.hostHeader + "\r\n";
    AppendHeaderText(head, headers);
    // Compared with case, so "post" would send no Content-Type; DELETE leaves it out as well.
    bool hasBodyMethod = std::strcmp(method, "POST") == 0 || std::strcmp(method, "PUT") == 0;
    if (hasBodyMethod && contentType != nullptr && *contentType) {
        head += std::string("Content-Type: ") + contentType + "\r\n";
    }
    head += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    if (afterHead != nullptr && *afterHead) head += std::string(afterHead) + "\r\n";
    LNetStream stream(connection);
    result = stream.Send(observer, head.data(), head.size(), 40000);
    if (result != LTaskResult::Done) return result;

    observer.SetProgress(0.1);
    constexpr std::size_t kBlock = 32768;
    // 100,000 bytes give 3 + 1 = 4 steps of 0.2125, ending at 0.95. An exact multiple of the block
    // stops lower, as it needs one block fewer than there are steps.
    double step = 0.85 / static_cast<double>(length / kBlock + 1);
    double fraction = 0.1;
    std::string block(kBlock, '\0');
    for (std::uint64_t sent = 0; sent < length;) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, length - sent));
        const char* bytes;
        if (body != nullptr) {
            bytes = reinterpret_cast<const char*>(body->data) + sent;
        } else {
            // A file that became shorter must fail: the head has already promised length bytes,
            // and the server would wait for the rest.
            if (!LReadExact(fd, block.data(), n)) return LTaskResult::Failed;
            bytes = block.data();
        }
        // The time-out applies to one block, so a long upload may take far longer as long as each
        // block gets through.
        result = stream.Send(observer, bytes, n, 120000);
        if (result != LTaskResult::Done) return result;
        sent += n;
        fraction += step;
        observer.SetProgress(fraction);
        if (body == nullptr) {
            LString text;
            if (length < 65537) {
                text = "Uploading File...";
            } else {
                // Whole KB, rounded down: after the first block of a 100,000-byte file the text
                // says 32 of 97 KB.
                text.Format("Uploading File... [%llu of %llu KB]", static_cast<unsigned long long>(sent / 1024),
                            static_cast<unsigned long long>(length / 1024));
            }
            observer.SetStatusText(text.c_str(), 1);
        }
    }

    LHttpReplyHead reply;
    result = LHttpReadStatusLine(observer, stream, reply, replyTimeoutMs);
    if (result != LTaskResult::Done) return result;
    // The verdict is kept until the body has been read, so a refused request still hands its error
    // text to the caller. Without a response buffer the rest of the reply is not read at all.
    LTaskResult outcome = reply.status >= 200 && reply.status <= 299 ? LTaskResult::Done : LTaskResult::Failed;
    if (response == nullptr) return outcome;
    std::string memory;
    result = ReadHeadersAndBody(observer, stream, reply, memory, 4096, 60000);
    if (result != LTaskResult::Done) {
        // Unlike in HttpsGet, part of a body is dropped. Failures before this point leave response
        // as the caller passed it.
        response->Empty();
        return result;
    }
    StoreResponse(response, memory);
    return outcome;
}

LTaskResult HttpsPostText(LWaitable& observer, const char* url, const char* body, LString* response,
                          std::int64_t timeoutMs, const char* contentType, const char* headers) {
    LHttpUrl parsed;
    if (!ParseHttpUrl(url, parsed) || !IsHeaderTextSafe(headers) ||
        (contentType != nullptr && std::strpbrk(contentType, "\r\n") != nullptr)) {
        return LTaskResult::Failed;
    }
    LNetConnection connection;
    // TLS is used whatever the URL's scheme says; parsed.tls is not consulted. The host is passed
    // with its port, if one was written.
    LTaskResult result = ConnectTls(observer, connection, parsed.hostHeader.c_str(), timeoutMs);
    if (result != LTaskResult::Done) return result;
    const char* text = body ? body : "";
    // The body ends at its first NUL; binary data needs HttpsPostBuffer, which takes a length. A
    // null body is posted as zero bytes.
    std::size_t length = std::strlen(text);
    std::string head = "POST " + parsed.target + " HTTP/1.0\r\nHost: " + parsed.hostHeader +
                       "\r\nContent-Type: " + (contentType ? contentType : "") +
                       "\r\nContent-Length: " + std::to_string(length) + "\r\n";
    AppendHeaderText(head, headers);
    head += "\r\n";
    LNetStream stream(connection);
    result = stream.Send(observer, head.data(), head.size(), timeoutMs);
    if (result == LTaskResult::Done) result = stream.Send(observer, text, length, timeoutMs);
    if (result != LTaskResult::Done) return result;
    LHttpReplyHead reply;
    result = LHttpReadStatusLine(observer, stream, reply, timeoutMs);
    if (result != LTaskResult::Done) return result;
    std::string memory;
    result = ReadHeadersAndBody(observer, stream, reply, memory, 8192, timeoutMs);
    // Stored even when reading failed. The result tells only whether the transfer worked; an HTTP
    // error status goes unreported.
    StoreResponse(response, memory);
    return result;
}

LTaskResult SendRequestHead(LWaitable& observer, LNetConnection& connection, const char* method, const char* host,
                            const char* path, std::uint64_t length, const char* headers, std::int64_t timeoutMs) {
    // Null passes these checks, but only path and headers may be null: method and host are
    // appended as they are.
    if (!IsTokenSafe(method) || !IsTokenSafe(host) || !IsTokenSafe(path) || !IsHeaderTextSafe(headers)) {
        return LTaskResult::Failed;
    }
    std::string head = std::string(method) + " " + (path && *path ? path : "/") + " HTTP/1.0\r\nHost: " + host +
                       "\r\nContent-Length: " + std::to_string(length) + "\r\n";
    AppendHeaderText(head, headers);
    head += "\r\n";
    // Sends the head alone. The caller must follow it with exactly length bytes before reading the
    // reply.
    return SocketSendAll(observer, connection, head.data(), head.size(), timeoutMs);
}

LTaskResult ReadHttpResponse(LWaitable& observer, LNetConnection& connection, int* status, LString* response,
                             std::int64_t timeoutMs) {
    if (response != nullptr) response->Empty();
    LNetStream stream(connection);
    LHttpReplyHead head;
    LTaskResult result = LHttpReadStatusLine(observer, stream, head, timeoutMs);
    if (result != LTaskResult::Done) return result;
    // Set before the headers and body are read, so a reply that breaks off later still reports its
    // status.
    if (status != nullptr) *status = head.status;
    std::string memory;
    result = ReadHeadersAndBody(observer, stream, head, memory, 32768, timeoutMs);
    StoreResponse(response, memory);
    return result;
}

LTaskResult HttpsPostFromDescriptor(LWaitable& observer, const char* url, const char* headers, int descriptor,
                                    std::uint64_t length, int* status, LString* response, std::int64_t sendTimeoutMs,
                                    std::int64_t replyTimeoutMs) {
    observer.SetProgress(0.0);
    // Zero means that no status line was received, which lets the caller tell a broken connection
    // from an HTTP error.
    if (status != nullptr) *status = 0;
    LHttpUrl parsed;
    if (!ParseHttpUrl(url, parsed)) return LTaskResult::Failed;
    LNetConnection connection;
    LTaskResult result = ConnectTls(observer, connection, parsed.hostHeader.c_str(), 60000);
    if (result != LTaskResult::Done) return result;
    // The header lines are checked in this call, so bad ones fail after the connection was made
    // but before a byte of the request is sent.
    result = SendRequestHead(observer, connection, "POST", parsed.hostHeader.c_str(), parsed.target.c_str(), length,
                             headers, sendTimeoutMs);
    if (result != LTaskResult::Done) return result;
    char block[4096];
    double fraction = 0;
    for (std::uint64_t sent = 0; sent < length;) {
        if (observer.IsSignalled()) return LTaskResult::Cancelled;
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, length - sent));
        // The descriptor stays the caller's: it is read here but not closed on any path.
        if (!LReadExact(descriptor, block, n)) return LTaskResult::Failed;
        result = SocketSendAll(observer, connection, block, n, sendTimeoutMs);
        if (result != LTaskResult::Done) return result;
        sent += n;
        // Counts full blocks even for a short last one, hence the cap: 10,000 bytes run 0.41,
        // 0.82, 1.23, and the last shows as 0.9. A zero length never enters the loop, so there is
        // no division by it.
        fraction += 4096.0 / static_cast<double>(length);
        observer.SetProgress(std::min(fraction, 1.0) * 0.9);
    }
    result = ReadHttpResponse(observer, connection, status, response, replyTimeoutMs);
    // Done means a complete reply of whatever status, so the caller has to look at status as well.
    if (result == LTaskResult::Done) observer.SetProgress(1.0);
    return result;
}

LTaskResult HttpsPostBuffer(LWaitable& observer, const char* method, const char* url, const char* headers,
                            const void* body, std::size_t length, int* status, LString* response,
                            std::int64_t sendTimeoutMs, std::int64_t replyTimeoutMs) {
    if (status != nullptr) *status = 0;
    LHttpUrl parsed;
    if (!ParseHttpUrl(url, parsed)) return LTaskResult::Failed;
    LNetConnection connection;
    LTaskResult result = ConnectTls(observer, connection, parsed.hostHeader.c_str(), 60000);
    if (result != LTaskResult::Done) return result;
    result = SendRequestHead(observer, connection, method, parsed.hostHeader.c_str(), parsed.target.c_str(), length,
                             headers, sendTimeoutMs);
    // With a length of 0 nothing is sent, so body may then be null. The whole body goes out in one
    // call under a single sendTimeoutMs, whereas HttpsPostFromDescriptor grants that time to each
    // block.
    if (result == LTaskResult::Done && length > 0)
        result = SocketSendAll(observer, connection, body, length, sendTimeoutMs);
    if (result != LTaskResult::Done) return result;
    return ReadHttpResponse(observer, connection, status, response, replyTimeoutMs);
}
