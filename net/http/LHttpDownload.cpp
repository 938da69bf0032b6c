/*
 * Fetches a URL into a file and posts forms. HttpGetFile and HttpsGetFileTls connect and hand
 * their connection on, and both ways meet in GetToFile, which sees only an LNetStream and so
 * serves plain and TLS alike. A redirect goes back to the connecting functions with a new
 * connection and with following switched off. The target file is replaced by the commit at the
 * very end. HttpPostForm shares only the connecting and sending calls and ends once the form is
 * sent.
 */
#include "net/http/LHttpDownload.h"

#include <cstring>
#include <strings.h>
#include <string>

#include "foundation/files/LReplacementFile.h"
#include "foundation/threads/LTaskResult.h"
#include "net/http/LHttpReply.h"
#include "net/http/LHttpUrl.h"
#include "net/http/LNetStream.h"

namespace {

constexpr std::size_t kProgressBlock = 8192;
// Bodies are read as they come, up to this much at a time.
constexpr std::size_t kReadSize = 65536;

LTaskResult GetToFile(LWaitable& observer, LNetStream& stream, const char* url, const char* filePath,
                      bool followRedirect) {
    if (!stream.IsOpen()) return LTaskResult::Failed;
    LHttpUrl parsed;
    if (!ParseHttpUrl(url, parsed)) return LTaskResult::Failed;
    // An HTTP/1.0 request without keep-alive lets the server mark the end of a body of unstated
    // length by closing the connection.
    std::string request = "GET " + parsed.target + " HTTP/1.0\r\nHost: " + parsed.hostHeader + "\r\n\r\n";
    LTaskResult result = stream.Send(observer, request.data(), request.size(), 33194);
    if (result != LTaskResult::Done) return result;

    LHttpReplyHead head;
    result = LHttpReadStatusLine(observer, stream, head, 180000);
    if (result != LTaskResult::Done) return result;
    // With followRedirect off, a 3xx reply falls through to the 2xx check below and fails. That is
    // what stops a chain after one hop.
    if (head.status >= 300 && head.status <= 399 && followRedirect) {
        result = LHttpReadHeaders(observer, stream, head, 10000);
        if (result != LTaskResult::Done) return result;
        std::string target;
        if (head.location.empty() || !ResolveRedirectUrl(target, url, head.location.c_str()))
            return LTaskResult::Failed;
        if (IsHttpsUrl(target.c_str())) return HttpsGetFileTls(observer, target.c_str(), filePath, false);
        // Only a target that is not https gets here. It is refused when this stream is TLS, and so
        // is any scheme other than http.
        if (stream.IsTls() || strncasecmp(target.c_str(), "http://", 7) != 0) return LTaskResult::Failed;
        return HttpGetFile(observer, target.c_str(), filePath, false);
    }
    if (head.status < 200 || head.status > 299) return LTaskResult::Failed;

    LReplacementFile file;
    // Created only after a 2xx status, so an error reply is turned down before any file work.
    if (!file.Create(filePath)) return LTaskResult::Failed;
    result = LHttpReadHeaders(observer, stream, head, 60000);
    if (result != LTaskResult::Done) return result;
    // The progress moves one step per 8,192 bytes.
    std::uint64_t length = head.hasLength ? head.length : 4294967295u;
    double step = 1.0 / static_cast<double>(length / kProgressBlock + 1);
    result = LHttpReadBody(
        observer, stream, head, LHttpFileSink(file.Descriptor()), kReadSize, 60000, [&](std::uint64_t received) {
            // Rounded up, so a block counts from its first byte: 8,193 bytes received are two
            // steps.
            observer.SetProgress(step * static_cast<double>((received + kProgressBlock - 1) / kProgressBlock));
        });
    if (result != LTaskResult::Done) return result;
    return file.Commit() ? LTaskResult::Done : LTaskResult::Failed;
}

}  // namespace

LTaskResult HttpGetToFile(LWaitable& observer, int& socket, const char* url, const char* filePath,
                          bool followRedirect) {
    LNetStream stream(socket);
    return GetToFile(observer, stream, url, filePath, followRedirect);
}

LTaskResult HttpsGetToFileTls(LWaitable& observer, LNetConnection& connection, const char* url, const char* filePath,
                              bool followRedirect) {
    LNetStream stream(connection);
    return GetToFile(observer, stream, url, filePath, followRedirect);
}

LTaskResult HttpGetFile(LWaitable& observer, const char* url, const char* filePath, bool followRedirect) {
    LHttpUrl parsed;
    // An https URL is refused here rather than fetched without TLS.
    if (!ParseHttpUrl(url, parsed) || parsed.tls) return LTaskResult::Failed;
    int socket = -1;
    LTaskResult result = HttpConnect(observer, socket, parsed.hostHeader.c_str(), 60000);
    if (result == LTaskResult::Done) result = HttpGetToFile(observer, socket, url, filePath, followRedirect);
    RawClose(socket);
    return result;
}

LTaskResult HttpsGetFileTls(LWaitable& observer, const char* url, const char* filePath, bool followRedirect) {
    LHttpUrl parsed;
    if (!ParseHttpUrl(url, parsed) || !parsed.tls) return LTaskResult::Failed;
    LNetConnection connection;
    LTaskResult result = ConnectTls(observer, connection, parsed.hostHeader.c_str(), 60000);
    if (result == LTaskResult::Done) result = HttpsGetToFileTls(observer, connection, url, filePath, followRedirect);
    return result;
}

LTaskResult HttpPostForm(LWaitable& observer, const char* url, const char* formText, std::int64_t timeoutMs) {
    LHttpUrl parsed;
    if (!ParseHttpUrl(url, parsed)) return LTaskResult::Failed;
    const char* body = formText ? formText : "";
    std::size_t length = std::strlen(body);
    std::string head =
        "POST " + parsed.target + " HTTP/1.0\r\nHost: " + parsed.hostHeader +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    // Checked before connecting, so an over-long head costs no connection. The form text is sent
    // separately and does not count towards the limit.
    if (head.size() > 2048) return LTaskResult::Failed;
    int socket = -1;
    LTaskResult result = HttpConnect(observer, socket, parsed.hostHeader.c_str(), timeoutMs);
    // The connect and both sends each get the full timeoutMs, so it does not bound the call as a
    // whole.
    if (result == LTaskResult::Done) result = RawSocketSendAll(observer, socket, head.data(), head.size(), timeoutMs);
    if (result == LTaskResult::Done) result = RawSocketSendAll(observer, socket, body, length, timeoutMs);
    RawClose(socket);
    return result;
}
