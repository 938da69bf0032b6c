#include "net/http/LHttpSimple.h"

#include <cstring>
#include <string>

#include "foundation/threads/LWaitResult.h"
#include "net/http/LHttpReply.h"
#include "net/http/LHttpUrl.h"
#include "net/http/LNetStream.h"

namespace {

bool IsRequestSafe(const char* text) {
    for (const char* c = text; *c; ++c) {
        if (static_cast<unsigned char>(*c) <= 0x20 || *c == 0x7f) return false;
    }
    return true;
}

int GetIntoBuffer(LWaitable& observer, LNetStream& stream, const char* host, const char* path, char* buffer,
                  std::size_t bufferSize, std::int64_t timeoutMs) {
    if (bufferSize == 0) return kResultFailed;
    buffer[0] = 0;
    if (!stream.IsOpen()) return kResultDone;
    if (!IsRequestSafe(host) || !IsRequestSafe(path)) return kResultFailed;
    std::string request = "GET ";
    request += *path ? path : "/";
    request += " HTTP/1.0\r\nHost: ";
    request += host;
    request += "\r\n\r\n";
    int result = stream.Send(observer, request.data(), request.size(), timeoutMs + 15025);
    if (result != kResultDone) return result;
    std::size_t total = 0;
    while (total < bufferSize - 1) {
        std::size_t got = 0;
        LNetFailure failure = LNetFailure::None;
        result = stream.Receive(observer, buffer + total, bufferSize - 1 - total, got, timeoutMs, &failure);
        total += got;
        buffer[total] = 0;
        if (result == kResultFailed && failure == LNetFailure::Closed) return kResultDone;
        if (result != kResultDone) return result;
    }
    return kResultDone;
}

}  // namespace

int HttpGetIntoBuffer(LWaitable& observer, int& socket, const char* host, const char* path, char* buffer,
                      std::size_t bufferSize, std::int64_t timeoutMs) {
    LNetStream stream(socket);
    return GetIntoBuffer(observer, stream, host, path, buffer, bufferSize, timeoutMs);
}

int HttpsGetIntoBuffer(LWaitable& observer, LNetConnection& connection, const char* host, const char* path,
                       char* buffer, std::size_t bufferSize, std::int64_t timeoutMs) {
    LNetStream stream(connection);
    return GetIntoBuffer(observer, stream, host, path, buffer, bufferSize, timeoutMs);
}

int LHttpGetSimple(LWaitable& observer, const char* url, char* buffer, std::size_t bufferSize,
                   std::int64_t timeoutMs) {
    LShortString host;
    char path[1024];
    SplitUrlHostPath(url, host, path, sizeof path);
    int socket = -1;
    int result = HttpConnect(observer, socket, host.c_str(), timeoutMs);
    if (result != kResultDone) {
        if (bufferSize > 0) buffer[0] = 0;
        return result;
    }
    result = HttpGetIntoBuffer(observer, socket, host.c_str(), path, buffer, bufferSize, timeoutMs);
    RawClose(socket);
    return result;
}

int LHttpsGetSimple(LWaitable& observer, const char* url, char* buffer, std::size_t bufferSize,
                    std::int64_t timeoutMs) {
    LShortString host;
    char path[1024];
    SplitUrlHostPath(url, host, path, sizeof path);
    LNetConnection connection;
    int result = ConnectTls(observer, connection, host.c_str(), 22000);
    if (result != kResultDone) return result;
    return HttpsGetIntoBuffer(observer, connection, host.c_str(), path, buffer, bufferSize, timeoutMs);
}

int HttpReadBodyExact(LWaitable& observer, LNetConnection& connection, std::uint64_t length, LByteBuffer& body,
                      std::int64_t timeoutMs) {
    body.SetLength(0);
    if (length > kHttpMaxMemoryBody) return kResultFailed;
    body.SetCapacity(length + 1);
    if (body.data == nullptr) return kResultFailed;
    std::size_t got = 0;
    int result = SocketReceiveExact(observer, connection, body.data, static_cast<std::size_t>(length), timeoutMs, &got);
    body.SetLength(got);
    return result;
}

int HttpReadBodyToEnd(LWaitable& observer, LNetConnection& connection, LByteBuffer& body, std::int64_t timeoutMs) {
    body.SetLength(0);
    constexpr std::uint64_t kStep = 32768;
    for (;;) {
        if (body.length >= kHttpMaxMemoryBody) return kResultFailed;
        std::uint64_t room = std::min<std::uint64_t>(kStep, kHttpMaxMemoryBody - body.length);
        std::uint64_t length = body.length;
        // SetLength doubles the capacity when it must grow.
        body.SetLength(length + room);
        if (body.data == nullptr) return kResultFailed;
        body.SetLength(length);
        std::size_t got = 0;
        LNetFailure failure = LNetFailure::None;
        int result = SocketReceive(observer, connection, body.data + length, static_cast<std::size_t>(room), got,
                                   timeoutMs, &failure);
        body.SetLength(length + got);
        if (result == kResultFailed && failure == LNetFailure::Closed) return kResultDone;
        if (result != kResultDone) return result;
    }
}
