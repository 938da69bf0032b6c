/*
 * Streams one regular file from disk as the single part of a form POST and reads back the status
 * code. The checks run first (file, file name, URL, body size) because the length must be
 * announced before any body byte leaves. The bytes then go out in a fixed order: request head,
 * part header, file pieces, closing line. The part header's length, the file size and the closing
 * length together must match what is sent. The waitable is asked between the steps, and a send
 * that is not Done ends the upload with its result.
 */
#include "net/http/LMultipartUpload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "net/connection/LHostAddress.h"
#include "net/connection/LNetConnection.h"
#include "net/http/LHttpUrl.h"

namespace {

constexpr std::size_t kPieceSize = 4096;
constexpr std::int64_t kStatusLineTimeoutMs = 30000;
// Limit for the whole body, part header and closing line included, not for the file alone.
constexpr std::uint64_t kLargestBody = 4294967294ULL;

// Closes the descriptor on each return path of the upload. It must not be copied: both copies
// would close the same descriptor.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

// The blank line at the end separates the part's headers from the file's bytes. The file name goes
// in as it is, so a caller has to refuse quotes and line breaks beforehand.
void LBuildMultipartPartHeader(char* out, std::size_t size, const char* fileName, const char* contentType) {
    std::snprintf(out, size,
                  "--%s\r\nContent-Disposition: form-data; name=\"file\"; filename=\"%s\"\r\nContent-Type: %s\r\n\r\n",
                  kLMultipartBoundary, fileName, contentType);
}

LTaskResult UploadFileMultipart(LWaitable& waitable, const char* url, const char* filePath, const char* fileName,
                                const char* contentType, int& status, std::int64_t timeoutMs) {
    // Cleared first, so an early return leaves 0 and not an old code.
    status = 0;
    if (waitable.IsSignalled()) return LTaskResult::Cancelled;
    FileCloser file{open(filePath, O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return LTaskResult::Failed;
    struct stat info;
    // Only a regular file has a size that can be announced ahead of its bytes; a pipe or a
    // directory is refused.
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return LTaskResult::Failed;
    // The file name goes into a quoted header value: quotes and line breaks
    // would end it early.
    for (const char* c = fileName; *c; ++c) {
        if (*c == '"' || *c == '\r' || *c == '\n') return LTaskResult::Failed;
    }

    LHttpUrl target;
    if (!ParseHttpUrl(url, target) || target.tls) return LTaskResult::Failed;
    char partHeader[1024];
    LBuildMultipartPartHeader(partHeader, sizeof partHeader, fileName, contentType);
    const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
    // With a 1000-byte "a.txt" of type "text/plain" the part header takes 122 bytes, so the sum is
    // 1000 + 122 + 35 = 1157.
    const std::uint64_t contentLength = fileSize + std::strlen(partHeader) + kLMultipartClosingLength;
    if (contentLength > kLargestBody) return LTaskResult::Failed;

    LHostAddresses addresses;
    ResolveHost(addresses, target.host.c_str());
    addresses.port = target.port;
    if (addresses.count == 0) return LTaskResult::Failed;
    LNetConnection connection;
    LTaskResult result = ConnectWithTimeout(waitable, connection, target.hostHeader.c_str(), addresses, timeoutMs);
    if (result != LTaskResult::Done) return result;

    char head[2048];
    const int headLength = std::snprintf(head, sizeof head,
                                         "POST %s HTTP/1.0\r\nHost: %s\r\nContent-Type: multipart/form-data; "
                                         "boundary=%s\r\nContent-Length: %llu\r\n\r\n",
                                         target.target.c_str(), target.hostHeader.c_str(), kLMultipartBoundary,
                                         static_cast<unsigned long long>(contentLength));
    // snprintf answers the length it needed, so 2048 or more means the head was cut and must not
    // be sent.
    if (headLength < 0 || static_cast<std::size_t>(headLength) >= sizeof head) return LTaskResult::Failed;
    if (waitable.IsSignalled()) return LTaskResult::Cancelled;
    result = SocketSendAll(waitable, connection, head, static_cast<std::size_t>(headLength), timeoutMs);
    if (result != LTaskResult::Done) return result;
    if (waitable.IsSignalled()) return LTaskResult::Cancelled;
    result = SocketSendAll(waitable, connection, partHeader, std::strlen(partHeader), timeoutMs);
    if (result != LTaskResult::Done) return result;

    char piece[kPieceSize];
    std::uint64_t sent = 0;
    // Sends the size measured at the start, even if the file has grown since. An empty file skips
    // the loop and reports no progress, but its part header and closing line still go out.
    while (sent < fileSize) {
        if (waitable.IsSignalled()) return LTaskResult::Cancelled;
        // A file of 10000 bytes goes out as 4096, 4096 and 1808.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, fileSize - sent));
        const ssize_t got = read(file.fd, piece, want);
        // A file that shrank while it was sent would leave the body short of
        // its announced length.
        if (got != static_cast<ssize_t>(want)) return LTaskResult::Failed;
        result = SocketSendAll(waitable, connection, piece, want, timeoutMs);
        if (result != LTaskResult::Done) return result;
        sent += want;
        waitable.SetProgress(static_cast<double>(sent) / static_cast<double>(fileSize));
    }
    if (waitable.IsSignalled()) return LTaskResult::Cancelled;
    char closing[64];
    // Must come to exactly kLMultipartClosingLength: 4 + 27 + 4 = 35 with this boundary. A
    // boundary of another length needs that constant changed too.
    std::snprintf(closing, sizeof closing, "\r\n--%s--\r\n", kLMultipartBoundary);
    result = SocketSendAll(waitable, connection, closing, std::strlen(closing), timeoutMs);
    if (result != LTaskResult::Done) return result;

    char line[1024];
    std::size_t received = 0;
    // The reply has its own time-out, not the caller's. One byte of the buffer is kept back for
    // the terminator set below.
    result = SocketReceiveUntil(waitable, connection, line, sizeof line - 1, received, "\n", kStatusLineTimeoutMs);
    if (result != LTaskResult::Done) return result;
    line[received] = '\0';
    int code = 0;
    // The skipped version numbers do not count as conversions, so 1 means the code was read:
    // "HTTP/1.1 200 OK" gives 200.
    if (std::sscanf(line, "HTTP/%*d.%*d %d", &code) != 1) return LTaskResult::Failed;
    status = code;
    return LTaskResult::Done;
}
